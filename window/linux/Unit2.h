#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "ui_Unit2.h"

class QTimer;
class TMSComm;

// The program's one window. Its controls come from the form Unit2.ui (the
// Ui::TForm2 members Label1 to Label11, Edit1, Edit2, Button1 to Button3 and
// Memo1); the serial control and the polling timer are made here. The window
// owns all of them.
class TForm2 : public QWidget, public Ui::TForm2 {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  TMSComm* MSComm1;
  QTimer* Timer1;

  // Sets up the serial port and switches polling off; run once by the
  // constructor, after every control exists and before the window is shown.
  void FormCreate();
  // One poll: shows what was received and the readings decoded from it.
  void Timer1Timer();
  // "接收": empties the longitude and latitude, then polls.
  void Button1Click();
  // "停止接收": stops polling; the port stays open and keeps receiving.
  void Button2Click();
  // "離開": closes the window, which ends the program.
  void Button3Click();

 private:
  // The control of the form named `name`, found in controls_.
  QWidget& Control(std::string_view name) const;

  // The form's controls by name, for the readings a tick writes.
  std::map<std::string, QWidget*, std::less<>> controls_;
};
