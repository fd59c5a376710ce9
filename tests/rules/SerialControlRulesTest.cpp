// The serial control's own rules, over a device kept in memory and a clock
// the test moves: the set-up, what a read hands over, the buffer's limit,
// the property checks and their words, the port's device, a receiver that
// goes away and comes back, and the search for the line's speed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FakeSerialDevice.h"
#include "LineReading.h"
#include "ManualClock.h"
#include "ReceiverPort.h"
#include "RowName.h"
#include "ScopedVariable.h"
#include "SerialControl.h"
#include "Settle.h"

namespace {

using TCalls = TFakeSerialDevice::TCalls;

// What `access` throws, failing the test when it throws nothing.
std::string FailureOf(const std::function<void()>& access) {
  try {
    access();
  } catch (const EOleException& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing was thrown";
  return {};
}

// A read once an attempt to open the receiver again has ended, as the
// window's ticks come a second apart: its failure, or "" and the text read.
std::string SettledFailure(TSerialControl& comm, std::string* read = nullptr) {
  Settle(comm);
  try {
    const std::string text = ReadReceivedText(comm);
    if (read != nullptr) *read = text;
  } catch (const EOleException& e) {
    return e.what();
  }
  return {};
}

// The reports a user would see: each failure's message, handed to the error
// display, which tells a failure that asks that it was shown.
std::string Shown(const std::function<void()>& read) {
  try {
    read();
  } catch (const EOleException& e) {
    e.Shown();
    return e.what();
  }
  return {};
}

// Bounded, for a hang, not timed.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 60000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Port 4 named "gps" by its variable, on a device kept in memory.
class SerialRules : public testing::Test {
 protected:
  TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  std::shared_ptr<TCalls> calls = std::make_shared<TCalls>();
  std::shared_ptr<TManualClock> clock = std::make_shared<TManualClock>();
  TSerialControl comm{std::make_unique<TFakeSerialDevice>(calls, clock), clock};
  TFakeSerialDevice& device = static_cast<TFakeSerialDevice&>(comm.SerialDevice());
};

// Set up as the window does it.
class SerialRulesOpen : public SerialRules {
 protected:
  void SetUp() override {
    SetUpPort(comm);
    device.ForgetCalls();
  }
};

// --- Set-up -----------------------------------------------------------------

TEST_F(SerialRules, SetUpOpensThePortsDeviceAndEmptiesWhatWaited) {
  device.Line = "before";
  SetUpPort(comm);
  EXPECT_EQ(device.Calls(), (TCalls{"Open gps at 600,n,8,1", "Discard"}));
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  EXPECT_EQ(comm.CommPort(), 4);
  EXPECT_EQ(comm.InBufferSize(), 1024);
  EXPECT_EQ(comm.Settings(), "600,n,8,1");
  EXPECT_EQ(comm.RThreshold(), 512);
  EXPECT_EQ(comm.InputLen(), 0);
  EXPECT_EQ(comm.InBufferCount(), 0);
  EXPECT_FALSE(comm.FindSpeed());
}

TEST_F(SerialRules, SetUpAtAGivenSpeed) {
  SetUpPort(comm, 9600);
  EXPECT_EQ(device.Calls().front(), "Open gps at 9600,n,8,1");
  EXPECT_EQ(comm.LineSpeed(), 9600);
}

// Two seconds of a 115200-baud line between two reads, and the speed found
// by the control unless one is given.
TEST_F(SerialRules, SetUpForAnyReceiverKeepsTwoSecondsOfTheFastestLine) {
  SetUpAnyReceiverPort(comm, 38400);
  EXPECT_EQ(comm.InBufferSize(), 23040);
  EXPECT_EQ(device.Calls().front(), "Open gps at 38400,n,8,1");
  EXPECT_FALSE(comm.FindSpeed());
  EXPECT_EQ(comm.LineSpeed(), 38400);
}

// The set-up ends at the failing step: nothing after the open runs.
TEST_F(SerialRules, APortThatDoesNotOpenStaysClosedAndSaysWhy) {
  device.OpenFailure = "gps is in use by another program";
  EXPECT_EQ(FailureOf([&] { SetUpPort(comm); }),
            "Cannot open port 4: gps is in use by another program");
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
  EXPECT_EQ(device.Calls(), TCalls{"Open gps at 600,n,8,1"});
  EXPECT_EQ(comm.RThreshold(), 0);
  EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }),
            "Port 4 is not open: ReceivedData needs an open port");
}

// A device that is not there is worded by the control, which knows where its
// name came from.
// The system's own name for the port: any failure of it says how to name the
// receiver's device instead. A device the user named is theirs to check.
struct TMissingRow {
  const char* Name;
  std::int16_t Port;
  std::optional<std::string> Named;    // the port's variable
  std::optional<std::string> Given;    // named on the command line
  std::optional<std::string> Failure;  // the device's words; none: nothing is there
  std::string Message;
};

