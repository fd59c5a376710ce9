// The serial control on a real pseudo-terminal: the line as the set-up leaves
// it, what a read takes off it, settings on the open line, the speed the
// terminal was found at, and the handler for the next sentence.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "Environment.h"
#include "EventPump.h"
#include "LineSettings.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"
#include "TerminalDevice.h"
#include "TermiosSpeed.h"

namespace {

// Port 4 named by SATWATCHER_COM4 as a fresh pseudo-terminal, set up the way
// the window does it.
class SerialOpenPort : public testing::Test {
 protected:
  void SetUp() override { SetUpPort(comm); }

  // Waits until the control holds `count` characters.
  bool WaitForCount(int count) {
    return PumpUntil([&] { return comm.InBufferCount() >= count; });
  }

  TPty pty;
  TScopedVariable env{"SATWATCHER_COM4", pty.Path()};
  TLineControl comm;
};

// --- The line as the set-up leaves it -------------------------------------------

TEST_F(SerialOpenPort, SetUpOpensTheDeviceRawAt600Baud8N1ForItselfAlone) {
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  const termios tio = pty.Settings();
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B600));
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B600));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_FALSE(tio.c_cflag & PARENB);
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_cflag & CRTSCTS) << "no hardware flow control";
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF)) << "no software flow control";
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG)) << "bytes pass as they come";
  EXPECT_EQ(tio.c_cc[VMIN], 0) << "a read never waits";
  EXPECT_EQ(tio.c_cc[VTIME], 0);
  EXPECT_TRUE(pty.Exclusive());
  EXPECT_NE(FailureToOpen(pty.Path()).find("is in use by another program"), std::string::npos);
}

TEST(SerialSetUp, DiscardsWhatWaitedOnTheLineBeforeIt) {
  TPty pty;
  TScopedVariable env("SATWATCHER_COM4", pty.Path());
  ASSERT_TRUE(pty.Write("stale sentence\r\n"));
  ASSERT_TRUE(PumpUntil([&] { return pty.Queued() > 0; }));

  TLineControl comm;
  SetUpPort(comm);
  ASSERT_TRUE(pty.Write("fresh"));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() >= 5; }));
  EXPECT_EQ(ReadReceivedText(comm), "fresh");
}

// --- Reads ----------------------------------------------------------------

TEST_F(SerialOpenPort, ReadReturnsExactlyWhatArrivedSinceTheLastRead) {
  ASSERT_TRUE(pty.Write("$GPGGA,"));
  ASSERT_TRUE(WaitForCount(7));
  EXPECT_EQ(ReadReceivedText(comm), "$GPGGA,");

  ASSERT_TRUE(pty.Write("0330"));
  ASSERT_TRUE(pty.Write("00.00,"));
  ASSERT_TRUE(pty.Write("2503.1\r\n"));
  ASSERT_TRUE(WaitForCount(18));
  EXPECT_EQ(ReadReceivedText(comm), "033000.00,2503.1\r\n");
  EXPECT_EQ(comm.InBufferCount(), 0);
  EXPECT_EQ(ReadReceivedText(comm), "");
}

// Raw: no byte is turned into another, taken as a signal or flow control,
// or dropped, whatever a terminal would make of it.
TEST_F(SerialOpenPort, EveryByteComesThroughAsItWasSent) {
  std::string sent;
  for (int byte = 0; byte < 256; ++byte) sent += static_cast<char>(byte);
  sent += "\r\n\r\r\n";
  ASSERT_TRUE(pty.Write(sent));
  ASSERT_TRUE(WaitForCount(static_cast<int>(sent.size())));
  EXPECT_EQ(comm.ReceivedData(), sent);
}

TEST_F(SerialOpenPort, SettingInBufferCountToZeroDiscardsTheLineToo) {
  ASSERT_TRUE(pty.Write("old text"));
  ASSERT_TRUE(WaitForCount(8));
  ASSERT_TRUE(pty.Write("older"));
  ASSERT_TRUE(PumpUntil([&] { return pty.Queued() == 5; }));
  comm.SetInBufferCount(0);
  EXPECT_EQ(comm.InBufferCount(), 0);
  ASSERT_TRUE(pty.Write("new"));
  ASSERT_TRUE(WaitForCount(3));
  EXPECT_EQ(ReadReceivedText(comm), "new");
}

TEST_F(SerialOpenPort, BurstOverTheBufferKeepsItsFirst1024Bytes) {
  std::string burst;
  for (int i = 0; i < 6000; ++i)
    burst += static_cast<char>(i * 7 % 256);  // NULs and 8-bit bytes too
  // The kernel hands a flood over in steps: each look takes what it holds,
  // until all of it has been taken off the line. What did not fit was
  // dropped.
  ASSERT_TRUE(pty.Write(burst, [&] { comm.InBufferCount(); }));
  ASSERT_TRUE(pty.WaitUntilDrained([&] { comm.InBufferCount(); }));
  ASSERT_EQ(comm.InBufferCount(), 1024);

  // All of it, NULs included: the control hands over bytes as they came.
  EXPECT_EQ(comm.ReceivedData(), burst.substr(0, 1024));

  // The buffer takes new text again once read.
  ASSERT_TRUE(pty.Write("after"));
  ASSERT_TRUE(WaitForCount(5));
  EXPECT_EQ(ReadReceivedText(comm), "after");
}

