#include "LocalTimeStamp.h"

#include <chrono>
#include <cstdio>
#include <utility>

// Choices left open to us, taken the same way on every machine:
// - the composed text is read with the fixed order year/month/day and the
//   fixed separators "/" and ":", whatever the locale; the output uses them too;
// - the reading is strict: a blank, a missing number, any non-digit where a
//   number stands, or text after the seconds fails;
// - a year of one or two digits (only a date field shorter than five
//   characters gives one: "20") is taken as 2000 plus it, so "20" is 2020;
//   three or more digits are taken as written.

namespace {

// x[i..j] counted from 1, cut short at the end of x; empty beyond it.
std::string_view Piece(std::string_view x, std::size_t i, std::size_t j) {
  if (i > x.size()) return {};
  return x.substr(i - 1, j - i + 1);
}

// Reads one number of one or more digits, then expects `separator` (or the end
// of the text when separator is 0).
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  bool Number(int& value, char separator) {
    std::size_t digits = 0;
    value = 0;
    while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') {
      value = value * 10 + (rest_[digits] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    rest_.remove_prefix(digits);
    if (separator == 0) return rest_.empty();
    if (rest_.empty() || rest_.front() != separator) return false;
    rest_.remove_prefix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

void PutDigits(std::string& out, int value, int width) {
  std::array<char, 8> digits{};
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits.data(), static_cast<std::size_t>(width));
}

}  // namespace

TComposedText::TComposedText(std::string_view date, std::string_view time) {
  // Each piece of ddmmyy and hhmmss, after the text that goes before it.
  const std::pair<std::string_view, std::string_view> pieces[] = {
      {"20", Piece(date, 5, 6)}, {"/", Piece(date, 3, 4)}, {"/", Piece(date, 1, 2)},
      {" ", Piece(time, 1, 2)},  {":", Piece(time, 3, 4)}, {":", Piece(time, 5, 6)}};
  for (const auto& [before, piece] : pieces) {
    Append(before);
    Append(piece);
  }
}

void TComposedText::Append(std::string_view piece) {
  for (char c : piece) text_[size_++] = c;
}

std::string MakeLocalTime(std::string_view date, std::string_view time) {
  const TComposedText composed(date, time);
  const std::string_view text = composed.View();
  Reader reader(text);
  const std::size_t yearDigits = text.find('/');
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const bool read = reader.Number(year, '/') && reader.Number(month, '/') &&
                    reader.Number(day, ' ') && reader.Number(hour, ':') &&
                    reader.Number(minute, ':') && reader.Number(second, 0);

  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year{yearDigits <= 2 ? 2000 + year : year},
                           std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  if (!read || !ymd.ok() || hour > 23 || minute > 59 || second > 59) {
    std::string message;
    message.reserve(text.size() + 32);
    message.append("'").append(text).append("' is not a valid date and time");
    throw EConvertError(message);
  }

  const sys_seconds local = sys_days{ymd} + hours{hour + 8} + minutes{minute} + seconds{second};
  const sys_days localDay = floor<days>(local);
  const year_month_day localDate{localDay};
  const hh_mm_ss clock{local - localDay};

  std::string out;
  out.reserve(TComposedText::kMaxSize);
  PutDigits(out, static_cast<int>(localDate.year()), 4);
  out.push_back('/');
  PutDigits(out, static_cast<int>(static_cast<unsigned>(localDate.month())), 2);
  out.push_back('/');
  PutDigits(out, static_cast<int>(static_cast<unsigned>(localDate.day())), 2);
  out.push_back(' ');
  PutDigits(out, static_cast<int>(clock.hours().count()), 2);
  out.push_back(':');
  PutDigits(out, static_cast<int>(clock.minutes().count()), 2);
  out.push_back(':');
  PutDigits(out, static_cast<int>(clock.seconds().count()), 2);
  return out;
}