class MissingDevice : public testing::TestWithParam<TMissingRow> {};

TEST_P(MissingDevice, IsToldWithWhatToDo) {
  const TMissingRow& row = GetParam();
  TScopedVariable variable("SATWATCHER_COM" + std::to_string(row.Port), row.Named);
  TSerialControl comm(std::make_unique<TFakeSerialDevice>());
  auto& device = static_cast<TFakeSerialDevice&>(comm.SerialDevice());
  device.OpenMissing = !row.Failure;
  device.OpenFailure = row.Failure;
  if (row.Given) comm.NameDevice(*row.Given, "--port");
  comm.SetCommPort(row.Port);
  EXPECT_EQ(FailureOf([&] { comm.SetPortOpen(VARIANT_TRUE); }), row.Message);
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MissingDevice,
    testing::Values(
        TMissingRow{"NamedByTheVariable", 4, "gps", std::nullopt, std::nullopt,
                    "Cannot open port 4: <gps>, named by SATWATCHER_COM4, does not exist. Check "
                    "that the receiver is plugged in"},
        TMissingRow{"NamedAndFailing", 4, "gps", std::nullopt,
                    "gps could not be opened: Input/output error",
                    "Cannot open port 4: gps could not be opened: Input/output error"},
        TMissingRow{"ThePlatformsOwn", 4, std::nullopt, std::nullopt, std::nullopt,
                    "Cannot open port 4: <port4> does not exist. If the receiver is on another "
                    "device, name it in the environment variable SATWATCHER_COM4 (for example "
                    "SATWATCHER_COM4=port7)"},
        TMissingRow{"ThePlatformsOwnFailing", 4, std::nullopt, std::nullopt,
                    "port4 could not be opened: Input/output error",
                    "Cannot open port 4: port4 could not be opened: Input/output error. If the "
                    "receiver is on another device, name it in the environment variable "
                    "SATWATCHER_COM4 (for example SATWATCHER_COM4=port7)"},
        TMissingRow{"ThePlatformsOwnForbidden", 4, std::nullopt, std::nullopt,
                    "you have no permission to read port4. It belongs to group dialout: add your "
                    "user to it (sudo usermod -aG dialout $USER), then log out and in again",
                    "Cannot open port 4: you have no permission to read port4. It belongs to "
                    "group dialout: add your user to it (sudo usermod -aG dialout $USER), then "
                    "log out and in again. If the receiver is on another device, name it in the "
                    "environment variable SATWATCHER_COM4 (for example SATWATCHER_COM4=port7)"},
        TMissingRow{"AnEmptyVariableNamesNone", 4, "", std::nullopt, std::nullopt,
                    "Cannot open port 4: <port4> does not exist. If the receiver is on another "
                    "device, name it in the environment variable SATWATCHER_COM4 (for example "
                    "SATWATCHER_COM4=port7)"},
        TMissingRow{"NamedOnTheCommandLine", 4, "gps", "gps2", std::nullopt,
                    "Cannot open port 4: <gps2>, named by --port, does not exist. Check that the "
                    "receiver is plugged in"},
        TMissingRow{"AnotherPortsVariable", 255, std::nullopt, std::nullopt, std::nullopt,
                    "Cannot open port 255: <port255> does not exist. If the receiver is on "
                    "another device, name it in the environment variable SATWATCHER_COM255 (for "
                    "example SATWATCHER_COM255=port7)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Which device a port stands for -----------------------------------------

TEST(SerialRulesDevice, IsTheVariablesForItsPortElseTheSystemsOwn) {
  TScopedVariable com4("SATWATCHER_COM4", "/dev/ttyUSB0");
  TScopedVariable com3("SATWATCHER_COM3", std::nullopt);
  TSerialControl comm(std::make_unique<TFakeSerialDevice>());
  comm.SetCommPort(4);
  EXPECT_EQ(comm.Device(), "/dev/ttyUSB0");
  comm.SetCommPort(3);
  EXPECT_EQ(comm.Device(), "port3");
  com4.Set("");
  comm.SetCommPort(4);
  EXPECT_EQ(comm.Device(), "port4") << "an empty name counts as none";
}

TEST(SerialRulesDevice, ANameGivenWinsOverTheVariables) {
  TScopedVariable com4("SATWATCHER_COM4", "/dev/ttyUSB0");
  TSerialControl comm(std::make_unique<TFakeSerialDevice>());
  comm.NameDevice("/dev/ttyACM0", "--port");
  comm.SetCommPort(4);
  EXPECT_EQ(comm.Device(), "/dev/ttyACM0");
}

TEST(SerialRulesDevice, TheNamedDeviceOpensForAnyPort) {
  TScopedVariable com7("SATWATCHER_COM7", "gps7");
  TSerialControl comm(std::make_unique<TFakeSerialDevice>());
  auto& device = static_cast<TFakeSerialDevice&>(comm.SerialDevice());
  comm.SetCommPort(7);
  comm.SetPortOpen(VARIANT_TRUE);
  EXPECT_EQ(device.Calls().front(), "Open gps7 at 9600,n,8,1");
}

// --- Reads ------------------------------------------------------------------

TEST_F(SerialRulesOpen, AReadHandsOverEverythingSinceTheLastOne) {
  device.Line = "$GPGGA,";
  EXPECT_EQ(comm.InBufferCount(), 7);
  device.Line = "0330\r\n";
  EXPECT_EQ(ReadReceivedText(comm), "$GPGGA,0330\r\n");
  EXPECT_EQ(ReadReceivedText(comm), "");
  EXPECT_EQ(comm.InBufferCount(), 0);
}

// What a poll's read hands over: everything buffered, up to the first NUL.
struct TPollRow {
  const char* Name;
  std::string Sent;
  std::string Read;
};

class PollRead : public SerialRulesOpen, public testing::WithParamInterface<TPollRow> {};

TEST_P(PollRead, IsEverythingBufferedUpToTheFirstNul) {
  device.Line = GetParam().Sent;
  EXPECT_EQ(ReadReceivedText(comm), GetParam().Read);
  EXPECT_EQ(comm.InBufferCount(), 0) << "what follows a NUL is gone with the read";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PollRead,
    testing::Values(TPollRow{"Nothing", "", ""},
                    TPollRow{"Sentence", "$GPGGA,1\r\n", "$GPGGA,1\r\n"},
                    // Big5 and noise: bytes as they came, none taken as text.
                    TPollRow{"EightBit", "\xa4\x77\xa9\x77\xa6\xec\xff\x80\x01\x7f\r\n",
                             "\xa4\x77\xa9\x77\xa6\xec\xff\x80\x01\x7f\r\n"},
                    TPollRow{"NulInside", std::string("$GPG\0GA,1\r\n", 11), "$GPG"},
                    TPollRow{"NulFirst", std::string("\0abc", 4), ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SerialRulesOpen, EmptyingTheBufferDropsWhatWaitsOnTheLineToo) {
  device.Line = "old";
  EXPECT_EQ(comm.InBufferCount(), 3);
  device.Line = "older";
  comm.SetInBufferCount(0);
  EXPECT_EQ(device.Calls().back(), "Discard");
  device.Line += "new";
  EXPECT_EQ(comm.ReceivedData(), "new");
}

TEST(SerialRulesBuffer, WhatArrivesWhileItIsFullIsDropped) {
  TScopedVariable com4("SATWATCHER_COM4", "gps");
  TSerialControl comm(std::make_unique<TFakeSerialDevice>());
  auto& device = static_cast<TFakeSerialDevice&>(comm.SerialDevice());
  comm.SetCommPort(4);
  comm.SetInBufferSize(16);
  comm.SetPortOpen(VARIANT_TRUE);

  device.Line = "0123456789";
  EXPECT_EQ(comm.InBufferCount(), 10);
  device.Line = "abcdefghij";
  EXPECT_EQ(comm.InBufferCount(), 16);
  EXPECT_EQ(comm.ReceivedData(), "0123456789abcdef") << "the first that came are kept";

  device.Line = std::string(100, 'x');
  EXPECT_EQ(comm.ReceivedData(), std::string(16, 'x'));
  device.Line = "after";
  EXPECT_EQ(comm.ReceivedData(), "after") << "a read makes room again";
}

TEST_F(SerialRulesOpen, ClosingClosesTheDeviceAndEmptiesTheBuffer) {
  device.Line = "abc";
  EXPECT_EQ(comm.InBufferCount(), 3);
  comm.SetPortOpen(VARIANT_FALSE);
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(FailureOf([&] { comm.InBufferCount(); }),
            "Port 4 is not open: InBufferCount needs an open port");

  comm.SetPortOpen(VARIANT_TRUE);
  EXPECT_EQ(device.Calls(), (TCalls{"Read", "Close", "Open gps at 600,n,8,1"}));
  device.Line = "xyz";
  EXPECT_EQ(comm.ReceivedData(), "xyz");
}

TEST(SerialRulesLifetime, TheControlClosesItsDeviceWhenItGoes) {
  TScopedVariable com4("SATWATCHER_COM4", "gps");
  const auto calls = std::make_shared<TCalls>();
  {
    TSerialControl comm(std::make_unique<TFakeSerialDevice>(calls));
    SetUpPort(comm);
  }
  EXPECT_EQ(calls->back(), "Close");
}

// --- Properties --------------------------------------------------------------

struct TRefusalRow {
  const char* Name;
  std::function<void(TSerialControl&)> Set;
  std::string Message;
};

class SerialRulesRefusal : public SerialRules, public testing::WithParamInterface<TRefusalRow> {};

TEST_P(SerialRulesRefusal, ChangesNothing) {
  comm.SetSettings("1200,n,8,1");
  EXPECT_EQ(FailureOf([&] { GetParam().Set(comm); }), GetParam().Message);
  EXPECT_EQ(comm.CommPort(), 1);
  EXPECT_EQ(comm.InBufferSize(), 1024);
  EXPECT_EQ(comm.Settings(), "1200,n,8,1");
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SerialRulesRefusal,
    testing::Values(
        TRefusalRow{"CommPort0", [](TSerialControl& c) { c.SetCommPort(0); },
                    "Invalid port number 0: ports are numbered from 1 to 255"},
        TRefusalRow{"CommPort256", [](TSerialControl& c) { c.SetCommPort(256); },
                    "Invalid port number 256: ports are numbered from 1 to 255"},
        TRefusalRow{"InBufferSize0", [](TSerialControl& c) { c.SetInBufferSize(0); },
                    "Invalid property value 0: InBufferSize must be at least 1"},
        TRefusalRow{"SettingsNotValid", [](TSerialControl& c) { c.SetSettings("600,n,8"); },
                    "Invalid Settings \"600,n,8\": give the baud rate, parity, data bits and "
                    "stop bits separated by commas, as in \"600,n,8,1\""},
        TRefusalRow{"InBufferCountWhileClosed", [](TSerialControl& c) { c.SetInBufferCount(0); },
                    "Port 1 is not open: InBufferCount needs an open port"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SerialRulesOpen, PortAndBufferSizeCannotChangeWhileOpen) {
  EXPECT_EQ(FailureOf([&] { comm.SetCommPort(3); }),
            "Operation not valid while port is open: close port 4 before changing CommPort");
  EXPECT_EQ(FailureOf([&] { comm.SetInBufferSize(2048); }),
            "Operation not valid while port is open: close port 4 before changing InBufferSize");
  EXPECT_EQ(FailureOf([&] { comm.SetInBufferCount(5); }),
            "Invalid property value 5: InBufferCount can only be set to 0, which empties the "
            "receive buffer");
  EXPECT_EQ(comm.CommPort(), 4);
  EXPECT_EQ(comm.InBufferSize(), 1024);
  EXPECT_TRUE(device.IsOpen());
  device.Line = "still";
  EXPECT_EQ(comm.ReceivedData(), "still");
}

// --- Line settings -------------------------------------------------------------

TEST_F(SerialRulesOpen, NewSettingsGoOnTheOpenLineAtOnce) {
  comm.SetSettings("9600,e,7,2");
  EXPECT_EQ(device.Calls(), (TCalls{"Apply 9600,e,7,2 after 600,n,8,1"}));
  EXPECT_EQ(device.OnTheLine(), ParseSettings("9600,e,7,2"));
  EXPECT_EQ(comm.Settings(), "9600,e,7,2");
}

TEST_F(SerialRulesOpen, SettingsTheDeviceRefusesChangeNothing) {
  device.ApplyRefusal = "the device does not support them";
  EXPECT_EQ(FailureOf([&] { comm.SetSettings("9600,e,7,1"); }),
            "Cannot use the settings 9600,e,7,1 on port 4 (<gps>): the device does not support "
            "them");
  EXPECT_EQ(comm.Settings(), "600,n,8,1");
  EXPECT_EQ(device.OnTheLine(), ParseSettings("600,n,8,1"));
}

TEST_F(SerialRules, SettingsGivenWhileClosedAreThoseTheDeviceOpensAt) {
  comm.SetSettings("4800,o,8,1");
  comm.SetCommPort(4);
  comm.SetPortOpen(VARIANT_TRUE);
  EXPECT_EQ(device.Calls(), (TCalls{"Open gps at 4800,o,8,1"}));
  EXPECT_EQ(device.OnTheLine(), ParseSettings("4800,o,8,1"));
}

// --- A receiver that goes away -------------------------------------------------

// The next attempt to open the receiver again, a quarter of a second on.
void NextAttempt(TManualClock& clock, const TFakeSerialDevice& device) {
  const int reopens = device.Reopens();
  clock.Advance(std::chrono::milliseconds(250));
  ASSERT_TRUE(WaitUntil([&] { return device.Reopens() > reopens; }));
}

TEST_F(SerialRulesOpen, ALossIsToldOnceAfterWhatWasTakenThenTheReceiverIsOpenedAgain) {
  device.Line = "$GPGGA,1\r\n";
  EXPECT_EQ(comm.InBufferCount(), 10);
  // Still with the system when the line hangs up: it goes with the line.
  device.Line = "$GPRMC,2\r\n";
  device.MissOnReopen(true);
  device.GoAway("the device hung up");
  EXPECT_EQ(ReadReceivedText(comm), "$GPGGA,1\r\n") << "what was taken before comes first";

  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }),
            "Lost the receiver on port 4 (<gps>): the device hung up. It is opened again by "
            "itself when it comes back");
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE) << "the port stays open for the program";

  for (int tick = 0; tick < 2; ++tick) {
    EXPECT_EQ(SettledFailure(comm),
              "The receiver on port 4 is still away: <gps>, named by SATWATCHER_COM4, does not "
              "exist. Check that the receiver is plugged in");
    NextAttempt(*clock, device);
  }
  // Settings given meanwhile wait for the receiver.
  comm.SetSettings("1200,n,8,1");
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);

  // It comes back: the next attempt opens it, at the settings given, and the
  // next read reads it.
  device.MissOnReopen(false);
  NextAttempt(*clock, device);
  std::string read = "not read";
  EXPECT_EQ(SettledFailure(comm, &read), "");
  EXPECT_EQ(read, "");
  const TCalls calls = device.Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(TCalls(calls.end() - 3, calls.end()),
            (TCalls{"Reopen at 1200,n,8,1", "Discard", "Read"}))
      << "emptied, as after the set-up";
  EXPECT_EQ(device.OnTheLine(), ParseSettings("1200,n,8,1"));
  device.Line = "$GPRMC\r\n";
  EXPECT_EQ(comm.ReceivedData(), "$GPRMC\r\n");
  EXPECT_FALSE(comm.Reopening());
}

// A receiver that can never come back, such as a pseudo-terminal named by
// its own name: the loss says what to do instead, once, and nothing is
// tried in vain.
TEST_F(SerialRulesOpen, ALossForGoodIsToldOnceAndNotTriedAgain) {
  device.NotReopenedText =
      "gps was a pseudo-terminal, and its other end closed. Name the receiver's new device";
  device.GoAway("the device hung up");
  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }),
            "Lost the receiver on port 4 (<gps>): the device hung up. gps was a pseudo-terminal, "
            "and its other end closed. Name the receiver's new device");
  for (int tick = 0; tick < 3; ++tick) {
    clock->Advance(std::chrono::seconds(1));
    EXPECT_EQ(Shown([&] { EXPECT_EQ(comm.ReceivedData(), ""); }), "");
  }
  EXPECT_EQ(device.Reopens(), 0);
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
}

