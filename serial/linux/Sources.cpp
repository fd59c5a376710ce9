/*
 * Makes the device that reads the chosen source and hands its ownership to the caller; the three
 * network kinds share one class, told apart by the kind passed on.
 */
#include "ReplayDevice.h"
#include "SocketDevice.h"
#include "Source.h"
#include "TerminalDevice.h"

std::unique_ptr<TSerialDevice> MakeSource(const TSourceChoice& choice,
                                          const std::shared_ptr<TClock>& clock) {
  switch (choice.Kind) {
    case TSourceChoice::TKind::Serial:
      // Leaves the switch for the terminal device made below.
      break;
    case TSourceChoice::TKind::Replay:
      return std::make_unique<TReplayDevice>(choice.File, clock);
    case TSourceChoice::TKind::Gpsd:
    case TSourceChoice::TKind::Tcp:
    case TSourceChoice::TKind::Udp:
      return std::make_unique<TSocketDevice>(choice.Kind, choice.Address);
  }
  return std::make_unique<TTerminalDevice>();
}
