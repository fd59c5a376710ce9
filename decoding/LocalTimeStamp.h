#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// A text that does not read as a date and time.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The local time (UTC+8) of an RMC date field (ddmmyy) and UTC time field
// (hhmmss[.ss]), as "yyyy/mm/dd hh:mm:ss". Throws EConvertError with the
// message "'<composed text>' is not a valid date and time".
std::string MakeLocalTime(std::string_view date, std::string_view time);

// The text MakeLocalTime reads, put together from the two fields: "20", the
// year, "/", the month, "/", the day, " ", the hours, ":", the minutes, ":",
// the seconds, each piece taken from its place in ddmmyy or hhmmss and cut
// short where its field ends. Held in place, without allocating.
class TComposedText {
 public:
  TComposedText(std::string_view date, std::string_view time);
  [[nodiscard]] std::string_view View() const { return {text_.data(), size_}; }

  // "20" + 2 + "/" + 2 + "/" + 2 + " " + 2 + ":" + 2 + ":" + 2.
  static constexpr std::size_t kMaxSize = 19;

 private:
  void Append(std::string_view piece);

  std::array<char, kMaxSize> text_{};
  std::size_t size_ = 0;
};