TEST_F(SerialRulesOpen, ClosingWhileTheReceiverIsAwayEndsTheLoss) {
  device.HoldReopens();
  device.GoAway("the device failed: The device is not ready");
  EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }).rfind("Lost the receiver on port 4", 0), 0u);
  ASSERT_TRUE(WaitUntil([&] { return device.Reopens() == 1; }));
  comm.SetPortOpen(VARIANT_FALSE);  // returns: the attempt that hangs is cancelled
  EXPECT_FALSE(comm.Reopening());
  device.ReleaseReopens();
  comm.SetPortOpen(VARIANT_TRUE);
  device.Line = "fresh";
  EXPECT_EQ(comm.ReceivedData(), "fresh");
}

// The error display drops a failure while a report is open. A loss dropped
// so is told again, until a report of it has been seen.
TEST_F(SerialRulesOpen, ALossReportNotSeenIsToldAgainUntilItIs) {
  device.FailReopens("gps is not there");
  device.GoAway("the device hung up");
  const std::string lost =
      "Lost the receiver on port 4 (<gps>): the device hung up. It is opened again by itself when "
      "it comes back";
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_EQ(SettledFailure(comm), lost) << "a report dropped at tick " << tick;
  }
  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }), lost);
  EXPECT_EQ(SettledFailure(comm), "The receiver on port 4 is still away: gps is not there");
}

