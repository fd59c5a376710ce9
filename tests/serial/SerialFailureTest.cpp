// What the user is told when the receiver's device is missing, forbidden or
// goes away, and that the control gets it back by itself.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Environment.h"
#include "EventPump.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"

namespace {

void ExpectContains(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << "\"" << part << "\" not in: " << text;
}

TEST(SerialFailures, MissingNamedDeviceNamesPortDeviceAndVariable) {
  QTemporaryDir dir;
  const std::string device = dir.filePath(QStringLiteral("gps")).toStdString();
  TScopedVariable env("SATWATCHER_COM4", device);
  TLineControl comm;
  const std::string message = FailureOf([&] { SetUpPort(comm); });
  EXPECT_EQ(message, "Cannot open port 4: " + device +
                         ", named by SATWATCHER_COM4, does not exist. Check that the receiver is "
                         "plugged in");
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
  EXPECT_EQ(comm.RThreshold(), 0) << "the set-up stopped at the open";
}

TEST(SerialFailures, MissingDefaultDeviceTellsHowToNameAnother) {
  constexpr std::int16_t kPort = 255;
  if (::access("/dev/ttyS254", F_OK) == 0) GTEST_SKIP() << "this machine has a /dev/ttyS254";
  TScopedVariable env("SATWATCHER_COM255", std::nullopt);
  TLineControl comm;
  comm.SetCommPort(kPort);
  const std::string message = FailureOf([&] { comm.SetPortOpen(VARIANT_TRUE); });
  EXPECT_EQ(message,
            "Cannot open port 255: /dev/ttyS254 does not exist. If the receiver is on another "
            "device, name it in the environment variable SATWATCHER_COM255 (for example "
            "SATWATCHER_COM255=/dev/ttyUSB0)");
}

TEST(SerialFailures, DeviceInUseBySomeoneElseSaysSo) {
  TPty pty;
  TScopedVariable env("SATWATCHER_COM4", pty.Path());
  TLineControl first;
  SetUpPort(first);
  TLineControl second;
  const std::string message = FailureOf([&] { SetUpPort(second); });
  ExpectContains(message, "Cannot open port 4: " + pty.Path() + " is in use by another program");
  EXPECT_EQ(second.PortOpen(), VARIANT_FALSE);

  // The first keeps the line.
  ASSERT_TRUE(pty.Write("mine"));
  ASSERT_TRUE(PumpUntil([&] { return first.InBufferCount() == 4; }));
  EXPECT_EQ(ReadReceivedText(first), "mine");
}

// Root passes every permission check, so the open is tried in a child that
// has given up its privileges; the device is set up the way a distribution
// sets up serial ports (owner root, group dialout, 0660).
TEST(SerialFailures, DeviceWithoutPermissionSaysSoAndNamesItsGroup) {
  TPty pty;
  const std::string& device = pty.Path();
  if (::geteuid() == 0) {
    // cppcheck-suppress getgrnamCalled ; the group database is read on this thread only
    const group* dialout = ::getgrnam("dialout");
    const gid_t gid = dialout ? dialout->gr_gid : 20;
    ASSERT_EQ(::chown(device.c_str(), 0, gid), 0);
    ASSERT_EQ(::chmod(device.c_str(), 0660), 0);
  } else {
    ASSERT_EQ(::chmod(device.c_str(), 0060), 0);  // the owner itself is shut out
  }
  struct stat st {};
  ASSERT_EQ(::stat(device.c_str(), &st), 0);
  // cppcheck-suppress getgrgidCalled ; the group database is read on this thread only
  const group* owner = ::getgrgid(st.st_gid);
  ASSERT_NE(owner, nullptr);
  const std::string groupName = owner->gr_name;

  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string report;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0)) {
      report = "SKIP cannot drop privileges here";
    } else {
      ::setenv("SATWATCHER_COM4", device.c_str(), 1);
      TLineControl comm;
      report = FailureOf([&] { SetUpPort(comm); });
      if (report.empty()) report = "OPENED";
    }
    ssize_t ignored = ::write(channel[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string message;
  char chunk[512];
  for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;) message.append(chunk, n);
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);

  if (message.rfind("SKIP", 0) == 0) GTEST_SKIP() << message;
  ExpectContains(message, "Cannot open port 4: you have no permission to read " + device);
  ExpectContains(message, "It belongs to group " + groupName);
}

