/*
 * Picks the device class by source kind and hands the caller sole ownership; the three network
 * kinds share one class, told the kind and address apart.
 */
#include "Win32Sources.h"

#include "Win32NetworkDevice.h"
#include "Win32SerialDevice.h"

std::unique_ptr<TSerialDevice> MakeWin32Source(const TSourceChoice& source) {
  switch (source.Kind) {
    case TSourceChoice::TKind::Serial:
      return std::make_unique<TWin32SerialDevice>();
    case TSourceChoice::TKind::Gpsd:
    case TSourceChoice::TKind::Tcp:
    case TSourceChoice::TKind::Udp:
      return std::make_unique<TWin32NetworkDevice>(source.Kind, source.Address);
    case TSourceChoice::TKind::Replay:
      return nullptr;
  }
  return nullptr;
}
