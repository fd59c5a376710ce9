// MakeLocalTime on any date and time fields. The input is "date,time": the
// decoder hands over fields of a received text, which hold no comma and no NUL,
// so the first comma splits them, and a second comma or a NUL ends the time.
//
// Either the result is the composed text read strictly and moved 8 hours on,
// or the failure is EConvertError naming the composed text. The text is put
// together by the time stamp's own TComposedText; its reading and the shift
// are checked against a reading of our own here, with the C library's
// calendar.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "LocalTimeStamp.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: '%.*s'\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The local time text of the composed text, or nothing when it does not read.
std::optional<std::string> Expected(const std::string& composed) {
  const char separators[] = {'/', '/', ' ', ':', ':'};
  int value[6] = {};
  std::size_t yearDigits = 0;
  std::string_view rest = composed;
  for (int i = 0; i < 6; ++i) {
    const std::size_t end = i < 5 ? rest.find(separators[i]) : rest.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view number = rest.substr(0, end);
    if (!AllDigits(number) || number.size() > 4) return std::nullopt;
    if (i == 0) yearDigits = number.size();
    value[i] = std::atoi(std::string(number).c_str());
    rest.remove_prefix(i < 5 ? end + 1 : end);
  }
  const int year = yearDigits <= 2 ? 2000 + value[0] : value[0];
  const int month = value[1], day = value[2], hour = value[3], minute = value[4], second = value[5];
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;

  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  const std::time_t local = timegm(&utc) + 8 * 3600;
  std::tm t{};
  gmtime_r(&local, &t);
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return std::string(text);
}

bool IsWellFormed(std::string_view s) {
  if (s.size() != 19) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char want = i == 4 || i == 7 ? '/' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : 'd';
    if (want == 'd' ? s[i] < '0' || s[i] > '9' : s[i] != want) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  input = input.substr(0, input.find('\0'));
  const std::size_t comma = input.find(',');
  const std::string_view date = input.substr(0, comma);
  std::string_view time =
      comma == std::string_view::npos ? std::string_view{} : input.substr(comma + 1);
  time = time.substr(0, time.find(','));

  const std::string composed(TComposedText(date, time).View());
  const std::optional<std::string> expected = Expected(composed);
  // A six-digit date that exists, with a time of day, always reads.
  const std::string_view hhmmss = time.substr(0, 6);
  const bool mustRead = date.size() == 6 && AllDigits(date) && hhmmss.size() == 6 &&
                        AllDigits(hhmmss) && expected.has_value();

  std::string local;
  try {
    local = MakeLocalTime(date, time);
  } catch (const EConvertError& e) {
    if (mustRead) Fail("a valid six-digit date failed", composed);
    if (expected) Fail("a readable text failed", composed);
    if (std::string(e.what()) != "'" + composed + "' is not a valid date and time")
      Fail("wrong failure message", e.what());
    return 0;
  } catch (...) {
    Fail("an exception other than EConvertError", composed);
  }
  if (!IsWellFormed(local)) Fail("result is not yyyy/mm/dd hh:mm:ss", local);
  if (!expected) Fail("an unreadable text was read", composed);
  if (local != *expected) Fail("wrong local time", local + " for " + composed);
  return 0;
}