// While nobody reads, the system keeps what arrives; the first read takes
// the first 1024 characters of it.
TEST_F(SerialOpenPort, WhatWaitsUnreadIsThereAtTheNextRead) {
  std::string waiting;
  for (int i = 0; i < 1500; ++i) waiting += static_cast<char>('A' + i % 26);
  ASSERT_TRUE(pty.Write(waiting));
  ASSERT_TRUE(PumpUntil([&] { return pty.Queued() == 1500; }));
  EXPECT_EQ(comm.ReceivedData(), waiting.substr(0, 1024));
  EXPECT_EQ(pty.Queued(), 0) << "the rest is dropped, as an overrun drops it";
}

TEST_F(SerialOpenPort, ClosingEmptiesTheBufferLetsTheLineGoAndReadsThenFail) {
  ASSERT_TRUE(pty.Write("abc"));
  ASSERT_TRUE(WaitForCount(3));
  comm.SetPortOpen(VARIANT_FALSE);
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
  EXPECT_THROW(comm.ReceivedData(), EOleException);
  EXPECT_FALSE(pty.Exclusive());
  EXPECT_EQ(FailureToOpen(pty.Path()), "") << "another program may have the line now";

  comm.SetPortOpen(VARIANT_TRUE);
  ASSERT_TRUE(pty.Write("xyz"));
  ASSERT_TRUE(WaitForCount(3));
  EXPECT_EQ(ReadReceivedText(comm), "xyz");
}

// --- Settings on the line ---------------------------------------------------

TEST_F(SerialOpenPort, NewSettingsApplyToTheOpenPortAtOnce) {
  comm.SetSettings("19200,n,8,2");
  termios tio = pty.Settings();
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B19200));
  EXPECT_TRUE(tio.c_cflag & CSTOPB);

  // A pseudo-terminal has 8 bits and no parity, so it refuses these; the
  // line and the property keep what they had.
  EXPECT_EQ(FailureOf([&] { comm.SetSettings("9600,e,7,1"); }),
            "Cannot use the settings 9600,e,7,1 on port 4 (" + pty.Path() +
                "): the device does not support them");
  tio = pty.Settings();
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B19200));
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_EQ(comm.Settings(), "19200,n,8,2");

  ASSERT_TRUE(pty.Write("ok"));
  ASSERT_TRUE(WaitForCount(2));
  EXPECT_EQ(ReadReceivedText(comm), "ok");
}

// The terminal interface has no way to ask for 1.5 stop bits.
TEST_F(SerialOpenPort, OneAndAHalfStopBitsAreRefusedAndChangeNothing) {
  EXPECT_EQ(FailureOf([&] { comm.SetSettings("600,n,5,1.5"); }),
            "Cannot use the settings 600,n,5,1.5 on port 4 (" + pty.Path() +
                "): the device does not support them");
  EXPECT_EQ(comm.Settings(), "600,n,8,1");
  const termios tio = pty.Settings();
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
}

// Each speed the program takes goes on the line as itself; any other is
// refused before it reaches the line, never sent as B0, which hangs it up.
TEST(SerialLineSpeed, EachSpeedTakenReachesTheLineAndNoOtherDoes) {
  TPty pty;
  TTerminalDevice device;
  TLineSettings settings;
  settings.Baud = 600;
  device.Open(pty.Path(), settings);
  TLineSettings previous = settings;
  for (const std::int32_t baud : kReceiverSpeeds) {
    ASSERT_TRUE(TermiosSpeed(baud)) << baud;
    settings.Baud = baud;
    device.Apply(settings, previous);
    const termios tio = pty.Settings();
    EXPECT_EQ(cfgetispeed(&tio), *TermiosSpeed(baud)) << baud;
    EXPECT_EQ(cfgetospeed(&tio), *TermiosSpeed(baud)) << baud;
    previous = settings;
  }
  for (const std::int32_t baud : {0, 110, 300, 1234, 230400, -9600}) {
    EXPECT_EQ(TermiosSpeed(baud), std::nullopt) << baud;
    settings.Baud = baud;
    EXPECT_THROW(device.Apply(settings, previous), EDeviceFailure) << baud;
    const termios tio = pty.Settings();
    EXPECT_EQ(cfgetispeed(&tio), *TermiosSpeed(previous.Baud))
        << baud << ": the line keeps its speed";
  }
  ASSERT_TRUE(pty.Write("still there"));
  std::string read;
  ASSERT_TRUE(PumpUntil([&] {
    EXPECT_EQ(device.Read(read), std::nullopt) << "no hang-up";
    return read.size() >= 11;
  }));
  EXPECT_EQ(read, "still there");
}

// --- Waiting on the line ------------------------------------------------------

// A wait on the line ends with what ends it: bytes that come, a hang-up, or a
// cancel from another thread; each well before its minute is out. The
// bytes and the loss are left for the read after it.
struct TWaitEnd {
  std::string Name;
  std::function<void(TPty&, TTerminalDevice&)> End;
  std::string Read;
  bool Lost;
};

