#include "ReceiverPort.h"

#include <QString>

#include "TMSComm.h"

void SetUpPort(TMSComm& comm) {
  comm.SetCommPort(4);
  comm.SetInBufferSize(1024);
  comm.SetSettings(QStringLiteral("600,n,8,1"));
  if (comm.PortOpen() == VARIANT_FALSE) comm.SetPortOpen(VARIANT_TRUE);
  comm.SetInBufferCount(0);
  comm.SetRThreshold(512);
  comm.SetInputLen(0);
}

QByteArray ReadReceivedText(TMSComm& comm) {
  QByteArray text = comm.ReceivedData();
  const qsizetype nul = text.indexOf('\0');
  if (nul >= 0) text.truncate(nul);
  return text;
}
