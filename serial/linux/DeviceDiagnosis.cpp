/*
 * Turns error codes, file modes and device identities into sentences for the user, returned as
 * strings. A failed open takes the longest path: a permission code is first checked against the
 * file system, which may yield advice about a group, and gets a general text when that check finds
 * nothing. A busy device is told as in use, and other codes get the system's words. Device names
 * arrive as readable text, while raw names, such as a group's or a link target's, go through
 * NameAsText here.
 */
#include "DeviceDiagnosis.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "DeviceIdentity.h"
#include "DevicePath.h"
#include "OleException.h"
#include "SocketDevice.h"

namespace {

// Why a device that exists could not be opened for reading, as far as the
// file system tells; empty when it looks accessible.
std::string DescribeNoPermission(const std::string& location, const std::string& device) {
  // errno is looked at only after access() failed. A failure for another reason, such as ENOENT,
  // also returns empty, and the caller falls back to its general text.
  if (::access(location.c_str(), R_OK) == 0 || (errno != EACCES && errno != EPERM)) return {};

  std::string text = "you have no permission to read " + device;
  struct stat st {};
  if (::stat(location.c_str(), &st) != 0) return text;

  std::vector<char> scratch(16384);
  struct group gr {};
  struct group* found = nullptr;
  // Joining the group helps only if it has a name, is not root's group 0 and may read the device:
  // mode 0600 ends here, 0660 goes on.
  if (::getgrgid_r(st.st_gid, &gr, scratch.data(), scratch.size(), &found) != 0 || !found ||
      st.st_gid == 0 || (st.st_mode & S_IRGRP) == 0) {
    return text + ". Ask the administrator for access to it";
  }
  const std::string group = NameAsText(found->gr_name);

  // A user added to the group only gets it at the next login.
  struct passwd pw {};
  struct passwd* me = nullptr;
  // A second buffer, because found->gr_mem still points into the first one.
  std::vector<char> pwScratch(16384);
  bool listed = false;
  // When the user cannot be looked up, `listed` stays false and the text advises joining the
  // group.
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

}  // namespace

std::string SystemText(int error) {
  char buffer[256];
  // The GNU strerror_r: the text may be its own, or written into the buffer.
  return CleanFailureText(::strerror_r(error, buffer, sizeof buffer));
}

std::string DescribeOpenFailure(int error, const std::string& location, const std::string& device) {
  if (error == EACCES || error == EPERM) {
    std::string noPermission = DescribeNoPermission(location, device);
    if (!noPermission.empty()) return noPermission;
    // Reached when the file itself looks readable, so the refusal came from something other than
    // its mode.
    return device + " could not be opened: you have no permission to use it (" + SystemText(error) +
           ")";
  }
  // The device is held for one program alone.
  if (error == EBUSY) return DescribeInUse(device);
  return device + " could not be opened: " + SystemText(error);
}

std::string DescribeNotSerial(const std::string& device, unsigned mode) {
  // A mode holds one file type, so at most one test below matches; a character device such as
  // /dev/null keeps this first text.
  const char* what = "a device of another kind";
  if (S_ISREG(mode)) what = "a file";
  if (S_ISDIR(mode)) what = "a folder";
  if (S_ISFIFO(mode)) what = "a named pipe";
  if (S_ISSOCK(mode)) what = "a socket";
  if (S_ISBLK(mode)) what = "a disk";
  return device + " is not a serial device but " + what + ": name the receiver's device";
}

std::string DescribeInUse(const std::string& device) {
  // gpsd, handed the receiver when it was plugged in, holds it for its own
  // clients: the program can be one of them.
  constexpr std::chrono::milliseconds kGpsdAnswersWithin{500};
  if (GpsdAnswersHere(kGpsdAnswersWithin)) {
    return device + " is in use by another program\nRead it through gpsd: satwatcher --gpsd";
  }
  return device + " is in use by another program";
}

std::string DescribeRefusal(int error) {
  // For 0 the system's words would be "Success", which explains no refusal.
  if (error == 0 || error == EINVAL) return "the device does not support them";
  return SystemText(error);
}

std::string DescribeLoss(bool hungUp, int error) {
  // A hang-up wins over any error code. CheckLine can also report a failed line with code 0, which
  // gets the last text.
  if (hungUp) return "the device hung up (unplugged, or its other end closed)";
  if (error != 0) return "the device failed: " + SystemText(error);
  return "the device reported an error on its line";
}

std::string DescribeClosedPseudoTerminal(const std::string& device) {
  return device +
         " was a pseudo-terminal, and its other end closed. The system may give its number to "
         "another terminal, such as someone's shell, so it is not opened again: name the "
         "receiver's new device and start the program again, or name the receiver by a link "
         "that you point at its new device";
}

std::string DescribeStaleLink(const std::string& link, const std::string& target) {
  // The target is the bytes readlink gave, hence NameAsText; the link's name is already text.
  return link + " still points at " + NameAsText(target) +
         ", a pseudo-terminal whose other end closed. The system may give its number to another "
         "terminal, such as someone's shell, so it is not opened again: point " +
         link + " at the receiver's new device";
}

std::string DescribeOtherDevice(const std::string& device, const TDeviceIdentity& now,
                                const TDeviceIdentity& receiver) {
  return device + " is now another device (" + now.Text() + ") than the receiver (" +
         receiver.Text() +
         "), and is not opened. Plug the receiver back in: it is read again under whatever name "
         "the system gives it";
}
