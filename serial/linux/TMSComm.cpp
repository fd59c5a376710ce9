#include "TMSComm.h"

#include "QtSerialDevice.h"

// The Qt port is this object's child.
TMSComm::TMSComm(QObject* parent)
    : QObject(parent), TSerialControl(std::make_unique<TQtSerialDevice>(this)) {}

TMSComm::~TMSComm() = default;
