/*
 * Words a device's failure for the user from what Qt or the system says of it. DescribeOpenFailure
 * picks by Qt's error and, on Unix, asks the file system again whether permission is at fault;
 * DescribeNameProblem covers names Qt cannot open, and both share DescribeMissing. Messages show a
 * device's name decoded as text, while system calls get the bytes from SystemLocation. The texts
 * end without a full stop, so error texts from Qt or the system go through CleanFailureText first.
 */
#include "DeviceDiagnosis.h"

#include <QFile>
#include <QtGlobal>
#include <climits>

#include "DeviceIdentity.h"
#include "LineCheck.h"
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
QString DescribeNoPermission(const QByteArray& location, const QString& device) {
  // access() checks for the real user, and errno means something only when it fails. Another
  // error, such as ENOENT, gives an empty text too, and the caller then falls back to its general
  // wording.
  if (::access(location.constData(), R_OK) == 0 || (errno != EACCES && errno != EPERM)) return {};

  QString text = QStringLiteral("you have no permission to read %1").arg(device);
  struct stat st {};
  // stat() follows links, so the group looked at is that of the device, not of a link to it.
  if (::stat(location.constData(), &st) != 0) return text;

  // The group's name and member list point into this buffer, so it must outlive their last use
  // below, and the user lookup needs a buffer of its own.
  std::vector<char> scratch(16384);
  struct group gr {};
  struct group* found = nullptr;
  // A lookup can succeed and still find no group, which leaves `found` null. Group 0 is not
  // suggested, and without the group read bit joining would not help: mode 0660 goes on from here,
  // 0600 stops.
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
  // This reads the group's entry in the system's database, not the groups this process runs with.
  // Being listed there while access() still fails is what points to a session older than the
  // membership. If the user cannot be looked up, the advice is to join the group.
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
  // arg() applies to the literal alone, before the +, so a percent sign in the device's name is
  // left as it is. It fills both places marked %1.
  return text + QStringLiteral(
                    ". It belongs to group %1: add your user to it (sudo usermod -aG %1 "
                    "$USER), then log out and in again")
                    .arg(group);
}
#endif

// The device is not there. No question mark: the error display would put a
// full stop after it.
QString DescribeMissing(const QString& device, std::int16_t commPort) {
  const QByteArray variable = PortVariable(commPort).toLatin1();
  // A variable that is set but empty counts as not set, so the user is then told how to set it.
  if (!qEnvironmentVariableIsEmpty(variable.constData())) {
    // Giving both values in one arg() call keeps a "%2" inside the device's name from being
    // replaced.
    return QStringLiteral("%1, named by %2, does not exist. Check that the receiver is plugged in")
        .arg(device, PortVariable(commPort));
  }
  return QStringLiteral(
             "%1 does not exist. If the receiver is on another device, name it in the "
             "environment variable %2 (for example %2=/dev/ttyUSB0)")
      .arg(device, PortVariable(commPort));
}

}  // namespace

QString PortVariable(std::int16_t port) { return QStringLiteral("SATWATCHER_COM%1").arg(port); }

QString DescribeOpenFailure(QSerialPort::SerialPortError error, const QString& errorText,
                            const QByteArray& path, std::int16_t commPort) {
  const QString device = QFile::decodeName(path);
  const QString reason = CleanFailureText(errorText);
  if (error == QSerialPort::DeviceNotFoundError) return DescribeMissing(device, commPort);
  if (error == QSerialPort::PermissionError) {
#ifdef Q_OS_UNIX
    // The user may have given a bare name: "ttyUSB0" is checked as /dev/ttyUSB0, but shown as
    // given.
    QString noPermission = DescribeNoPermission(SystemLocation(path), device);
    if (!noPermission.isEmpty()) return noPermission;
#endif
    // On Unix this is reached when the device looks readable after all, so another program holding
    // it is a likely cause; the text names both.
    return QStringLiteral(
               "%1 is in use by another program, or you have no permission to use "
               "it (%2)")
        .arg(device, reason);
  }
  return QStringLiteral("%1 could not be opened: %2").arg(device, reason);
}

