#pragma once

// The window-side serial communications control on Windows: the control's
// rules over the Win32 device, with nothing of a toolkit around it.

#include "SerialControl.h"

class TMSComm : public TSerialControl {
 public:
  TMSComm() : TSerialControl(MakeSerialDevice()) {}
};
