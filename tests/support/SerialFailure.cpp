#include "SerialFailure.h"

#include "EventPump.h"
#include "ReceiverPort.h"
#include "TMSComm.h"

std::string ReadUntilFailure(TMSComm& comm) {
  std::string failure;
  PumpUntil([&] {
    failure = FailureOf([&] { ReadReceivedText(comm); });
    return !failure.empty();
  });
  return failure;
}
