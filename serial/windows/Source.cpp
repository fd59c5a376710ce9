/*
 * Makes the device for the chosen source: network kinds take the address, replay the file and
 * clock.
 */
#include "Source.h"

#include "ReplayDevice.h"
#include "Win32NetworkDevice.h"
#include "Win32SerialDevice.h"

std::unique_ptr<TSerialDevice> MakeSource(const TSourceChoice& choice,
                                          const std::shared_ptr<TClock>& clock) {
  switch (choice.Kind) {
    case TSourceChoice::TKind::Serial:
      break;
    case TSourceChoice::TKind::Gpsd:
    case TSourceChoice::TKind::Tcp:
    case TSourceChoice::TKind::Udp:
      return std::make_unique<TWin32NetworkDevice>(choice.Kind, choice.Address);
    case TSourceChoice::TKind::Replay:
      return std::make_unique<TReplayDevice>(choice.File, clock);
  }
  // Reached by Serial and by any value no case names, so the result is never null.
  return std::make_unique<TWin32SerialDevice>();
}
