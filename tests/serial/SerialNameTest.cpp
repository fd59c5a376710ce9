// Receivers named by unusual paths: a name that is not text in the system's
// encoding, or too long for the lock file Qt Serial Port makes, is opened by
// the device's own path when there is one it can take, still held for this
// program alone; otherwise the user is told what is really wrong.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "DevicePath.h"
#include "Environment.h"
#include "EventPump.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"
#include "TMSComm.h"

namespace {

// How the pseudo-terminal is reached.
enum class TReach {
  Link,        // a symbolic link at the name, to /dev/pts/N
  DeviceNode,  // a device node of its own at the name (made with mknod)
  Nothing,     // nothing is at the name
};

struct TNameCase {
  const char* name;
  TReach reach;
  // The name: its last part, and the length the whole path is made up to
  // with folders in between (0: no folders).
  std::string last;
  std::size_t length;
  // Empty: the receiver is opened and read; else how the failure goes on
  // after "Cannot open port 4: <name>".
  std::string failure;
  bool lockedByItsName = false;  // the lock file is named after the name itself

  friend void PrintTo(const TNameCase& c, std::ostream* os) { *os << c.name; }
};

// A path in `dir` of `length` bytes (or just dir/last), its folders made.
std::string MakePath(const QTemporaryDir& dir, const std::string& last, std::size_t length) {
  std::string path = QFile::encodeName(dir.path()).toStdString();
  while (length > 0 && path.size() + 1 + last.size() < length) {
    const std::size_t room = length - path.size() - 1 - last.size();
    // Each folder name within a file name's limit, and one byte left for
    // the separator before the next.
    const std::size_t folder = room > 201 ? 200 : room - 1;
    if (folder == 0) break;
    path += '/' + std::string(folder, 'd');
    ::mkdir(path.c_str(), 0700);
  }
  return path + '/' + last;
}

class UnusualName : public testing::TestWithParam<TNameCase> {};

TEST_P(UnusualName, IsOpenedByTheDevicesOwnPathOrToldTruly) {
  const TNameCase& c = GetParam();
  QTemporaryDir dir;
  TPty pty;
  const std::string path = MakePath(dir, c.last, c.length);
  if (c.length > 0) {
    ASSERT_EQ(path.size(), c.length);
  }
  // QTemporaryDir cannot remove a name that is not text.
  struct TRemove {
    const std::string& path;
    ~TRemove() { ::unlink(path.c_str()); }
  } remove{path};
  if (c.reach == TReach::Link) {
    ASSERT_EQ(::symlink(pty.Path().c_str(), path.c_str()), 0);
  }
  if (c.reach == TReach::DeviceNode) {
    struct stat st {};
    ASSERT_EQ(::stat(pty.Path().c_str(), &st), 0);
    if (::mknod(path.c_str(), S_IFCHR | 0600, st.st_rdev) != 0) {
      GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
    }
  }
  TEnvVar env("SATWATCHER_COM4", path);
  TMSComm comm;
  const std::string shown = QFile::decodeName(QByteArray::fromStdString(path)).toStdString();

  const std::string failure = FailureOf([&] { SetUpPort(comm); });
  if (!c.failure.empty()) {
    EXPECT_EQ(failure.rfind("Cannot open port 4: " + shown + c.failure, 0), 0u) << failure;
    EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
    return;
  }
  ASSERT_EQ(failure, "");
  const termios tio = pty.Settings();
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B600)) << "set up";
  ASSERT_TRUE(pty.Write("$GPGGA,named\r\n"));
  std::string received;
  ASSERT_TRUE(PumpUntil([&] {
    received += ReadReceivedText(comm).toStdString();
    return received.size() >= 14;
  }));
  EXPECT_EQ(received, "$GPGGA,named\r\n");

  // Held for this program alone: by the lock file Qt names after the name
  // it opened, and the line's own exclusive flag.
  EXPECT_TRUE(pty.Exclusive());
  TEnvVar direct("SATWATCHER_COM4", c.lockedByItsName ? path : pty.Path());
  TMSComm other;
  EXPECT_NE(FailureOf([&] { SetUpPort(other); }).find("is in use by another program"),
            std::string::npos);
}

// A lock file's name is "LCK.." and the path: 5 bytes more than the path.
constexpr std::size_t kLongestLockablePath = NAME_MAX - 5;

INSTANTIATE_TEST_SUITE_P(
    Names, UnusualName,
    testing::Values(
        TNameCase{"LinkOfTheLongestLockableName", TReach::Link, "gps", kLongestLockablePath, "",
                  true},
        TNameCase{"LinkOneByteLonger", TReach::Link, "gps", kLongestLockablePath + 1, ""},
        TNameCase{"LinkOf260Bytes", TReach::Link, "gps", 260, ""},
        TNameCase{"LinkWithALatin1Byte", TReach::Link, "gps-\xE9", 0, ""},
        TNameCase{"DeviceNodeOf260Bytes", TReach::DeviceNode, "gps", 260,
                  " exists, but its name is too long: the lock file that keeps it for this "
                  "program alone would get a name of 265 bytes, and a file name holds at most "
                  "255"},
        TNameCase{"DeviceNodeWithALatin1Byte", TReach::DeviceNode, "gps-\xE9", 0,
                  " exists, but its name is not text in this system's character encoding"},
        TNameCase{"NothingAt260Bytes", TReach::Nothing, "gps", 260,
                  ", named by SATWATCHER_COM4, does not exist"},
        TNameCase{"NothingAtALatin1Name", TReach::Nothing, "gps-\xE9", 0,
                  ", named by SATWATCHER_COM4, does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TLocationCase {
  const char* given;
  const char* location;
  qsizetype lockName;
};

class DeviceLocation : public testing::TestWithParam<TLocationCase> {};

TEST_P(DeviceLocation, IsFoundAsQtSerialPortFindsIt) {
  const QByteArray location = SystemLocation(GetParam().given);
  EXPECT_EQ(location.toStdString(), GetParam().location);
  EXPECT_EQ(LockFileNameBytes(location), GetParam().lockName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeviceLocation,
    testing::Values(TLocationCase{"ttyUSB0", "/dev/ttyUSB0", 12},
                    TLocationCase{"/dev/ttyS3", "/dev/ttyS3", 10},
                    TLocationCase{"/dev/serial/by-id/x", "/dev/serial/by-id/x", 19},
                    TLocationCase{"./gps", "./gps", 10}, TLocationCase{"../gps", "../gps", 11},
                    TLocationCase{"/tmp/gps", "/tmp/gps", 13}));

}  // namespace