// Back before the user saw the report of its loss: the loss is told all the
// same, once, and what came since waits for the next read.
TEST_F(SerialRulesOpen, AReceiverBackBeforeItsLossWasSeenHasItsLossToldFirst) {
  device.GoAway("the device hung up");
  EXPECT_NE(SettledFailure(comm), "");  // dropped behind an open report
  Settle(comm);
  device.Arriving = "$GPGSV,back\r\n";
  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }),
            "Lost the receiver on port 4 (<gps>): the device hung up. It has been opened again");
  EXPECT_EQ(Shown([&] { EXPECT_EQ(comm.ReceivedData(), "$GPGSV,back\r\n"); }), "");
  device.Line = "more";
  EXPECT_EQ(comm.ReceivedData(), "more") << "told once";
}

// A device slow to open again (a port whose far end does not answer) holds
// no read up: each says it is still being opened, and the next after it
// opened reads it.
TEST_F(SerialRulesOpen, AReopenThatDoesNotReturnHoldsNoReadUp) {
  device.HoldReopens();
  device.GoAway("the device hung up");
  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }).rfind("Lost the receiver on port 4", 0), 0u);
  ASSERT_TRUE(WaitUntil([&] { return device.Reopens() == 1; }));
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_TRUE(comm.Reopening());
    EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }),
              "The receiver on port 4 is still away: <gps> is still being opened");
  }
  // Settings given now go on the line once the attempt has opened it at the
  // old ones.
  comm.SetSettings("4800,n,8,1");
  device.ReleaseReopens();
  Settle(comm);
  device.ForgetCalls();
  device.Arriving = "$GPRMC,back\r\n";
  EXPECT_EQ(comm.ReceivedData(), "$GPRMC,back\r\n");
  EXPECT_EQ(device.Calls(), (TCalls{"Discard", "Apply 4800,n,8,1 after 600,n,8,1", "Read"}));
  EXPECT_EQ(comm.Settings(), "4800,n,8,1");
  EXPECT_EQ(device.Reopens(), 1) << "one attempt at a time";
}