QString DescribeNameProblem(const TPortName& name, const QByteArray& path, std::int16_t commPort) {
  QString device = QFile::decodeName(path);
  switch (name.Problem) {
    // With no problem to tell, the result is just the device's name.
    case TNameProblem::None:
      break;
    case TNameProblem::Missing:
      return DescribeMissing(device, commPort);
    case TNameProblem::NotText:
      return QStringLiteral(
                 "%1 exists, but its name is not text in this system's character encoding, "
                 "and the serial port library opens a device only by such a name. Name it by "
                 "a link with a plain name")
          .arg(device);
    // The lock name is "LCK.." and the path, less a leading /dev/. Where NAME_MAX is 255, a path
    // of 251 bytes outside /dev needs 5 + 251 = 256 and is refused.
    case TNameProblem::TooLongToLock:
      return QStringLiteral(
                 "%1 exists, but its name is too long: the lock file that keeps it for this "
                 "program alone would get a name of %2 bytes, and a file name holds at most "
                 "%3. Name it by a shorter path, such as a link to it")
          .arg(device)
          .arg(LockFileNameBytes(SystemLocation(path)))
          .arg(NAME_MAX);
    // The code is the errno that PortNameFor kept from resolving the path.
    case TNameProblem::Unreachable:
      return QStringLiteral("%1 could not be opened: %2")
          .arg(device, CleanFailureText(qt_error_string(name.Error)));
  }
  return device;
}

// Reads the error the port still holds, so call it before clearError() or another operation on the
// port replaces that. "Them" in the text means the settings, which the caller's sentence has to
// name first.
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

QString DescribeLoss(const TLineCheck& line) {
  // Only what the line said now: an errno some earlier call left behind
  // would name a cause that is not this one.
  switch (line.State) {
    // The check found the line up, so only the general text at the end is left to say.
    case TLineCheck::TState::Up:
      break;
    case TLineCheck::TState::HungUp:
      return QStringLiteral("the device hung up (unplugged, or its other end closed)");
    case TLineCheck::TState::Failed:
      // Zero means the check got no error code, so there is no system text to add.
      if (line.Error != 0) {
        return QStringLiteral("the device failed: ") +
               CleanFailureText(qt_error_string(line.Error));
      }
      return QStringLiteral("the device reported an error on its line");
  }
  return QStringLiteral("the device stopped working");
}

// The text promises that the device is not opened again, so it must change if the control ever
// does so.
QString DescribeClosedPseudoTerminal(const QString& device, std::int16_t commPort) {
  return QStringLiteral(
             "%1 was a pseudo-terminal, and its other end closed. The system may give its number "
             "to another terminal, such as someone's shell, so it is not opened again: name the "
             "receiver's new device in %2 and start the program again, or name the receiver by "
             "a link that you point at its new device")
      .arg(device, PortVariable(commPort));
}

QString DescribeStaleLink(const QString& link, const QByteArray& target) {
  return QStringLiteral(
             "%1 still points at %2, a pseudo-terminal whose other end closed. The system may "
             "give its number to another terminal, such as someone's shell, so it is not opened "
             "again: point %1 at the receiver's new device")
      .arg(link, QFile::decodeName(target));
}

// Both identities have the same type, so swapping them compiles but names the wrong device as the
// receiver.
QString DescribeOtherDevice(const QString& device, const TDeviceIdentity& now,
                            const TDeviceIdentity& receiver) {
  return QStringLiteral(
             "%1 is now another device (%2) than the receiver (%3), and is not opened. Plug the "
             "receiver back in, or name it by its link under /dev/serial/by-id, which follows it "
             "to whatever name it gets")
      .arg(device, now.Text(), receiver.Text());
}
