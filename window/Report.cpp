#include "Report.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "ErrorText.h"
#include "LocalTimeStamp.h"
#include "OleException.h"

namespace {

bool reportOpen = false;

std::string Demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || plain == nullptr) return name;
  std::string result(plain);
  std::free(plain);
  return result;
}

}  // namespace

std::string ExceptionClassName(const std::exception_ptr& failure) {
  if (!failure) return {};
  const std::type_info* type = failure.__cxa_exception_type();
  return type != nullptr ? Demangle(type->name()) : std::string();
}

std::string ExceptionMessage(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    // Not one of ours: its kind is all there is to say.
    return ExceptionClassName(failure);
  }
}

bool IsErrorDisplayOpen() noexcept { return reportOpen; }

void ShowReport(const std::exception_ptr& failure,
                const std::function<void(const TReport& report)>& show) noexcept {
  if (reportOpen) return;  // see the rule in Report.h
  reportOpen = true;
  try {
    TReport report{WithFullStop(ExceptionMessage(failure))};
    try {
      std::rethrow_exception(failure);
    } catch (const EOleException& shown) {
      // A failure that asks whether it reached the user is told it has.
      shown.Shown();
    } catch (const EConvertError&) {
      report.Received = true;
    } catch (...) {
    }
    show(report);
  } catch (...) {
    // Nothing more can be shown about a failure to show a failure.
  }
  reportOpen = false;
}