// The program ends while an attempt to open the receiver again hangs: the
// attempt is cancelled and its thread ends with the control, which closes
// the device; no thread outlives it.
TEST(SerialRulesLifetime, AControlGoingWhileAReopenHangsCancelsItAndLeavesNoThread) {
  TScopedVariable com4("SATWATCHER_COM4", "gps");
  const auto calls = std::make_shared<TCalls>();
  auto device = std::make_unique<TFakeSerialDevice>(calls);
  TFakeSerialDevice& held = *device;
  const std::shared_ptr<std::atomic<bool>> destroyed = held.Destroyed;
  auto comm = std::make_unique<TSerialControl>(std::move(device), std::make_shared<TManualClock>());
  SetUpPort(*comm);
  held.HoldReopens();
  held.GoAway("the device hung up");
  EXPECT_NE(FailureOf([&] { comm->ReceivedData(); }), "");
  ASSERT_TRUE(WaitUntil([&] { return held.Reopens() == 1; }));
  comm.reset();
  EXPECT_TRUE(*destroyed) << "nothing keeps the device beyond its control";
  EXPECT_EQ(calls->end()[-2], "Reopen at 600,n,8,1");
  EXPECT_EQ(calls->back(), "Close");
}

// --- The line's speed, found by the control -----------------------------------

