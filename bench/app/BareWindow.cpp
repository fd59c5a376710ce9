// The yardstick for the program's start-up and memory: a bare Qt window that
// shows one Chinese label in Qt's default font, and nothing else. Measured
// from outside the same way as the program (app_process_bench).
//
//   app_bare_window [--until-painted]
//
// --until-painted ends it once its first paint has been handed to the X
// server, as the start-up harness ends; without it, it stays until killed.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Ends the event loop once the window's first paint has been flushed.
class TEndAfterFirstPaint : public QObject {
 public:
  explicit TEndAfterFirstPaint(QWidget& window) : window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      // Children paint and the backing store is flushed before this runs.
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    return false;
  }

 private:
  QWidget& window_;
  bool painted_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("已定位")));
  TEndAfterFirstPaint end(window);
  if (application.arguments().contains(QStringLiteral("--until-painted"))) {
    window.installEventFilter(&end);
  }
  window.show();
  return application.exec();
}
