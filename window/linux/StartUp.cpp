#include "StartUp.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ApplicationError.h"
#include "EndSignals.h"
#include "Fonts.h"
#include "MainWindow.h"

namespace {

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

// What Qt says while the application object is made.
struct THeldMessage {
  QtMsgType Type;
  QString Text;
  // Qt's category names live as long as the program.
  const char* Category;
};
std::mutex heldLock;
std::vector<THeldMessage> held;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::lock_guard guard(heldLock);
  if (type != QtFatalMsg) {
    held.push_back({type, text, context.category});
    return;
  }
  // Why, from the platform's first words (a display it could not connect
  // to), else the first of Qt's own; what follows, the plugins it has, is
  // for those who build Qt.
  QString why = text;
  for (const THeldMessage& message : held) {
    if (message.Category != nullptr && std::strncmp(message.Category, "qt.qpa.", 7) == 0) {
      why = message.Text;
      break;
    }
  }
  std::fprintf(stderr, "satwatcher: the window cannot be shown: %s\n",
               qPrintable(why.section(QLatin1Char('\n'), 0, 0).trimmed()));
  std::fflush(stderr);
  std::_Exit(1);
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

const TPlatformOptions& QtOptions() {
  static const TPlatformOptions options{
      {"-maximized", "-iconic", "-reverse", "-testability", "-widgetcount", "-sync", "-nograb",
       "-dograb"},
      {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
       "-geometry", "-qwindowicon", "-icon", "-qwindowtitle", "-title", "-display", "-name",
       "-session", "-style", "-style=", "-stylesheet", "-stylesheet=", "-qmljsdebugger="}};
  return options;
}

std::string MissingDisplay(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    for (const char* named : {"-platform", "-display"}) {
      if (argument == named || argument == std::string("-") + named) return {};
    }
  }
  if (Named("QT_QPA_PLATFORM") || Named("DISPLAY") || Named("WAYLAND_DISPLAY")) return {};
  return "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  const QtMessageHandler before = qInstallMessageHandler(HoldMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(before);
  std::vector<THeldMessage> said;
  {
    const std::lock_guard guard(heldLock);
    said.swap(held);
  }
  for (const THeldMessage& message : said) {
    qt_message_output(message.Type, QMessageLogContext(nullptr, 0, nullptr, message.Category),
                      message.Text);
  }
  return application;
}

TStartState StartStateFromArguments(const QStringList& arguments) {
  TStartState state = TStartState::Normal;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    // With two dashes too, as the command line takes Qt's options.
    const QString request =
        arguments[i].startsWith(QLatin1String("--")) ? arguments[i].mid(1) : arguments[i];
    if (request == QLatin1String("-maximized")) state = TStartState::Maximized;
    if (request == QLatin1String("-iconic")) state = TStartState::Minimized;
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

void SetProgramIcon(const QString& resource) {
  QImageReader reader(resource, "png");
  reader.setAutoDetectImageFormat(false);
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
}

int RunApplication(QApplication& application,
                   const std::function<std::unique_ptr<QWidget>()>& createMainWindow) {
  RegisterFontSubstitutions();
  const TEndOnSignals endOnSignals;
  const std::unique_ptr<QWidget> window =
      MainWindowOrLastResort(createMainWindow, LastThrowSite, ShowApplicationError);
  if (!window) return 1;
  // Asked to end while the window was being made (under a report of its
  // set-up, say): it goes without showing, as if closed at once.
  if (endOnSignals.Requested()) return 0;
  ShowMainWindow(*window, StartStateFromArguments(application.arguments()));
  return application.exec();
}