constexpr const char* kGga = "$GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*4F\r\n";

// Port 4 set up for receivers of any kind, its speed to be found, on a
// receiver that sends at `ReceiverSpeed`.
class SpeedSearch : public SerialRules {
 protected:
  void SetUp() override {
    device.ReceiverSpeed = 38400;
    comm.OnLineSpeed([this] { ++told; });
    SetUpAnyReceiverPort(comm, 0);
    ASSERT_TRUE(clock->WaitForSleep(0));
  }

  // The receiver sends `bytes`, and the search looks at the line once more
  // (a wait on a silent line lasts a second).
  void Look(const std::string& bytes = {}) {
    device.Put(bytes);
    const int sleeps = clock->Sleeps();
    clock->Advance(std::chrono::seconds(1));
    ASSERT_TRUE(clock->WaitForSleep(sleeps, [&] { return comm.LineSpeed().has_value(); }));
  }

  // Looks, the receiver sending a sentence each time, until the speed is
  // found.
  std::int32_t Found() {
    for (int look = 0; look < 100 && !comm.LineSpeed(); ++look) Look(kGga);
    return comm.LineSpeed().value_or(0);
  }

  std::atomic<int> told{0};
};

TEST_F(SpeedSearch, TriesTheCommonSpeedsFirstAndKeepsTheOneSentencesArriveAt) {
  EXPECT_EQ(comm.LineSpeed(), std::nullopt) << "searching";
  EXPECT_EQ(Found(), 38400);
  EXPECT_EQ(comm.Settings(), "38400,n,8,1");
  TCalls applied;
  for (const std::string& call : device.Calls()) {
    if (call.rfind("Apply", 0) == 0) applied.push_back(call);
  }
  // 4800, the speed the set-up left, is tried as the line is.
  EXPECT_EQ(applied,
            (TCalls{"Apply 9600,n,8,1 after 4800,n,8,1", "Apply 38400,n,8,1 after 9600,n,8,1"}));
  // What came meanwhile is read as it came: the noise, then the sentence.
  const std::string read = comm.ReceivedData();
  ASSERT_GE(read.size(), std::string(kGga).size());
  EXPECT_EQ(read.substr(read.size() - std::string(kGga).size()), kGga);
  EXPECT_EQ(read.front(), '\xf8');
  EXPECT_EQ(told, 2) << "the search's start and its end";
}

