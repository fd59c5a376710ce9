#include "ApplicationError.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QMessageBox>
#include <cstdint>

#include "ApplicationErrorText.h"
#include "ErrorDisplay.h"

std::string ApplicationErrorText(const std::exception_ptr& failure, const void* throwSite) {
  // The module is the file that holds the address, found by the dynamic
  // linker; an address it knows nothing of is given as it is.
  std::string module;
  auto address = reinterpret_cast<std::uintptr_t>(throwSite);
  Dl_info info{};
  if (throwSite != nullptr && dladdr(throwSite, &info) != 0 && info.dli_fname != nullptr) {
    module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName().toStdString();
    address -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  return ApplicationErrorText(ExceptionClassName(failure), module, address,
                              ExceptionMessage(failure));
}

void ShowApplicationError(const std::exception_ptr& failure, const void* throwSite) noexcept {
  try {
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(kApplicationErrorTitle.data(),
                                      static_cast<qsizetype>(kApplicationErrorTitle.size())),
                    BoxText(ApplicationErrorText(failure, throwSite)), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // a failure's message is never markup
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  } catch (...) {
    // The program ends anyway.
  }
}
