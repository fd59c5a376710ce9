// A USB receiver unplugged and plugged in again is read again under whatever
// name the system gives it: found among the system's serial devices by its
// vendor, product and serial number, or, without a serial number, by its
// make in any socket; a link the user named is followed wherever it points.
// The adapters are pseudo-terminals here, which a sysfs tree of the test's
// own gives their USB identity, as the kernel's does for ttyUSB devices.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "Environment.h"
#include "EventPump.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"
#include "TerminalDevice.h"

namespace {

// The sysfs entries and device nodes of USB serial adapters as they come and
// go: class/tty/<name> with its number, dev/char/<number> leading to the
// adapter's USB device with its vendor, product and serial number; and
// under dev/, the adapter's node, here a link to a pseudo-terminal.
class TAdapters {
 public:
  struct TAdapter {
    const char* Vendor;
    const char* Product;
    const char* Serial;  // "" for none
    const char* Socket;  // the USB port it is plugged into
  };

  std::string Sysfs() const { return root_.filePath(QStringLiteral("sys")).toStdString(); }
  std::string Dev() const { return root_.filePath(QStringLiteral("dev")).toStdString(); }

  // `adapter` plugged in as `name`, its line the pseudo-terminal `line`.
  void Plug(const QString& name, const TAdapter& adapter, const TPty& line) {
    struct stat st {};
    ASSERT_EQ(::stat(line.Path().c_str(), &st), 0);
    const QString number = QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    const QString socket = QString::fromLatin1(adapter.Socket);
    const QString usb = QStringLiteral("sys/devices/pci0000:00/usb1/") + socket;
    const QString tty = usb + "/" + socket + ":1.0/" + name + "/tty/" + name;
    Write(usb + "/idVendor", adapter.Vendor);
    Write(usb + "/idProduct", adapter.Product);
    if (*adapter.Serial != '\0') Write(usb + "/serial", adapter.Serial);
    QDir().mkpath(Path(tty));
    Write(tty + "/dev", number);
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sys/dev/char"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../") + tty.mid(4), Path("sys/dev/char/" + number)));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sys/class/tty"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../") + tty.mid(4), Path("sys/class/tty/" + name)));
    QDir().mkpath(Path(tty + "/device"));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("dev"))));
    ASSERT_TRUE(QFile::link(QString::fromStdString(line.Path()), Path("dev/" + name)));
  }

  // Unplugged: the kernel takes its entries away, its number's among them.
  void Unplug(const QString& name) {
    const QString number = QFileInfo(Path("sys/class/tty/" + name + "/dev")).exists()
                               ? ReadBack("sys/class/tty/" + name + "/dev")
                               : QString();
    if (!number.isEmpty()) QFile::remove(Path("sys/dev/char/" + number));
    QFile::remove(Path("sys/class/tty/" + name));
    QFile::remove(Path("dev/" + name));
  }

 private:
  QString Path(const QString& relative) const { return root_.filePath(relative); }

  QString ReadBack(const QString& file) const {
    QFile in(Path(file));
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(in.readAll()).trimmed();
  }

  void Write(const QString& file, const QString& value) {
    QDir().mkpath(QFileInfo(Path(file)).path());
    QFile out(Path(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(value.toUtf8() + '\n');
  }

  QTemporaryDir root_;
};

const TAdapters::TAdapter kWithSerial{"067b", "2303", "A1B2", "1-1"};
const TAdapters::TAdapter kWithoutSerial{"1a86", "7523", "", "1-2.4"};

struct TReplugCase {
  const char* Name;
  TAdapters::TAdapter Receiver;
  // What comes back on a new line, under the name ttyUSB1.
  TAdapters::TAdapter Back;
  bool NamedByLink;  // the user named a link, pointed at the new line
  bool ReadAgain;
};

void PrintTo(const TReplugCase& c, std::ostream* os) { *os << c.Name; }

class Replug : public testing::TestWithParam<TReplugCase> {};

// Unplugged while polling was stopped: nothing read the line, so the
// program still held it and the kernel gave the adapter another name when it
// came back. After "接收" the loss is told and the receiver read again.
TEST_P(Replug, TheReceiverIsReadAgainUnderItsNewName) {
  const TReplugCase& c = GetParam();
  TAdapters adapters;
  auto first = std::make_unique<TPty>();
  adapters.Plug(QStringLiteral("ttyUSB0"), c.Receiver, *first);
  QTemporaryDir dir;
  const std::string link = dir.filePath(QStringLiteral("by-id")).toStdString();
  if (c.NamedByLink) {
    ASSERT_TRUE(PointLink(link, first->Path()));
  }
  const std::string named = c.NamedByLink ? link : first->Path();
  TScopedVariable env("SATWATCHER_COM4", named);
  TSerialControl comm(std::make_unique<TTerminalDevice>(adapters.Sysfs(), adapters.Dev()));
  SetUpPort(comm);
  ASSERT_TRUE(first->Write("$GPGGA,first\r\n"));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() == 14; }));
  EXPECT_EQ(ReadReceivedText(comm), "$GPGGA,first\r\n");

  // Its number stays taken until the test ends, so that no terminal opened
  // beside this test is found under the receiver's old name.
  first->HangUp();
  adapters.Unplug(QStringLiteral("ttyUSB0"));
  TPty second;
  adapters.Plug(QStringLiteral("ttyUSB1"), c.Back, second);
  if (c.NamedByLink) {
    ASSERT_TRUE(PointLink(link, second.Path()));
  }

  const std::string lost = ReadUntilFailure(comm);
  EXPECT_EQ(lost.rfind("Lost the receiver on port 4 (" + named + "): the device hung up", 0), 0u)
      << lost;
  std::string received = "not read";
  const std::string failure = SettledFailure(comm, &received);
  if (!c.ReadAgain) {
    // Its name is gone, or the system gave it to the other adapter.
    EXPECT_EQ(failure.rfind("The receiver on port 4 is still away: " + named, 0), 0u) << failure;
    EXPECT_FALSE(second.Exclusive()) << "another adapter was taken for the receiver";
    return;
  }
  EXPECT_EQ(failure, "");
  // Opened on the control's own thread, which takes the line for itself as
  // it opens it.
  EXPECT_TRUE(PumpUntil([&] { return second.Exclusive(); })) << "held for the program alone";
  ASSERT_TRUE(second.Write("$GPRMC,again\r\n"));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() == 14; }));
  EXPECT_EQ(ReadReceivedText(comm), "$GPRMC,again\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, Replug,
    testing::Values(
        TReplugCase{
            "WithItsSerialNumber", kWithSerial, {"067b", "2303", "A1B2", "1-1"}, false, true},
        TReplugCase{"WithoutASerialNumberInAnotherSocket",
                    kWithoutSerial,
                    {"1a86", "7523", "", "1-2.3"},
                    false,
                    true},
        TReplugCase{
            "ByALinkNowAtAnotherAdapter", kWithSerial, {"0403", "6001", "FT1", "1-3"}, true, true},
        TReplugCase{"AnotherAdapterIsNotTheReceiver",
                    kWithSerial,
                    {"067b", "2303", "C3D4", "1-1"},
                    false,
                    false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