// The speed the line was at before the port opened (a program that used it
// before may have left the receiver's) is tried first, then the search goes
// on as ever.
struct TFoundAtOpenRow {
  std::string Name;
  std::optional<std::int32_t> FoundAtOpen;
  TCalls Applied;
};

class SpeedSearchFromTheLine : public SerialRules,
                               public testing::WithParamInterface<TFoundAtOpenRow> {};

TEST_P(SpeedSearchFromTheLine, TriesTheSpeedTheLineWasAtFirst) {
  device.ReceiverSpeed = 38400;
  device.SpeedFoundAtOpen = GetParam().FoundAtOpen;
  SetUpAnyReceiverPort(comm, 0);
  ASSERT_TRUE(clock->WaitForSleep(0));
  for (int look = 0; look < 100 && !comm.LineSpeed(); ++look) {
    device.Put(kGga);
    const int sleeps = clock->Sleeps();
    clock->Advance(std::chrono::seconds(1));
    ASSERT_TRUE(clock->WaitForSleep(sleeps, [&] { return comm.LineSpeed().has_value(); }));
  }
  EXPECT_EQ(comm.LineSpeed(), 38400);
  TCalls applied;
  for (const std::string& call : device.Calls()) {
    if (call.rfind("Apply", 0) == 0) applied.push_back(call);
  }
  EXPECT_EQ(applied, GetParam().Applied);
}

INSTANTIATE_TEST_SUITE_P(Table, SpeedSearchFromTheLine,
                         testing::Values(TFoundAtOpenRow{"TheReceiversSpeed",
                                                         38400,
                                                         {"Apply 38400,n,8,1 after 4800,n,8,1"}},
                                         TFoundAtOpenRow{"AnotherSpeed",
                                                         57600,
                                                         {"Apply 57600,n,8,1 after 4800,n,8,1",
                                                          "Apply 4800,n,8,1 after 57600,n,8,1",
                                                          "Apply 9600,n,8,1 after 4800,n,8,1",
                                                          "Apply 38400,n,8,1 after 9600,n,8,1"}},
                                         TFoundAtOpenRow{"TheSpeedTheSetUpLeaves",
                                                         4800,
                                                         {"Apply 9600,n,8,1 after 4800,n,8,1",
                                                          "Apply 38400,n,8,1 after 9600,n,8,1"}},
                                         TFoundAtOpenRow{"NoneTheProgramTakes",
                                                         std::nullopt,
                                                         {"Apply 9600,n,8,1 after 4800,n,8,1",
                                                          "Apply 38400,n,8,1 after 9600,n,8,1"}}),
                         [](const auto& info) { return RowName(info.index, info.param.Name); });

TEST_F(SpeedSearch, ASilentLineIsNoNoise) {
  for (int look = 0; look < 200; ++look) Look();
  EXPECT_EQ(comm.LineSpeed(), std::nullopt);
  EXPECT_EQ(device.OnTheLine().Baud, 4800) << "the speed tried is kept through quiet seconds";
  EXPECT_EQ(Found(), 38400);
}

// At the speed found, only noise for a few seconds: the receiver was set to
// another speed, which is searched for. Quiet seconds and sentences are no
// noise.
TEST_F(SpeedSearch, OnlyNoiseForSecondsStartsAnotherSearch) {
  ASSERT_EQ(Found(), 38400);
  comm.ReceivedData();
  // A second of the line, which the control's thread reads.
  const auto tick = [&](const std::string& bytes) {
    device.Put(bytes);
    const int sleeps = clock->Sleeps();
    clock->Advance(std::chrono::seconds(1));
    ASSERT_TRUE(clock->WaitForSleep(sleeps));
    comm.ReceivedData();
  };
  device.ReceiverSpeed = 4800;
  tick(kGga);
  tick(kGga);
  tick("");
  device.ReceiverSpeed = 38400;
  tick(kGga);
  EXPECT_EQ(comm.LineSpeed(), 38400) << "a sentence ends the noise";
  device.ReceiverSpeed = 4800;
  for (int second = 0; second < 3; ++second) tick(kGga);
  EXPECT_EQ(comm.LineSpeed(), 38400) << "not yet: three seconds of noise";
  const int sleeps = clock->Sleeps();
  tick(kGga);
  EXPECT_EQ(comm.LineSpeed(), std::nullopt) << "searching again";
  ASSERT_TRUE(clock->WaitForSleep(sleeps));
  EXPECT_EQ(Found(), 4800);
}

