#include "DevicePath.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

const QByteArray kDevFolder = QByteArrayLiteral("/dev/");

// Whether Qt Serial Port can open the device at `location` by that name: it
// holds the name as text and encodes it again to open the device, so the
// name must come back as the same bytes; and the lock file named after it
// must be a valid file name.
bool QtCanOpenBy(const QByteArray& location) {
  return QFile::encodeName(QFile::decodeName(location)) == location &&
         LockFileNameBytes(location) <= NAME_MAX;
}

}  // namespace

QByteArray SystemLocation(const QByteArray& path) {
  if (path.startsWith('/') || path.startsWith("./") || path.startsWith("../")) return path;
  return kDevFolder + path;
}

qsizetype LockFileNameBytes(const QByteArray& location) {
  const qsizetype prefix = location.startsWith(kDevFolder) ? kDevFolder.size() : 0;
  return static_cast<qsizetype>(sizeof "LCK..") - 1 + location.size() - prefix;
}

TPortName PortNameFor(const QByteArray& location) {
  if (QtCanOpenBy(location)) return {QFile::decodeName(location)};
  const std::unique_ptr<char, decltype(&std::free)> resolved(
      ::realpath(location.constData(), nullptr), &std::free);
  if (!resolved) {
    if (errno == ENOENT || errno == ENOTDIR) return {{}, TNameProblem::Missing};
    return {{}, TNameProblem::Unreachable, errno};
  }
  const QByteArray device(resolved.get());
  if (QtCanOpenBy(device)) return {QFile::decodeName(device)};
  if (QFile::encodeName(QFile::decodeName(device)) != device) return {{}, TNameProblem::NotText};
  return {{}, TNameProblem::TooLongToLock};
}
