#pragma once

// A lost receiver as the user hears of it: the report made when the line
// went away, told at every read until the user has seen it (the error
// display drops failures while a report is open), and, should the receiver
// be back before then, told together with that.

#include <memory>
#include <string>

class TLossReport {
 public:
  // "Lost the receiver on `port`: `why`", then `next`, what becomes of it.
  void Make(const std::string& port, const std::string& why, const std::string& next);
  // A report made and not yet seen.
  [[nodiscard]] bool Unseen() const;
  [[noreturn]] void Tell() const;
  [[noreturn]] void TellBack() const;
  void Forget();

 private:
  std::string report_;
  std::string next_;
  std::shared_ptr<bool> seen_;
};
