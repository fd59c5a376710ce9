#pragma once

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
