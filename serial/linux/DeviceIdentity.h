#pragma once

// What tells the receiver's device from another that later takes its name:
// recorded when the device is opened, compared before it is opened again.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct TDeviceIdentity {
  enum class TKind {
    Unknown,         // nothing to tell it by, such as a built-in UART
    PseudoTerminal,  // a Unix98 pseudo-terminal's slave
    Usb,             // a USB serial adapter
  };
  TKind Kind = TKind::Unknown;
  // A USB adapter: its vendor, product and serial number (many have none),
  // and the USB port it is plugged into ("1-1.2"), for the texts.
  std::string Vendor;
  std::string Product;
  std::string Serial;
  std::string UsbPort;

  // Whether `other` is the same USB adapter: the same vendor and product,
  // and the same serial number where they have one. Two adapters of one
  // make without serial numbers cannot be told apart. Only a USB adapter
  // can be shown to be the same; for the other kinds this says nothing.
  bool SameAdapter(const TDeviceIdentity& other) const;

  // For the user: "USB 067b:2303, serial 0001", "USB 067b:2303 on USB port
  // 1-1.2", "a pseudo-terminal", or "a device with no USB identity".
  std::string Text() const;
};

// The identity of the character device `device` (its major and minor
// number). A USB adapter is found through sysfs under `sysfsRoot`: the
// device's entry in dev/char and, up from it, the USB device with idVendor
// and idProduct.
TDeviceIdentity ReadDeviceIdentity(dev_t device, const std::string& sysfsRoot = "/sys");

// The name (such as "ttyUSB1") and number of the terminal device that is the
// adapter `adapter` now, among those sysfs under `sysfsRoot` lists; nothing
// when it is not plugged in.
struct TFoundDevice {
  std::string Name;
  dev_t Device = 0;
};
std::optional<TFoundDevice> FindAdapter(const TDeviceIdentity& adapter,
                                        const std::string& sysfsRoot = "/sys");

// The name the user gave, when it is a symbolic link: the link itself, not
// what it points at. A link that is replaced, even by one to the same
// target, is another link.
struct TNameLink {
  bool IsLink = false;
  dev_t FileSystem = 0;
  ino_t Inode = 0;
  timespec Changed{};
  std::string Target;

  bool operator==(const TNameLink& other) const;
};

// The link at `location` as it is now; IsLink is false when there is no
// link there (nothing at all, or a file that is not a link).
TNameLink ReadNameLink(const std::string& location);

// The links followed from `location` to what they end at, in order (a link
// to a link to the device is two); empty when `location` is no link. Any
// one of them replaced makes another chain. A loop ends it after as many
// links as the system follows.
std::vector<TNameLink> ReadNameChain(const std::string& location);