class SerialLineWait : public testing::TestWithParam<TWaitEnd> {};

TEST_P(SerialLineWait, EndsWhenTheLineOrACancelSays) {
  TPty pty;
  TTerminalDevice device;
  device.Open(pty.Path(), ParseSettings("9600,n,8,1"));
  const auto begun = std::chrono::steady_clock::now();
  std::thread ender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    GetParam().End(pty, device);
  });
  device.WaitForLine(std::chrono::minutes(1));
  const auto waited = std::chrono::steady_clock::now() - begun;
  ender.join();
  EXPECT_LT(waited, std::chrono::seconds(30));
  std::string read;
  EXPECT_EQ(device.Read(read).has_value(), GetParam().Lost);
  EXPECT_EQ(read, GetParam().Read);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SerialLineWait,
    testing::Values(
        TWaitEnd{"Bytes", [](TPty& pty, TTerminalDevice&) { pty.Write("$GP"); }, "$GP", false},
        TWaitEnd{"HangUp", [](TPty& pty, TTerminalDevice&) { pty.Close(); }, "", true},
        TWaitEnd{"Cancel", [](TPty&, TTerminalDevice& device) { device.Cancel(); }, "", false}),
    [](const auto& info) { return info.param.Name; });

// What waits already ends a wait at once, and is left for the read.
TEST(SerialLineWait, WhatWaitsAlreadyEndsItAtOnce) {
  TPty pty;
  TTerminalDevice device;
  device.Open(pty.Path(), ParseSettings("9600,n,8,1"));
  ASSERT_TRUE(pty.Write("waiting"));
  ASSERT_TRUE(PumpUntil([&] { return pty.Queued() == 7; }));
  const auto begun = std::chrono::steady_clock::now();
  device.WaitForLine(std::chrono::minutes(1));
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
  std::string read;
  EXPECT_EQ(device.Read(read), std::nullopt);
  EXPECT_EQ(read, "waiting");
}

// The speed the terminal was at before it was opened, as the device found it
// then; the line itself is at the settings asked for.
struct TFoundSpeedRow {
  std::string Name;
  speed_t Before;
  std::optional<std::int32_t> Found;
};

class SerialFoundSpeed : public testing::TestWithParam<TFoundSpeedRow> {};

TEST_P(SerialFoundSpeed, IsTheSpeedTheTerminalWasAt) {
  TPty pty;
  termios before = pty.Settings();
  ASSERT_EQ(cfsetispeed(&before, GetParam().Before), 0);
  ASSERT_EQ(cfsetospeed(&before, GetParam().Before), 0);
  ASSERT_EQ(tcsetattr(pty.Slave(), TCSANOW, &before), 0);

  TTerminalDevice device;
  EXPECT_EQ(device.FoundSpeed(), std::nullopt) << "not open";
  device.Open(pty.Path(), ParseSettings("4800,n,8,1"));
  EXPECT_EQ(device.FoundSpeed(), GetParam().Found);
  const termios open = pty.Settings();
  EXPECT_EQ(cfgetispeed(&open), speed_t(B4800));
  device.Close();
  EXPECT_EQ(device.FoundSpeed(), std::nullopt) << "closed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SerialFoundSpeed,
    testing::Values(TFoundSpeedRow{"AReceiverSpeed", B57600, 57600},
                    TFoundSpeedRow{"TheFastest", B115200, 115200},
                    TFoundSpeedRow{"TheSlowest", B600, 600},
                    TFoundSpeedRow{"SlowerThanAnyReceiver", B300, std::nullopt},
                    TFoundSpeedRow{"FasterThanAnyReceiver", B230400, std::nullopt}),
    [](const auto& info) { return info.param.Name; });

// On the control's own thread, a handler for the next sentence runs once,
// when a whole checksummed sentence has come, not for a part of one.
TEST(SerialNextSentence, RunsOnceWhenAWholeSentenceCame) {
  TPty pty;
  TScopedVariable env("SATWATCHER_COM4", pty.Path());
  TLineControl comm;
  SetUpAnyReceiverPort(comm, 9600);
  std::atomic<int> told{0};
  comm.OnNextSentence([&] { ++told; });
  const std::string gga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
  ASSERT_TRUE(pty.Write(gga.substr(0, 40)));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() >= 40; }));
  EXPECT_EQ(told, 0) << "half a sentence";
  ASSERT_TRUE(pty.Write(gga.substr(40)));
  ASSERT_TRUE(PumpUntil([&] { return told > 0; }));
  ASSERT_TRUE(pty.Write(gga));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() >= 2 * static_cast<int>(gga.size()); }));
  EXPECT_EQ(told, 1) << "once";
  EXPECT_EQ(ReadReceivedText(comm), gga + gga);

  comm.OnNextSentence([&] { ++told; });
  comm.OnNextSentence(nullptr);
  ASSERT_TRUE(pty.Write(gga));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() >= static_cast<int>(gga.size()); }));
  EXPECT_EQ(told, 1) << "a handler taken back";
}

}  // namespace
