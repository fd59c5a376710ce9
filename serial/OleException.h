#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

// A failure inside the serial control; what() is the control's own
// description (UTF-8), without trailing blanks, control characters and stops.
class EOleException : public std::runtime_error {
 public:
  explicit EOleException(const std::string& message) : std::runtime_error(message) {}

  // A failure the user must hear of: `seen` turns true once the error
  // display has put it in front of them. The error display drops failures
  // while a report is open, and the control tells such a one again until it
  // has been seen.
  EOleException(const std::string& message, std::shared_ptr<bool> seen)
      : std::runtime_error(message), seen_(std::move(seen)) {}

  // Told by the error display as it shows this failure.
  void Shown() const noexcept {
    if (seen_) *seen_ = true;
  }

 private:
  std::shared_ptr<bool> seen_;
};

// A failure text (UTF-8) as the control reports it: trailing blanks and
// control characters (DEL and the C1 controls too), Unicode spaces such as
// U+00A0 and U+3000, and full stops removed. Other scripts' stops, such as
// "。", stay.
std::string CleanFailureText(std::string text);

// Throws EOleException with `message`, cleaned as above, and `seen` to turn
// true once the user has seen it (none: no one asks).
[[noreturn]] void ThrowOleException(const std::string& message,
                                    std::shared_ptr<bool> seen = nullptr);
