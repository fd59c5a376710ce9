#include "ErrorDisplay.h"

#include <cxxabi.h>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdlib>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

// The application's error display shows at most one report at a time. The
// box is modal, but the event loop runs on under it and polling goes on, so a
// receiver that keeps sending bad data, or a port that keeps failing, fails
// again every second behind the open box. Such failures are dropped, neither
// stacked as further boxes nor queued for later: the user has the failure in
// front of them, never faces more boxes than the one they can dismiss, and
// the first failure after they dismiss it is shown again.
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

QString ApplicationTitle(const QString& programFile) {
  const auto lower = [](std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdU16String();
  };
  return QString::fromStdU16String(
      ApplicationTitle(QFileInfo(programFile).fileName().toStdU16String(), lower));
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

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

// The texts carry Windows' "\r\n"; a box shows a line break as '\n'.
QString BoxText(const std::string& text) {
  QString shown = QString::fromUtf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

bool IsErrorDisplayOpen() noexcept { return reportOpen; }

void ShowException(const std::exception_ptr& failure) noexcept {
  if (reportOpen) return;  // see the rule at the top
  reportOpen = true;
  try {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(),
                    BoxText(WithFullStop(ExceptionMessage(failure))), QMessageBox::Ok,
                    QApplication::activeWindow());
    // Received bytes and device names are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  } catch (...) {
    // Nothing more can be shown about a failure to show a failure.
  }
  reportOpen = false;
}
