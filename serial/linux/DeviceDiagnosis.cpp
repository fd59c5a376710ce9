#include "DeviceDiagnosis.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DeviceIdentity.h"
#include "LineCheck.h"
#include "OleException.h"
#include "PortNames.h"

namespace {

// The system's text for an error code, as the control reports texts.
std::string SystemText(int error) { return CleanFailureText(qt_error_string(error).toStdString()); }

// Why a device that exists could not be opened for reading, as far as the
// file system tells; empty when it looks accessible.
std::string DescribeNoPermission(const QByteArray& location, const std::string& device) {
  if (::access(location.constData(), R_OK) == 0 || (errno != EACCES && errno != EPERM)) return {};

  std::string text = "you have no permission to read " + device;
  struct stat st {};
  if (::stat(location.constData(), &st) != 0) return text;

  std::vector<char> scratch(16384);
  struct group gr {};
  struct group* found = nullptr;
  if (::getgrgid_r(st.st_gid, &gr, scratch.data(), scratch.size(), &found) != 0 || !found ||
      st.st_gid == 0 || (st.st_mode & S_IRGRP) == 0) {
    return text + ". Ask the administrator for access to it";
  }
  const std::string group = QString::fromLocal8Bit(found->gr_name).toStdString();

  // A user added to the group only gets it at the next login.
  struct passwd pw {};
  struct passwd* me = nullptr;
  std::vector<char> pwScratch(16384);
  bool listed = false;
  if (::getpwuid_r(::getuid(), &pw, pwScratch.data(), pwScratch.size(), &me) == 0 && me) {
    for (char** member = found->gr_mem; member && *member; ++member) {
      if (std::strcmp(*member, me->pw_name) == 0) listed = true;
    }
  }
  if (listed) {
    return text + ". It belongs to group " + group +
           ", which your user joined after this session began: log out and in again";
  }
  return text + ". It belongs to group " + group + ": add your user to it (sudo usermod -aG " +
         group + " $USER), then log out and in again";
}

// The device is not there. No question mark: the error display would put a
// full stop after it.
std::string DescribeMissing(const std::string& device, std::int16_t port) {
  const std::string variable = PortVariable(port);
  const char* named = std::getenv(variable.c_str());
  if (named != nullptr && *named != '\0') {
    return device + ", named by " + variable +
           ", does not exist. Check that the receiver is plugged in";
  }
  return device + " does not exist. If the receiver is on another device, name it in the " +
         "environment variable " + variable + " (for example " + variable + "=/dev/ttyUSB0)";
}

}  // namespace

std::string DescribeOpenFailure(QSerialPort::SerialPortError error, const QString& errorText,
                                int systemError, const QByteArray& location,
                                const std::string& device, std::int16_t port) {
  const std::string reason = CleanFailureText(errorText.toStdString());
  if (error == QSerialPort::DeviceNotFoundError) return DescribeMissing(device, port);
  if (error == QSerialPort::PermissionError) {
    std::string noPermission = DescribeNoPermission(location, device);
    if (!noPermission.empty()) return noPermission;
    // Qt names a device it could not lock a permission error too, whatever
    // kept it from the lock; a name too long for one is no matter of access.
    if (systemError == ENAMETOOLONG) {
      return device + " could not be opened: " + SystemText(systemError);
    }
    return device + " is in use by another program, or you have no permission to use it (" +
           reason + ")";
  }
  return device + " could not be opened: " + reason;
}

std::string DescribeNoNameToOpen(int error, const std::string& device, std::int16_t port) {
  if (error == ENOENT || error == ENOTDIR) return DescribeMissing(device, port);
  if (error != 0) return device + " could not be opened: " + SystemText(error);
  return device +
         " exists, but its name is not text in this system's character encoding, and the "
         "serial port library opens a device only by such a name. Name it by a link with a "
         "plain name";
}

std::string DescribeRefusal(const QSerialPort& port) {
  switch (port.error()) {
    case QSerialPort::NoError:
    case QSerialPort::UnknownError:
    case QSerialPort::UnsupportedOperationError:
      return "the device does not support them";
    default:
      return CleanFailureText(port.errorString().toStdString());
  }
}

std::string DescribeLoss(const TLineCheck& line) {
  // Only what the line said now: an errno some earlier call left behind
  // would name a cause that is not this one.
  switch (line.State) {
    case TLineCheck::TState::Up:
      break;
    case TLineCheck::TState::HungUp:
      return "the device hung up (unplugged, or its other end closed)";
    case TLineCheck::TState::Failed:
      if (line.Error != 0) return "the device failed: " + SystemText(line.Error);
      return "the device reported an error on its line";
  }
  return "the device stopped working";
}

std::string DescribeClosedPseudoTerminal(const std::string& device, std::int16_t port) {
  return device +
         " was a pseudo-terminal, and its other end closed. The system may give its number to "
         "another terminal, such as someone's shell, so it is not opened again: name the "
         "receiver's new device in " +
         PortVariable(port) +
         " and start the program again, or name the receiver by a link that you point at its "
         "new device";
}

std::string DescribeStaleLink(const std::string& link, const QByteArray& target) {
  return link + " still points at " + QFile::decodeName(target).toStdString() +
         ", a pseudo-terminal whose other end closed. The system may give its number to another "
         "terminal, such as someone's shell, so it is not opened again: point " +
         link + " at the receiver's new device";
}

std::string DescribeOtherDevice(const std::string& device, const TDeviceIdentity& now,
                                const TDeviceIdentity& receiver) {
  return device + " is now another device (" + now.Text().toStdString() + ") than the receiver (" +
         receiver.Text().toStdString() +
         "), and is not opened. Plug the receiver back in, or name it by its link under "
         "/dev/serial/by-id, which follows it to whatever name it gets";
}
