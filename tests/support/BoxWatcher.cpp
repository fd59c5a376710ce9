#include "BoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>

TBoxWatcher::TBoxWatcher(bool record) : record_(record) {
  // As quick as a timer goes: a box left open longer is painted, and the
  // soak's heap figures would count what painting a box costs Qt.
  poll_.setInterval(1);
  QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
  poll_.start();
}

void TBoxWatcher::Watch(bool on) {
  if (on) {
    poll_.start();
  } else {
    poll_.stop();
  }
}

void TBoxWatcher::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) return;
  if (box != current_) {
    current_ = box;
    ++Count;
    if (record_) {
      int open = 0;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(top) != nullptr && top->isVisible()) ++open;
      }
      Seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                      box->windowModality(), box->textFormat(), open});
    }
    openFor_.start();
    if (onNewBox) onNewBox(*box);
  }
  if (!dismissWhen || dismissWhen() || openFor_.elapsed() > kBoundMs) {
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
  }
}
