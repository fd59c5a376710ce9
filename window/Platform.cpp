#include "Platform.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QWidget>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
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

// A box shows a line break as '\n'; the texts carry Windows' "\r\n".
QString BoxText(const std::string& text) {
  QString shown = QString::fromUtf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// Holds the main window at an outer size once the window manager has put a
// frame around it; Qt only knows the frame after the window is mapped.
class TOuterSizeKeeper : public QObject {
 public:
  TOuterSizeKeeper(QWidget& window, QSize outerSize)
      : QObject(&window), window_(window), outer_(outerSize), asSet_(window.size()) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_) {
      switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
          Fit();
          break;
        default:
          break;
      }
    }
    return false;
  }

 private:
  void Fit() {
    if (done_) return;
    // Maximised or minimised by someone, or sized by someone else: theirs.
    if (window_.windowState() != Qt::WindowNoState || window_.size() != asSet_) {
      Finish();
      return;
    }
    const QSize frameExtra = window_.frameGeometry().size() - window_.geometry().size();
    if (frameExtra.width() <= 0 && frameExtra.height() <= 0) return;  // no frame (yet)
    Finish();
    window_.resize(outer_ - frameExtra);
  }

  void Finish() {
    done_ = true;
    window_.removeEventFilter(this);
  }

  QWidget& window_;
  QSize outer_;
  QSize asSet_;
  bool done_ = false;
};

}  // namespace

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

QString ApplicationTitle(const QString& programFile) {
  QString name = QFileInfo(programFile).fileName();
  const qsizetype stop = name.indexOf(QLatin1Char('.'));
  if (stop >= 0) name.truncate(stop);
  if (name.isEmpty()) return name;
  const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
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

bool IsErrorDisplayOpen() noexcept { return reportOpen; }

void ShowException(const std::exception_ptr& failure) noexcept {
  if (reportOpen) return;  // see the rule at the top
  reportOpen = true;
  try {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(),
                    BoxText(WithFullStop(ExceptionMessage(failure))), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  } catch (...) {
    // Nothing more can be shown about a failure to show a failure.
  }
  reportOpen = false;
}

void RegisterFontSubstitutions() {
  // The design's faces are Windows faces. "新細明體" is a Traditional Chinese
  // Ming face; "MS Sans Serif" a plain sans face, and the Chinese captions of
  // the buttons in it come from the same Ming face.
  QFont::insertSubstitution(QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW"));
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing TW")});
}

TStartState StartStateFromArguments(const QStringList& arguments) {
  TStartState state = TStartState::Normal;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("-maximized")) state = TStartState::Maximized;
    if (arguments[i] == QLatin1String("-iconic")) state = TStartState::Minimized;
  }
  return state;
}

void ShowMainWindow(QWidget& window, TStartState state) {
  switch (state) {
    case TStartState::Maximized:
      window.showMaximized();
      break;
    case TStartState::Minimized:
      window.showMinimized();
      break;
    case TStartState::Normal:
      window.installEventFilter(new TOuterSizeKeeper(window, window.size()));
      window.show();
      break;
  }
}

std::string ApplicationErrorText(const std::exception_ptr& failure, const void* throwSite) {
  std::string module;
  auto address = reinterpret_cast<std::uintptr_t>(throwSite);
  Dl_info info{};
  if (throwSite != nullptr && dladdr(throwSite, &info) != 0 && info.dli_fname != nullptr) {
    module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName().toStdString();
    address -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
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
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  } catch (...) {
    // The program ends anyway.
  }
}

int RunApplication(QApplication& application,
                   const std::function<std::unique_ptr<QWidget>()>& createMainWindow) {
  RegisterFontSubstitutions();
  std::unique_ptr<QWidget> window;
  try {
    window = createMainWindow();
  } catch (...) {
    const void* site = LastThrowSite();  // before anything else can throw
    ShowApplicationError(std::current_exception(), site);
    return 1;
  }
  ShowMainWindow(*window, StartStateFromArguments(application.arguments()));
  return application.exec();
}
