#include "DevicePath.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "PortNames.h"

namespace {

bool IsText(const QByteArray& name) { return QFile::encodeName(QFile::decodeName(name)) == name; }

}  // namespace

std::string PlatformPortName(std::int16_t port) { return "/dev/ttyS" + std::to_string(port - 1); }

QByteArray SystemLocation(const QByteArray& name) {
  if (name.startsWith('/') || name.startsWith("./") || name.startsWith("../")) return name;
  return QByteArrayLiteral("/dev/") + name;
}

TNameToOpen NameToOpenBy(const QByteArray& location) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      ::realpath(location.constData(), nullptr), &std::free);
  const int error = resolved ? 0 : errno;
  if (resolved && IsText(resolved.get())) return {QFile::decodeName(resolved.get())};
  if (error == ENOENT || error == ENOTDIR) return {{}, error};
  if (IsText(location)) return {QFile::decodeName(location)};
  return {{}, error};
}
