/*
 * Drives serial controls while pumping the event loop, and turns their exceptions into message
 * strings that tests can compare.
 */
#include "SerialFailure.h"

#include <memory>

#include "Environment.h"
#include "EventPump.h"
#include "ReceiverPort.h"
#include "TerminalDevice.h"

TLineControl::TLineControl() : TSerialControl(std::make_unique<TTerminalDevice>()) {}

std::string FailureToOpen(const std::string& device) {
  TScopedVariable named("SATWATCHER_COM4", device);
  TLineControl other;
  other.SetCommPort(4);
  return FailureOf([&] { other.SetPortOpen(VARIANT_TRUE); });
}

bool Settled(const TSerialControl& comm) {
  return PumpUntil([&] { return !comm.Reopening(); });
}

std::string ReadUntilFailure(TSerialControl& comm) {
  std::string failure;
  PumpUntil([&] {
    failure = FailureOf([&] { ReadReceivedText(comm); });
    return !failure.empty();
  });
  return failure;
}

std::string SettledFailure(TSerialControl& comm, std::string* received) {
  // A non-empty text, so a test that expects "" fails here too.
  if (!Settled(comm)) return "an attempt to open the receiver again never ended";
  return FailureOf([&] {
    const std::string text = ReadReceivedText(comm);
    // Reached only when the read did not throw; after a failure `received` keeps its old value.
    if (received != nullptr) *received = text;
  });
}
