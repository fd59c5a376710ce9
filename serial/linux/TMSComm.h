#pragma once

#include <QObject>

#include "SerialControl.h"

// The serial communications control as the window owns it: one of the form's
// children, named as they are, over the control's rules (SerialControl.h)
// and a Qt Serial Port, whose notifications run on the owner's thread.
class TMSComm : public QObject, public TSerialControl {
  Q_OBJECT

 public:
  explicit TMSComm(QObject* parent = nullptr);
  ~TMSComm() override;
};
