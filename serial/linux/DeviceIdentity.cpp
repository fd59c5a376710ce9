#include "DeviceIdentity.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Unix98 pseudo-terminal slaves: majors 136 to 143.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorCount = 8;

// One attribute of a sysfs entry, without the line feed; empty when the
// entry has none.
QString Attribute(const QDir& entry, const QString& name) {
  QFile file(entry.filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.read(256)).trimmed();
}

}  // namespace

bool TDeviceIdentity::SameAdapter(const TDeviceIdentity& other) const {
  if (Kind != TKind::Usb || other.Kind != TKind::Usb) return false;
  if (Vendor != other.Vendor || Product != other.Product) return false;
  // Two adapters of one make tell apart by serial number; without one, by
  // the port they are plugged into.
  if (!Serial.isEmpty() || !other.Serial.isEmpty()) return Serial == other.Serial;
  return UsbPort == other.UsbPort;
}

QString TDeviceIdentity::Text() const {
  switch (Kind) {
    case TKind::Usb:
      return Serial.isEmpty()
                 ? QStringLiteral("USB %1:%2 on USB port %3").arg(Vendor, Product, UsbPort)
                 : QStringLiteral("USB %1:%2, serial %3").arg(Vendor, Product, Serial);
    case TKind::PseudoTerminal:
      return QStringLiteral("a pseudo-terminal");
    case TKind::Unknown:
      break;
  }
  return QStringLiteral("a device with no USB identity");
}

TDeviceIdentity ReadDeviceIdentity(dev_t device, const QString& sysfsRoot) {
  TDeviceIdentity identity;
  if (major(device) - kPtySlaveMajorFirst < kPtySlaveMajorCount) {
    identity.Kind = TDeviceIdentity::TKind::PseudoTerminal;
    return identity;
  }
  const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
  const QString entry =
      QFileInfo(
          QStringLiteral("%1/dev/char/%2:%3").arg(sysfsRoot).arg(major(device)).arg(minor(device)))
          .canonicalFilePath();
  if (root.isEmpty() || !entry.startsWith(root + QLatin1Char('/'))) return identity;

  // Up from the tty to the USB device it hangs off: a ttyUSB or ttyACM sits
  // below the adapter's interface, which sits below the adapter.
  for (QDir dir(entry); dir.absolutePath().size() > root.size();
       dir.setPath(QFileInfo(dir.absolutePath()).path())) {
    const QString vendor = Attribute(dir, QStringLiteral("idVendor"));
    const QString product = Attribute(dir, QStringLiteral("idProduct"));
    if (vendor.isEmpty() || product.isEmpty()) continue;
    identity.Kind = TDeviceIdentity::TKind::Usb;
    identity.Vendor = vendor;
    identity.Product = product;
    identity.Serial = Attribute(dir, QStringLiteral("serial"));
    identity.UsbPort = dir.dirName();
    break;
  }
  return identity;
}

bool TNameLink::operator==(const TNameLink& other) const {
  if (!IsLink || !other.IsLink) return IsLink == other.IsLink;
  return FileSystem == other.FileSystem && Inode == other.Inode &&
         Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec &&
         Target == other.Target;
}

TNameLink ReadNameLink(const QByteArray& location) {
  TNameLink link;
  struct stat st {};
  if (::lstat(location.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return link;
  link.IsLink = true;
  link.FileSystem = st.st_dev;
  link.Inode = st.st_ino;
  link.Changed = st.st_ctim;
  QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
  const ssize_t n = ::readlink(location.constData(), target.data(), target.size());
  link.Target = n > 0 ? target.left(n) : QByteArray();
  return link;
}
