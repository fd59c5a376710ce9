/*
 * Builds the report of a failure from its exception and the address it was thrown at, and shows it
 * in a modal box. dladdr ties the address to a module, and exec() holds the caller until the box
 * is dismissed.
 */
#include "ApplicationError.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QMessageBox>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "ErrorDisplay.h"

std::string ApplicationErrorText(const std::exception_ptr& failure, const void* throwSite) {
  std::string module;
  auto address = reinterpret_cast<std::uintptr_t>(throwSite);
  Dl_info info{};
  if (throwSite != nullptr && dladdr(throwSite, &info) != 0 && info.dli_fname != nullptr) {
    module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName().toStdString();
    // Counted from the module's base, the address does not depend on where the module was loaded.
    // When dladdr finds no module, the name stays empty and the address absolute.
    address -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  // Two digits a byte and the terminator: 17 characters with 8-byte pointers.
  char addressText[2 * sizeof(void*) + 1];
  std::snprintf(addressText, sizeof addressText, "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                address);

  const std::string message = ExceptionMessage(failure);
  const bool stop = !message.empty() && message.back() != '.';
  return "Exception " + ExceptionClassName(failure) + " in module " + module + " at " +
         addressText + ".\r\n" + message + (stop ? "." : "") + "\r\n";
}

void ShowApplicationError(const std::exception_ptr& failure, const void* throwSite) noexcept {
  try {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    BoxText(ApplicationErrorText(failure, throwSite)), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // a failure's message is never markup
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  } catch (...) {
    // The program ends anyway.
  }
}
