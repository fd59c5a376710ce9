#include "SerialFailure.h"

#include "Environment.h"
#include "EventPump.h"
#include "ReceiverPort.h"
#include "SerialControl.h"

std::string FailureToOpen(const std::string& device) {
  TEnvVar named("SATWATCHER_COM4", device);
  TSerialControl other;
  other.SetCommPort(4);
  return FailureOf([&] { other.SetPortOpen(VARIANT_TRUE); });
}

std::string ReadUntilFailure(TSerialControl& comm) {
  std::string failure;
  PumpUntil([&] {
    failure = FailureOf([&] { ReadReceivedText(comm); });
    return !failure.empty();
  });
  return failure;
}