// The receiver lost after its speed was found may come back at another: its
// speed is searched for from the read that finds it back, the speed it was
// at tried first, as the line is.
class SpeedSearchAfterALoss : public SpeedSearch {
 protected:
  void Reopened() {
    ASSERT_EQ(Found(), 38400);
    comm.ReceivedData();
    device.GoAway("the device hung up");
    ASSERT_TRUE(WaitUntil([&] { return !device.IsOpen(); })) << "let go of at once";
    const int sleeps = clock->Sleeps();
    EXPECT_EQ(Shown([&] { comm.ReceivedData(); }).rfind("Lost the receiver on port 4", 0), 0u);
    Settle(comm);
    device.ForgetCalls();
    EXPECT_EQ(comm.ReceivedData(), "");
    EXPECT_EQ(comm.LineSpeed(), std::nullopt) << "searching at once";
    ASSERT_TRUE(clock->WaitForSleep(sleeps));
  }

  [[nodiscard]] TCalls Applied() const {
    TCalls applied;
    for (const std::string& call : device.Calls()) {
      if (call.rfind("Apply", 0) == 0) applied.push_back(call);
    }
    return applied;
  }
};

TEST_F(SpeedSearchAfterALoss, AReceiverBackAtTheSpeedFoundIsReadAtIt) {
  Reopened();
  Look(kGga);
  EXPECT_EQ(comm.LineSpeed(), 38400);
  EXPECT_EQ(comm.ReceivedData(), kGga);
  EXPECT_EQ(Applied(), TCalls{}) << "the speed it was at, not set again";
}

TEST_F(SpeedSearchAfterALoss, AReceiverBackAtAnotherSpeedIsFoundByItsFirstSentences) {
  Reopened();
  device.ReceiverSpeed = 9600;
  Look(kGga);
  EXPECT_EQ(comm.LineSpeed(), std::nullopt) << "noise at 38400";
  EXPECT_EQ(Found(), 9600);
  EXPECT_EQ(Applied().front(), "Apply 4800,n,8,1 after 38400,n,8,1")
      << "then the speeds in their order";
}

TEST_F(SpeedSearch, ALossDuringTheSearchIsToldAndTheSearchGoesOnOnceItIsBack) {
  Look(kGga);
  comm.ReceivedData();
  device.GoAway("the device hung up");
  Look();
  const int sleeps = clock->Sleeps();
  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }).rfind("Lost the receiver on port 4", 0), 0u);
  Settle(comm);
  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }), "");
  EXPECT_EQ(comm.LineSpeed(), std::nullopt) << "searching again";
  ASSERT_TRUE(clock->WaitForSleep(sleeps));
  EXPECT_EQ(Found(), 38400);
}

TEST_F(SpeedSearch, SettingsGivenEndTheSearch) {
  int sleeps = clock->Sleeps();
  comm.SetSettings("9600,n,8,1");
  EXPECT_EQ(comm.LineSpeed(), 9600);
  ASSERT_TRUE(clock->WaitForSleep(sleeps));
  device.ReceiverSpeed = 4800;  // noise, and not searched for
  for (int second = 0; second < 5; ++second) {
    device.Put(kGga);
    sleeps = clock->Sleeps();
    clock->Advance(std::chrono::seconds(1));
    ASSERT_TRUE(clock->WaitForSleep(sleeps));
  }
  EXPECT_EQ(device.Calls().back(), "Read") << "read on, at the speed given";
  EXPECT_EQ(device.OnTheLine().Baud, 9600);
  EXPECT_EQ(comm.LineSpeed(), 9600);
}

TEST_F(SpeedSearch, ClosingThePortEndsTheSearch) {
  comm.SetPortOpen(VARIANT_FALSE);
  EXPECT_FALSE(device.IsOpen());
  const std::size_t calls = device.Calls().size();
  clock->Advance(std::chrono::seconds(1));
  EXPECT_EQ(device.Calls().size(), calls);
}

}  // namespace

// --- Gathering on the line's own thread ---------------------------------------

struct TGatherRow {
  const char* Name;
  std::optional<std::int32_t> Baud;
  long Milliseconds;
};

class Gathering : public ::testing::TestWithParam<TGatherRow> {};

// What a line brings is gathered while it fills well under the 4 KiB an
// adapter keeps, and never for longer than half of a tick's second.
TEST_P(Gathering, LastsWhileTheLineFillsLessThanAnAdapterKeeps) {
  EXPECT_EQ(GatherFor(GetParam().Baud).count(), GetParam().Milliseconds);
  if (GetParam().Baud) {
    const long bytes = *GetParam().Baud / 10 * GetParam().Milliseconds / 1000;
    EXPECT_LT(bytes, 4096) << "bytes come in that time";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, Gathering,
    ::testing::Values(TGatherRow{"b115200", 115200, 250}, TGatherRow{"b57600", 57600, 500},
                      TGatherRow{"b38400", 38400, 500}, TGatherRow{"b9600", 9600, 500},
                      TGatherRow{"b600", 600, 500}, TGatherRow{"NoSpeed", std::nullopt, 250}),
    [](const auto& info) { return RowName(info.index, info.param.Name); });
