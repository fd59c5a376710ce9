#pragma once

#include <QString>
#include <stdexcept>

// A failure inside the serial control; what() is the control's own
// description (UTF-8), without trailing blanks, control characters and stops.
class EOleException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure text as the control reports it: trailing blanks, control
// characters and full stops removed.
QString CleanFailureText(QString text);

// Throws EOleException with `message`, cleaned as above.
[[noreturn]] void ThrowOleException(const QString& message);
