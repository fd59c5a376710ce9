#include "DeviceDiagnosis.h"

#include <QFile>
#include <QtGlobal>

#include "OleException.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace {

#ifdef Q_OS_UNIX
// Why a device that exists could not be opened for reading, as far as the
// file system tells; empty when it looks accessible.
QString DescribeNoPermission(const QString& device) {
  const QByteArray path = QFile::encodeName(device);
  if (::access(path.constData(), R_OK) == 0 || (errno != EACCES && errno != EPERM)) return {};

  QString text = QStringLiteral("you have no permission to read %1").arg(device);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return text;

  std::vector<char> scratch(16384);
  struct group gr {};
  struct group* found = nullptr;
  if (::getgrgid_r(st.st_gid, &gr, scratch.data(), scratch.size(), &found) != 0 || !found ||
      st.st_gid == 0 || (st.st_mode & S_IRGRP) == 0) {
    return text + QStringLiteral(". Ask the administrator for access to it");
  }
  const QString group = QString::fromLocal8Bit(found->gr_name);

  // A user added to the group only gets it at the next login.
  struct passwd pw {};
  struct passwd* me = nullptr;
  std::vector<char> pwScratch(16384);
  bool listed = false;
  if (::getpwuid_r(::getuid(), &pw, pwScratch.data(), pwScratch.size(), &me) == 0 && me) {
    for (char** member = found->gr_mem; member && *member; ++member) {
      if (qstrcmp(*member, me->pw_name) == 0) listed = true;
    }
  }
  if (listed) {
    return text + QStringLiteral(
                      ". It belongs to group %1, which your user joined after this "
                      "session began: log out and in again")
                      .arg(group);
  }
  return text + QStringLiteral(
                    ". It belongs to group %1: add your user to it (sudo usermod -aG %1 "
                    "$USER), then log out and in again")
                    .arg(group);
}
#endif

}  // namespace

QString PortVariable(std::int16_t port) { return QStringLiteral("SATWATCHER_COM%1").arg(port); }

QString DescribeOpenFailure(const QSerialPort& port, const QString& device, std::int16_t commPort) {
  const QSerialPort::SerialPortError error = port.error();
  const QString reason = CleanFailureText(port.errorString());
  const QByteArray variable = PortVariable(commPort).toLatin1();
  const bool named = !qEnvironmentVariableIsEmpty(variable.constData());
  if (error == QSerialPort::DeviceNotFoundError) {
    if (named) {
      // No question mark: the error display would put a full stop after it.
      return QStringLiteral(
                 "%1, named by %2, does not exist. Check that the receiver is "
                 "plugged in")
          .arg(device, PortVariable(commPort));
    }
    return QStringLiteral(
               "%1 does not exist. If the receiver is on another device, name it in "
               "the environment variable %2 (for example %2=/dev/ttyUSB0)")
        .arg(device, PortVariable(commPort));
  }
  if (error == QSerialPort::PermissionError) {
#ifdef Q_OS_UNIX
    QString noPermission = DescribeNoPermission(device);
    if (!noPermission.isEmpty()) return noPermission;
#endif
    return QStringLiteral(
               "%1 is in use by another program, or you have no permission to use "
               "it (%2)")
        .arg(device, reason);
  }
  return QStringLiteral("%1 could not be opened: %2").arg(device, reason);
}

QString DescribeRefusal(const QSerialPort& port) {
  switch (port.error()) {
    case QSerialPort::NoError:
    case QSerialPort::UnknownError:
    case QSerialPort::UnsupportedOperationError:
      return QStringLiteral("the device does not support them");
    default:
      return CleanFailureText(port.errorString());
  }
}

QString DescribeLoss(QSerialPort::SerialPortError error, const QString& errorText) {
  QString reason = QStringLiteral("the device stopped working (unplugged or closed)");
  // A read error carries whatever errno was left over (a pseudo-terminal
  // whose other end closed reads as end of file), so only a resource error's
  // text says something.
  if (error == QSerialPort::ResourceError) {
    reason += QStringLiteral(": ") + CleanFailureText(errorText);
  }
  return reason;
}
