#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

// One box of the error display as it was seen.
struct TBoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  Qt::WindowModality Modality = Qt::NonModal;
  Qt::TextFormat TextFormat = Qt::AutoText;  // how the box reads its text
  int OpenBoxes = 0;                         // message boxes open when it appeared, itself included
};

// Watches for modal message boxes while the event loop runs (also the loop
// inside a box). Each new box is counted, recorded unless told otherwise, and
// `onNewBox` runs once for it; the box is dismissed with its OK button as
// soon as `dismissWhen` says so (at once by default), or after a generous
// bound, so that a test whose condition never comes fails instead of hanging
// inside the box.
class TBoxWatcher {
 public:
  // `record`: keep what each box showed in Seen. A long run that only counts
  // boxes does without, so the record does not grow the heap it measures.
  explicit TBoxWatcher(bool record = true);

  std::function<void(QMessageBox&)> onNewBox;
  std::function<bool()> dismissWhen;
  std::vector<TBoxSeen> Seen;
  int Count = 0;

  // Whether a box is open right now.
  bool Open() const { return !current_.isNull(); }

  // Stops or starts watching (it starts at once). A watcher that is stopped
  // costs the event loop nothing.
  void Watch(bool on);

 private:
  void Poll();

  static constexpr int kBoundMs = 15000;
  bool record_;
  QTimer poll_;
  QPointer<QMessageBox> current_;
  QElapsedTimer openFor_;
};
