#include "ReceiverPort.h"

#include "SerialControl.h"

namespace {

// Two seconds of the fastest line, ten bits a character.
constexpr std::int16_t kAnyReceiverBuffer = 2 * kReceiverSpeeds.back() / 10;

// Port and buffer size come before opening, because the control refuses to change them on an open
// port.
void SetUp(TSerialControl& comm, std::int16_t bufferSize, std::int32_t baud) {
  comm.SetCommPort(4);
  comm.SetInBufferSize(bufferSize);
  comm.SetSettings(std::to_string(baud) + ",n,8,1");
  if (comm.PortOpen() == VARIANT_FALSE) comm.SetPortOpen(VARIANT_TRUE);
  comm.SetInBufferCount(0);
  comm.SetRThreshold(512);
  comm.SetInputLen(0);
}

}  // namespace

void SetUpPort(TSerialControl& comm, std::int32_t baud) { SetUp(comm, 1024, baud); }

void SetUpAnyReceiverPort(TSerialControl& comm, std::int32_t baud) {
  SetUp(comm, kAnyReceiverBuffer, baud != 0 ? baud : kSearchedSpeeds.front());
  // A source with no line speed has none to find.
  comm.ReadOnItsOwn(baud == 0 && comm.HasSpeed());
}

std::string ReadReceivedText(TSerialControl& comm) {
  std::string text = comm.ReceivedData();
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}
