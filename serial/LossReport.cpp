/*
 * Throws the report of a loss with a flag shared with the exception, whose Shown() sets what
 * Unseen() reads.
 */
#include "LossReport.h"

#include "OleException.h"

void TLossReport::Make(const std::string& port, const std::string& why, const std::string& next) {
  report_ = "Lost the receiver on " + port + ": " + why;
  next_ = next;
  // A new flag, so an earlier report being shown cannot mark this one seen.
  seen_ = std::make_shared<bool>(false);
}

bool TLossReport::Unseen() const { return seen_ && !*seen_; }

void TLossReport::Tell() const { ThrowOleException(report_ + ". " + next_, seen_); }

void TLossReport::TellBack() const {
  ThrowOleException(report_ + ". It has been opened again", seen_);
}

void TLossReport::Forget() { seen_.reset(); }