// The receiver goes away while open (a USB receiver unplugged; here its
// pseudo-terminal closes) and comes back under the same name.
TEST(SerialFailures, ReceiverGoingAwayIsReportedAndItsReturnReadAgain) {
  QTemporaryDir dir;
  const std::string link = dir.filePath(QStringLiteral("gps")).toStdString();
  auto first = std::make_unique<TPty>();
  ASSERT_TRUE(PointLink(link, first->Path()));
  TScopedVariable env("SATWATCHER_COM4", link);
  TLineControl comm;
  SetUpPort(comm);

  ASSERT_TRUE(first->Write("$GPGGA,before"));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() == 13; }));
  first.reset();
  ::unlink(link.c_str());

  // What came before the loss is handed over first; then the loss is told.
  std::string received;
  std::string lost;
  ASSERT_TRUE(PumpUntil([&] {
    lost = FailureOf([&] { received += ReadReceivedText(comm); });
    return !lost.empty();
  }));
  EXPECT_EQ(received, "$GPGGA,before");
  EXPECT_EQ(lost, "Lost the receiver on port 4 (" + link +
                      "): the device hung up (unplugged, or its other end closed). It is opened "
                      "again by itself when it comes back");
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE) << "for the program the port stays open";

  // Still away: each read says why it cannot be opened again.
  for (int tick = 0; tick < 2; ++tick) {
    EXPECT_EQ(SettledFailure(comm),
              "The receiver on port 4 is still away: " + link +
                  ", named by SATWATCHER_COM4, does not exist. Check that the receiver is "
                  "plugged in");
  }

  // Back under the same name: a read soon opens it, with the same settings.
  TPty second;
  ASSERT_TRUE(PointLink(link, second.Path()));
  std::string received2 = "not read";
  ASSERT_TRUE(PumpUntil([&] { return SettledFailure(comm, &received2).empty(); }));
  EXPECT_EQ(received2, "");
  const termios tio = second.Settings();
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B600));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB));

  ASSERT_TRUE(second.Write("$GPRMC,again\r\n"));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() == 14; }));
  EXPECT_EQ(ReadReceivedText(comm), "$GPRMC,again\r\n");
}

TEST(SerialFailures, ClosingThePortWhileTheReceiverIsAwayStopsTheRecovery) {
  auto pty = std::make_unique<TPty>();
  TScopedVariable env("SATWATCHER_COM4", pty->Path());
  TLineControl comm;
  SetUpPort(comm);
  pty.reset();
  ASSERT_NE(ReadUntilFailure(comm), "");

  comm.SetPortOpen(VARIANT_FALSE);
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
  ExpectContains(FailureOf([&] { ReadReceivedText(comm); }), "Port 4 is not open");
  // Closed, the port number may change again.
  comm.SetCommPort(3);
  EXPECT_EQ(comm.CommPort(), 3);
}

}  // namespace

// A receiver that sends all the time, polled as fast as it sends: most reads
// find the line empty or take part of what is on its way. That is no loss:
// the receiver is still there, and nothing it sent may go missing or change
// its order.
TEST(SerialFailures, PollsAsFastAsTheReceiverSendsLoseNothing) {
  TPty pty;
  TScopedVariable env("SATWATCHER_COM4", pty.Path());
  TLineControl comm;
  SetUpPort(comm);

  std::string sent;
  for (int i = 0; i < 5000; ++i) sent += static_cast<char>('A' + i % 26);
  // The receiver keeps no more than this on its way, well under the 1024
  // characters the control holds: a poll held up on a busy machine must not
  // let a byte be dropped as an overflow would.
  constexpr std::size_t kOnTheWay = 256;
  std::atomic<std::size_t> taken{0};
  std::atomic<bool> over{false};
  std::thread receiver([&] {
    for (std::size_t i = 0; i < sent.size() && !over; ++i) {
      while (!over && (i - taken >= kOnTheWay || ::write(pty.Master(), &sent[i], 1) != 1)) {
        ::usleep(100);
      }
      ::usleep(50);
    }
  });

  std::string received;
  std::string failure;
  QTimer poll;
  poll.setInterval(1);
  // Polls run as posted events, as the window's handlers do.
  QObject::connect(
      &poll, &QTimer::timeout, &poll,
      [&] {
        const std::string f = FailureOf([&] { received += ReadReceivedText(comm); });
        if (failure.empty()) failure = f;
        taken = received.size();
      },
      Qt::QueuedConnection);
  poll.start();
  const bool all = PumpUntil([&] { return received.size() >= sent.size() || !failure.empty(); });
  poll.stop();
  over = true;
  receiver.join();

  EXPECT_EQ(failure, "");
  EXPECT_TRUE(all);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "the bytes came out of order or changed";
}
