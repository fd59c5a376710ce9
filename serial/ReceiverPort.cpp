#include "ReceiverPort.h"

#include "SerialControl.h"

void SetUpPort(TSerialControl& comm) {
  comm.SetCommPort(4);
  comm.SetInBufferSize(1024);
  comm.SetSettings("600,n,8,1");
  if (comm.PortOpen() == VARIANT_FALSE) comm.SetPortOpen(VARIANT_TRUE);
  comm.SetInBufferCount(0);
  comm.SetRThreshold(512);
  comm.SetInputLen(0);
}

std::string ReadReceivedText(TSerialControl& comm) {
  std::string text = comm.ReceivedData();
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}
