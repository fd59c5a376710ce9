/*
 * Records what a device is when it is opened and later finds or recognizes it again. An identity
 * starts from the device number: sysfs maps it to a folder, and the walk up from there looks for a
 * USB device; without one, the major number tells a pseudo-terminal. FindAdapter goes the other
 * way, reading the identity of each listed tty until one matches. The link functions record
 * symbolic links themselves, so that a replaced link shows as a difference. Failed lookups mostly
 * come back as empty or default values.
 */
#include "DeviceIdentity.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Unix98 pseudo-terminal slaves: majors 136 to 143.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorCount = 8;

// One attribute of a sysfs entry, without the blanks around it; empty when
// the entry has none.
std::string Attribute(const fs::path& entry, const char* name) {
  std::ifstream file(entry / name, std::ios::binary);
  char value[256];
  // A short read is normal here: gcount() still tells how much came, and is 0 when the file could
  // not be opened. "067b\n" becomes "067b".
  file.read(value, sizeof value);
  std::string text(value, static_cast<std::size_t>(file.gcount()));
  constexpr const char* kBlanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  // Without this, substr would throw for a missing or blank attribute.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

// UsbPort is left out, so an adapter moved to another USB port still matches. One with a serial
// number never matches one without.
bool TDeviceIdentity::SameAdapter(const TDeviceIdentity& other) const {
  if (Kind != TKind::Usb || other.Kind != TKind::Usb) return false;
  return Vendor == other.Vendor && Product == other.Product && Serial == other.Serial;
}

std::string TDeviceIdentity::Text() const {
  switch (Kind) {
    case TKind::Usb:
      return "USB " + Vendor + ":" + Product +
             (Serial.empty() ? " on USB port " + UsbPort : ", serial " + Serial);
    case TKind::PseudoTerminal:
      return "a pseudo-terminal";
    case TKind::Unknown:
      break;
  }
  return "a device with no USB identity";
}

TDeviceIdentity ReadDeviceIdentity(dev_t device, const std::string& sysfsRoot) {
  TDeviceIdentity identity;
  std::error_code error;
  const fs::path root = fs::canonical(sysfsRoot, error);
  // Resolving the links turns dev/char/188:0 into the real device folder, whose parents are the
  // hardware above it. After a first failure the second lookup is skipped, which keeps `error`
  // set.
  const fs::path entry =
      error
          ? fs::path()
          : fs::canonical(root / "dev" / "char" /
                              (std::to_string(major(device)) + ":" + std::to_string(minor(device))),
                          error);
  // The closing slash keeps a root of /sys from matching /system.
  const std::string inside = root.native() + "/";
  if (!error && entry.native().starts_with(inside)) {
    // Up from the tty to the USB device it hangs off: a ttyUSB or ttyACM
    // sits below the adapter's interface, which sits below the adapter.
    for (fs::path dir = entry; dir.native().size() > root.native().size();
         dir = dir.parent_path()) {
      const std::string vendor = Attribute(dir, "idVendor");
      const std::string product = Attribute(dir, "idProduct");
      // The nearest folder with both ids wins; going on up would reach the hub, which has ids of
      // its own.
      if (vendor.empty() || product.empty()) continue;
      identity.Kind = TDeviceIdentity::TKind::Usb;
      identity.Vendor = vendor;
      identity.Product = product;
      identity.Serial = Attribute(dir, "serial");
      identity.UsbPort = dir.filename().native();
      return identity;
    }
  }
  // The subtraction is unsigned, so one test covers both ends: 143 gives 7 and passes, 144 gives
  // 8, and 4 wraps to a huge number.
  if (major(device) - kPtySlaveMajorFirst < kPtySlaveMajorCount) {
    identity.Kind = TDeviceIdentity::TKind::PseudoTerminal;
  }
  return identity;
}

std::optional<TFoundDevice> FindAdapter(const TDeviceIdentity& adapter,
                                        const std::string& sysfsRoot) {
  if (adapter.Kind != TDeviceIdentity::TKind::Usb) return std::nullopt;
  std::error_code error;
  // If the folder cannot be opened, the loop has no turns and nothing is found.
  for (const fs::directory_entry& tty :
       fs::directory_iterator(fs::path(sysfsRoot) / "class" / "tty", error)) {
    // Only ttys with hardware behind them: not the consoles and the like.
    if (!fs::exists(tty.path() / "device", error)) continue;
    // "188:0": the device's major and minor number.
    const std::string number = Attribute(tty.path(), "dev");
    unsigned deviceMajor = 0;
    unsigned deviceMinor = 0;
    if (std::sscanf(number.c_str(), "%u:%u", &deviceMajor, &deviceMinor) != 2) continue;
    const dev_t device = makedev(deviceMajor, deviceMinor);
    if (ReadDeviceIdentity(device, sysfsRoot).SameAdapter(adapter)) {
      return TFoundDevice{tty.path().filename().native(), device};
    }
  }
  return std::nullopt;
}

bool TNameLink::operator==(const TNameLink& other) const {
  // Two names that are no links are equal; a link never equals a name that is none.
  if (!IsLink || !other.IsLink) return IsLink == other.IsLink;
  return FileSystem == other.FileSystem && Inode == other.Inode &&
         Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec &&
         Target == other.Target;
}

TNameLink ReadNameLink(const std::string& location) {
  TNameLink link;
  struct stat st {};
  if (::lstat(location.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return link;
  link.IsLink = true;
  link.FileSystem = st.st_dev;
  link.Inode = st.st_ino;
  link.Changed = st.st_ctim;
  // The spare byte leaves room beyond the stated size; some file systems, such as /proc, state 0,
  // hence 4096.
  std::string target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096, '\0');
  const ssize_t n = ::readlink(location.c_str(), target.data(), target.size());
  // readlink adds no terminator, so its count sets the length.
  target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  link.Target = std::move(target);
  return link;
}

std::vector<TNameLink> ReadNameChain(const std::string& location) {
  // The system's own limit on links followed in one lookup.
  constexpr std::size_t kMostLinks = 40;
  std::vector<TNameLink> chain;
  for (fs::path at = location; chain.size() < kMostLinks;) {
    TNameLink link = ReadNameLink(at.native());
    if (!link.IsLink) break;
    // A relative target is found from the link's own folder.
    at = at.parent_path() / link.Target;
    // Moved only after `at` has been worked out from link.Target, which the move empties.
    chain.push_back(std::move(link));
  }
  return chain;
}
