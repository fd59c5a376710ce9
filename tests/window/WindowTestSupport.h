#pragma once

// What the window tests share: a pseudo-terminal to play the receiver, a
// watcher that sees and dismisses the modal boxes, and a snapshot of what the
// window shows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform.h"
#include "TMSComm.h"
#include "Unit2.h"

// gtest shows a QString as its text.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

// Runs the event loop until `done` holds or a generous bound passes (a bound
// for a hung test, not a speed check). Returns whether `done` held.
inline bool WaitUntil(const std::function<bool()>& done, int boundMs = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > boundMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// A pseudo-terminal pair: the window reads the slave end as its port, the
// test writes the receiver's sentences into the master end.
class TPty {
 public:
  TPty() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    Path = name;
  }
  ~TPty() {
    CloseMaster();
    ::close(slave_);
  }
  TPty(const TPty&) = delete;
  TPty& operator=(const TPty&) = delete;

  void Write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // The receiver goes away: the slave end hangs up.
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  std::string Path;

 private:
  int master_ = -1;
  int slave_ = -1;
};

// One box of the error display as it was seen.
struct TBoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  Qt::WindowModality Modality = Qt::NonModal;
  int OpenBoxes = 0;  // message boxes open when it appeared, itself included
};

// Watches for modal message boxes while the event loop runs (also the loop
// inside a box). Each new box is recorded and `onNewBox` runs once for it;
// the box is dismissed with its OK button as soon as `dismissWhen` says so
// (at once by default), or after a generous bound, so that a test whose
// condition never comes fails instead of hanging inside the box.
class TBoxWatcher {
 public:
  TBoxWatcher() {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start();
  }

  std::function<void(QMessageBox&)> onNewBox;
  std::function<bool()> dismissWhen;
  std::vector<TBoxSeen> Seen;

  // Whether a box is open right now.
  bool Open() const { return !current_.isNull(); }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (box != current_) {
      current_ = box;
      int open = 0;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(top) != nullptr && top->isVisible()) ++open;
      }
      Seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                      box->windowModality(), open});
      openFor_.start();
      if (onNewBox) onNewBox(*box);
    }
    if (!dismissWhen || dismissWhen() || openFor_.elapsed() > kBoundMs) {
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
    }
  }

  static constexpr int kBoundMs = 15000;
  QTimer poll_;
  QPointer<QMessageBox> current_;
  QElapsedTimer openFor_;
};

// What the window shows of the readings.
struct TWindowState {
  QString Memo1, Label3, Label5, Label7, Label9, Label11;
  QColor Label11Colour;
  QString Edit1, Edit2;

  friend bool operator==(const TWindowState&, const TWindowState&) = default;
  friend void PrintTo(const TWindowState& s, std::ostream* os) {
    *os << "{Memo1=\"" << s.Memo1.toStdString() << "\" Label3=\"" << s.Label3.toStdString()
        << "\" Label5=\"" << s.Label5.toStdString() << "\" Label7=\"" << s.Label7.toStdString()
        << "\" Label9=\"" << s.Label9.toStdString() << "\" Label11=\"" << s.Label11.toStdString()
        << "\" colour=" << s.Label11Colour.name().toStdString() << " Edit1=\""
        << s.Edit1.toStdString() << "\" Edit2=\"" << s.Edit2.toStdString() << "\"}";
  }
};

inline TWindowState Snapshot(const TForm2& form) {
  return {form.Memo1->toPlainText(),
          form.Label3->text(),
          form.Label5->text(),
          form.Label7->text(),
          form.Label9->text(),
          form.Label11->text(),
          form.Label11->palette().color(QPalette::WindowText),
          form.Edit1->text(),
          form.Edit2->text()};
}

inline const QColor kGreen(0, 128, 0);
inline const QColor kRed(255, 0, 0);

// A GGA and an RMC sentence as the receiver sends them each second.
inline constexpr std::string_view kFixedGga =
    "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
inline constexpr std::string_view kValidRmc =
    "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n";

// A window on a working port: a pseudo-terminal named by SATWATCHER_COM4.
class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("SATWATCHER_COM4", QByteArray::fromStdString(pty.Path));
    form = std::make_unique<TForm2>();
    ASSERT_TRUE(boxes.Seen.empty()) << boxes.Seen.front().Text.toStdString();
    initial = Snapshot(*form);
  }

  // The receiver sends `bytes`; returns once the serial control holds them.
  void Receive(std::string_view bytes) {
    const std::int16_t before = form->MSComm1->InBufferCount();
    pty.Write(bytes);
    ASSERT_TRUE(WaitUntil([&] {
      return form->MSComm1->InBufferCount() >= before + static_cast<std::int16_t>(bytes.size());
    }));
  }

  // One tick, called the way the timer's connection calls it.
  void Tick() {
    Dispatch([this] { form->Timer1Timer(); });
  }

  TPty pty;
  TBoxWatcher boxes;
  std::unique_ptr<TForm2> form;
  TWindowState initial;
};
