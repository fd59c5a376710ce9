// Receivers named by unusual paths: a link or a device node of its own,
// whatever its name's length or bytes, opens the receiver, held for this
// program alone by every name; a name with nothing behind it is told as such.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "DevicePath.h"
#include "Environment.h"
#include "EventPump.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"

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
  TScopedVariable env("SATWATCHER_COM4", path);
  TLineControl comm;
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
    received += ReadReceivedText(comm);
    return received.size() >= 14;
  }));
  EXPECT_EQ(received, "$GPGGA,named\r\n");

  // Held for this program alone: another opener is refused, by the name
  // given and by the device's own.
  EXPECT_TRUE(pty.Exclusive());
  for (const std::string& name : {path, pty.Path()}) {
    EXPECT_NE(FailureToOpen(name).find("is in use by another program"), std::string::npos) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnusualName,
    testing::Values(TNameCase{"LinkOfAPlainName", TReach::Link, "gps", 0, ""},
                    TNameCase{"LinkOf260Bytes", TReach::Link, "gps", 260, ""},
                    TNameCase{"LinkWithALatin1Byte", TReach::Link, "gps-\xE9", 0, ""},
                    // A pseudo-terminal opens only through its own file system; the
                    // system says so, whatever the name.
                    TNameCase{"DeviceNodeOf260Bytes", TReach::DeviceNode, "gps", 260,
                              " could not be opened: Input/output error"},
                    TNameCase{"DeviceNodeWithALatin1Byte", TReach::DeviceNode, "gps-\xE9", 0,
                              " could not be opened: Input/output error"},
                    TNameCase{"NothingAt260Bytes", TReach::Nothing, "gps", 260,
                              ", named by SATWATCHER_COM4, does not exist"},
                    TNameCase{"NothingAtALatin1Name", TReach::Nothing, "gps-\xE9", 0,
                              ", named by SATWATCHER_COM4, does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TLocationCase {
  const char* given;
  const char* location;
};

class DeviceLocation : public testing::TestWithParam<TLocationCase> {};

TEST_P(DeviceLocation, IsUnderDevUnlessItIsAPath) {
  EXPECT_EQ(SystemLocation(GetParam().given), GetParam().location);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeviceLocation,
    testing::Values(TLocationCase{"ttyUSB0", "/dev/ttyUSB0"},
                    TLocationCase{"/dev/ttyS3", "/dev/ttyS3"},
                    TLocationCase{"/dev/serial/by-id/x", "/dev/serial/by-id/x"},
                    TLocationCase{"./gps", "./gps"}, TLocationCase{"../gps", "../gps"},
                    TLocationCase{"/tmp/gps", "/tmp/gps"}));

// The receiver opens by each kind of name, where the table above finds it:
// a bare name under /dev, a "./" or "../" name from the working folder.
TEST(DeviceLocationOpened, ByEachKindOfName) {
  TPty pty;
  ASSERT_EQ(pty.Path().rfind("/dev/", 0), 0u);
  QTemporaryDir dir;
  const std::filesystem::path root = QFile::encodeName(dir.path()).toStdString();
  std::filesystem::create_directory(root / "inner");
  ASSERT_TRUE(PointLink((root / "gps").string(), pty.Path()));
  struct TWorkingFolder {
    std::filesystem::path old = std::filesystem::current_path();
    ~TWorkingFolder() { std::filesystem::current_path(old); }
  } workingFolder;

  const std::pair<std::filesystem::path, std::string> names[] = {
      {root, pty.Path().substr(5)}, {root, "./gps"}, {root / "inner", "../gps"}};
  for (const auto& folderAndName : names) {
    const std::string& name = folderAndName.second;
    std::filesystem::current_path(folderAndName.first);
    TScopedVariable env("SATWATCHER_COM4", name);
    TLineControl comm;
    ASSERT_EQ(FailureOf([&] { SetUpPort(comm); }), "") << name;
    ASSERT_TRUE(pty.Write(name));
    std::string received;
    ASSERT_TRUE(PumpUntil([&] {
      received += ReadReceivedText(comm);
      return received.size() >= name.size();
    }));
    EXPECT_EQ(received, name);
  }
}

}  // namespace
