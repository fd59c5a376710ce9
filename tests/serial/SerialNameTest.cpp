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
  const char* home;
  const char* location;
};

class DeviceLocation : public testing::TestWithParam<TLocationCase> {};

TEST_P(DeviceLocation, IsUnderDevUnlessItIsAPath) {
  EXPECT_EQ(SystemLocation(GetParam().given, GetParam().home), GetParam().location);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeviceLocation,
    testing::Values(TLocationCase{"ttyUSB0", "/home/u", "/dev/ttyUSB0"},
                    TLocationCase{"/dev/ttyS3", "/home/u", "/dev/ttyS3"},
                    TLocationCase{"/dev/serial/by-id/x", "/home/u", "/dev/serial/by-id/x"},
                    TLocationCase{"./gps", "/home/u", "./gps"},
                    TLocationCase{"../gps", "/home/u", "../gps"},
                    TLocationCase{"/tmp/gps", "/home/u", "/tmp/gps"},
                    // "~" as the shell would have read it, had it seen it.
                    TLocationCase{"~/gps", "/home/u", "/home/u/gps"},
                    TLocationCase{"~/", "/home/u", "/home/u/"},
                    TLocationCase{"~", "/home/u", "/home/u"}, TLocationCase{"~/gps", "", "~/gps"},
                    // Another user's home is not looked up.
                    TLocationCase{"~gps", "/home/u", "/dev/~gps"},
                    TLocationCase{"gps~/x", "/home/u", "/dev/gps~/x"}));

// A name that does not lead to a receiver, told as what it is; "{dir}" in
// the name and the text is a folder of the test's own, which is also HOME.
struct TPlainCase {
  const char* name;
  const char* device;
  // What is made at {dir}/made: 'f' a file, 'd' a folder, 'p' a named
  // pipe, 'l' a link to the test's pseudo-terminal; ' ' nothing.
  char made;
  // After "Cannot open port 4: "; empty when the receiver is opened.
  const char* failure;

  friend void PrintTo(const TPlainCase& c, std::ostream* os) { *os << c.name; }
};

std::string Filled(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

class PlainlyTold : public testing::TestWithParam<TPlainCase> {};

TEST_P(PlainlyTold, IsWhatTheNameLeadsTo) {
  const TPlainCase& c = GetParam();
  QTemporaryDir folder;
  const std::string dir = QFile::encodeName(folder.path()).toStdString();
  const std::string made = dir + "/made";
  TPty pty;
  switch (c.made) {
    case 'f':
      ASSERT_TRUE(QFile(QFile::decodeName(made.c_str())).open(QIODevice::WriteOnly));
      break;
    case 'd':
      ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
      break;
    case 'p':
      ASSERT_EQ(::mkfifo(made.c_str(), 0600), 0);
      break;
    case 'l':
      ASSERT_TRUE(PointLink(made, pty.Path()));
      break;
    default:
      break;
  }
  TScopedVariable home("HOME", dir);
  TScopedVariable env("SATWATCHER_COM4", Filled(c.device, dir));
  TLineControl comm;

  const std::string failure = FailureOf([&] { SetUpPort(comm); });

  if (*c.failure != '\0') {
    EXPECT_EQ(failure, "Cannot open port 4: " + Filled(c.failure, dir));
    EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
    return;
  }
  ASSERT_EQ(failure, "");
  ASSERT_TRUE(pty.Write("$GPGGA,home\r\n"));
  std::string received;
  ASSERT_TRUE(PumpUntil([&] {
    received += ReadReceivedText(comm);
    return received.size() >= 13;
  }));
  EXPECT_EQ(received, "$GPGGA,home\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlainlyTold,
    testing::Values(
        TPlainCase{"ABareNameIsLookedForUnderDev", "satwatcher-no-such-gps", ' ',
                   "satwatcher-no-such-gps (looked for as /dev/satwatcher-no-such-gps), named by "
                   "SATWATCHER_COM4, does not exist. Check that the receiver is plugged in"},
        TPlainCase{"ATildeIsTheHomeFolder", "~/made", 'l', ""},
        TPlainCase{"ATildeNamingNothing", "~/none", ' ',
                   "~/none (looked for as {dir}/none), named by SATWATCHER_COM4, does not exist. "
                   "Check that the receiver is plugged in"},
        TPlainCase{"AFile", "{dir}/made", 'f',
                   "{dir}/made is not a serial device but a file: name the receiver's device"},
        TPlainCase{"AFolder", "{dir}/made", 'd',
                   "{dir}/made is not a serial device but a folder: name the receiver's device"},
        TPlainCase{"TheHomeFolder", "~", ' ',
                   "~ is not a serial device but a folder: name the receiver's device"},
        // Opened without waiting for a writer, which never comes.
        TPlainCase{"ANamedPipe", "{dir}/made", 'p',
                   "{dir}/made is not a serial device but a named pipe: name the receiver's "
                   "device"},
        TPlainCase{"DevNull", "/dev/null", ' ',
                   "/dev/null is not a serial device but a device of another kind: name the "
                   "receiver's device"}),
    [](const auto& info) { return std::string(info.param.name); });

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
