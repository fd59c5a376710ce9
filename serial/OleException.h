#pragma once

#include <stdexcept>
#include <string>

// A failure inside the serial control; what() is the control's own
// description (UTF-8), without trailing blanks, control characters and stops.
class EOleException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure text (UTF-8) as the control reports it: trailing blanks and
// control characters (DEL and the C1 controls too), Unicode spaces such as
// U+00A0 and U+3000, and full stops removed. Other scripts' stops, such as
// "。", stay.
std::string CleanFailureText(std::string text);

// Throws EOleException with `message`, cleaned as above.
[[noreturn]] void ThrowOleException(const std::string& message);
