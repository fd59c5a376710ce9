// The serial control's own rules, over a device kept in memory: the set-up
// and its order, what a read hands over, the buffer's limit, the property
// checks and their words, the port's device, and a receiver that goes away
// and comes back.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeSerialDevice.h"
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

// Port 4 named "gps" by its variable, on a device kept in memory.
class SerialRules : public testing::Test {
 protected:
  TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  std::shared_ptr<TCalls> calls = std::make_shared<TCalls>();
  TSerialControl comm{std::make_unique<TFakeSerialDevice>(calls)};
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

const std::vector<std::string> kSetUpSteps = {
    "CommPort := 4",  "InBufferSize := 1024", "Settings := 600,n,8,1", "PortOpen?",
    "PortOpen := -1", "InBufferCount := 0",   "RThreshold := 512",     "InputLen := 0"};

TEST_F(SerialRules, SetUpRunsItsStepsInOrderAndOpensThePortsDevice) {
  std::vector<std::string> seen;
  comm.SetAccessObserver([&](const std::string& access) { seen.push_back(access); });
  SetUpPort(comm);
  EXPECT_EQ(seen, kSetUpSteps);
  EXPECT_EQ(device.Calls(), (TCalls{"Open gps at 600,n,8,1", "Discard"}));

  comm.SetAccessObserver(nullptr);
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  EXPECT_EQ(comm.CommPort(), 4);
  EXPECT_EQ(comm.InBufferSize(), 1024);
  EXPECT_EQ(comm.Settings(), "600,n,8,1");
  EXPECT_EQ(comm.RThreshold(), 512);
  EXPECT_EQ(comm.InputLen(), 0);
  EXPECT_EQ(comm.InBufferCount(), 0);
  EXPECT_EQ(comm.Device(), "gps");
  EXPECT_EQ(device.OnTheLine(), ParseSettings("600,n,8,1"));
}

class SerialRulesSetUpFailure : public SerialRules,
                                public testing::WithParamInterface<std::size_t> {};

TEST_P(SerialRulesSetUpFailure, EndsAtTheFailingStep) {
  const std::string& failing = kSetUpSteps[GetParam()];
  std::vector<std::string> seen;
  comm.SetAccessObserver([&](const std::string& access) {
    seen.push_back(access);
    if (access == failing) throw EOleException("Injected failure");
  });
  EXPECT_EQ(FailureOf([&] { SetUpPort(comm); }), "Injected failure");
  EXPECT_EQ(seen, std::vector<std::string>(
                      kSetUpSteps.begin(),
                      kSetUpSteps.begin() + static_cast<std::ptrdiff_t>(GetParam() + 1)));
}

INSTANTIATE_TEST_SUITE_P(EachStep, SerialRulesSetUpFailure,
                         testing::Range<std::size_t>(0, kSetUpSteps.size()), [](const auto& info) {
                           return RowName(info.param, kSetUpSteps[info.param]);
                         });

TEST_F(SerialRules, APortThatDoesNotOpenStaysClosedAndSaysWhy) {
  device.OpenFailure = "gps is in use by another program";
  EXPECT_EQ(FailureOf([&] { SetUpPort(comm); }),
            "Cannot open port 4: gps is in use by another program");
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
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
  comm.SetCommPort(row.Port);
  EXPECT_EQ(FailureOf([&] { comm.SetPortOpen(VARIANT_TRUE); }), row.Message);
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MissingDevice,
    testing::Values(
        TMissingRow{"NamedByTheVariable", 4, "gps", std::nullopt,
                    "Cannot open port 4: <gps>, named by SATWATCHER_COM4, does not exist. Check "
                    "that the receiver is plugged in"},
        TMissingRow{"NamedAndFailing", 4, "gps", "gps could not be opened: Input/output error",
                    "Cannot open port 4: gps could not be opened: Input/output error"},
        TMissingRow{"ThePlatformsOwn", 4, std::nullopt, std::nullopt,
                    "Cannot open port 4: <port4> does not exist. If the receiver is on another "
                    "device, name it in the environment variable SATWATCHER_COM4 (for example "
                    "SATWATCHER_COM4=port7)"},
        TMissingRow{"ThePlatformsOwnFailing", 4, std::nullopt,
                    "port4 could not be opened: Input/output error",
                    "Cannot open port 4: port4 could not be opened: Input/output error. If the "
                    "receiver is on another device, name it in the environment variable "
                    "SATWATCHER_COM4 (for example SATWATCHER_COM4=port7)"},
        TMissingRow{"ThePlatformsOwnForbidden", 4, std::nullopt,
                    "you have no permission to read port4. It belongs to group dialout: add your "
                    "user to it (sudo usermod -aG dialout $USER), then log out and in again",
                    "Cannot open port 4: you have no permission to read port4. It belongs to "
                    "group dialout: add your user to it (sudo usermod -aG dialout $USER), then "
                    "log out and in again. If the receiver is on another device, name it in the "
                    "environment variable SATWATCHER_COM4 (for example SATWATCHER_COM4=port7)"},
        TMissingRow{"AnEmptyVariableNamesNone", 4, "", std::nullopt,
                    "Cannot open port 4: <port4> does not exist. If the receiver is on another "
                    "device, name it in the environment variable SATWATCHER_COM4 (for example "
                    "SATWATCHER_COM4=port7)"},
        TMissingRow{"AnotherPortsVariable", 255, std::nullopt, std::nullopt,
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

TEST_F(SerialRulesOpen, InputLenLimitsEachRead) {
  comm.SetInputLen(4);
  device.Line = "0123456789";
  EXPECT_EQ(comm.ReceivedData(), "0123");
  EXPECT_EQ(comm.InBufferCount(), 6);
  EXPECT_EQ(comm.ReceivedData(), "4567");
  EXPECT_EQ(comm.ReceivedData(), "89");
  EXPECT_EQ(comm.ReceivedData(), "");
}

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
  comm.SetInputLen(2);
  comm.SetRThreshold(3);
  EXPECT_EQ(FailureOf([&] { GetParam().Set(comm); }), GetParam().Message);
  EXPECT_EQ(comm.CommPort(), 1);
  EXPECT_EQ(comm.InBufferSize(), 1024);
  EXPECT_EQ(comm.InputLen(), 2);
  EXPECT_EQ(comm.RThreshold(), 3);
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
        TRefusalRow{"InputLenNegative", [](TSerialControl& c) { c.SetInputLen(-1); },
                    "Invalid property value -1: InputLen must be 0 (everything) or more"},
        TRefusalRow{"RThresholdNegative", [](TSerialControl& c) { c.SetRThreshold(-1); },
                    "Invalid property value -1: RThreshold must be 0 or more"},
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

// Settings given to the control: kept in their normal form, or refused with
// words that say what is wrong, changing nothing.
struct TSettingsRow {
  const char* Given;
  const char* Stored;  // nullptr: refused
  const char* Complaint = "";
};

class SettingsGiven : public testing::TestWithParam<TSettingsRow> {};

TEST_P(SettingsGiven, AreCheckedWhenGiven) {
  TSerialControl comm(std::make_unique<TFakeSerialDevice>());
  comm.SetSettings("1200,n,8,1");
  const TSettingsRow& row = GetParam();
  if (row.Stored != nullptr) {
    comm.SetSettings(row.Given);
    EXPECT_EQ(comm.Settings(), row.Stored);
    return;
  }
  const std::string failure = FailureOf([&] { comm.SetSettings(row.Given); });
  EXPECT_NE(failure.find(row.Complaint), std::string::npos) << failure;
  EXPECT_NE(failure.back(), '.');
  EXPECT_EQ(comm.Settings(), "1200,n,8,1") << "a refused value changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsGiven,
    testing::Values(TSettingsRow{"600,n,8,1", "600,n,8,1"},
                    TSettingsRow{"9600,E,7,2", "9600,e,7,2"},
                    TSettingsRow{" 4800 , o , 5 , 1 ", "4800,o,5,1"},
                    TSettingsRow{"115200,m,6,1", "115200,m,6,1"},
                    TSettingsRow{"300,s,8,2", "300,s,8,2"}, TSettingsRow{"110,n,8,1", "110,n,8,1"},
                    TSettingsRow{"", nullptr, "as in \"600,n,8,1\""},
                    TSettingsRow{"600,n,8", nullptr, "as in \"600,n,8,1\""},
                    TSettingsRow{"600,n,8,1,1", nullptr, "as in \"600,n,8,1\""},
                    TSettingsRow{"601,n,8,1", nullptr, "Invalid baud rate \"601\""},
                    TSettingsRow{"-600,n,8,1", nullptr, "Invalid baud rate"},
                    TSettingsRow{"fast,n,8,1", nullptr, "Invalid baud rate"},
                    TSettingsRow{"600,x,8,1", nullptr, "Invalid parity \"x\""},
                    TSettingsRow{"600,none,8,1", nullptr, "Invalid parity"},
                    TSettingsRow{"600,n,4,1", nullptr, "Invalid data bits \"4\""},
                    TSettingsRow{"600,n,9,1", nullptr, "Invalid data bits"},
                    TSettingsRow{"600,n,8,0", nullptr, "Invalid stop bits \"0\""},
                    TSettingsRow{"600,n,8,3", nullptr, "use 1, 1.5 or 2"},
                    TSettingsRow{"600,n,8,1.5", nullptr, "1.5 stop bits go only with 5 data bits"}),
    [](const auto& info) { return RowName(info.index, info.param.Given); });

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

TEST_F(SerialRules, SettingsTheSystemCannotFrameAreRefusedWhenGiven) {
  device.Unframed = "serial ports on this system frame 5 data bits with 1 or 1.5 stop bits only";
  EXPECT_EQ(FailureOf([&] { comm.SetSettings("600,n,5,2"); }),
            "Invalid Settings \"600,n,5,2\": serial ports on this system frame 5 data bits with 1 "
            "or 1.5 stop bits only");
  EXPECT_EQ(comm.Settings(), "9600,n,8,1");
  EXPECT_EQ(FailureOf([&] { comm.SetSettings("600,n,8"); }).rfind("Invalid Settings", 0), 0u)
      << "text that is not valid is refused before the system is asked";
}

TEST_F(SerialRules, SettingsGivenWhileClosedAreThoseTheDeviceOpensAt) {
  comm.SetSettings("4800,o,8,1");
  comm.SetCommPort(4);
  comm.SetPortOpen(VARIANT_TRUE);
  EXPECT_EQ(device.Calls(), (TCalls{"Open gps at 4800,o,8,1"}));
  EXPECT_EQ(device.OnTheLine(), ParseSettings("4800,o,8,1"));
}

// --- A receiver that goes away -------------------------------------------------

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

TEST_F(SerialRulesOpen, ALossIsReportedOnceAfterWhatCameThenTheReceiverIsOpenedAgain) {
  device.Line = "$GPGGA,1\r\n";
  device.MissOnReopen(true);
  device.GoAway("the device hung up");
  EXPECT_EQ(ReadReceivedText(comm), "$GPGGA,1\r\n") << "what came before the loss comes first";

  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }),
            "Lost the receiver on port 4 (<gps>): the device hung up. It is opened again by "
            "itself when it comes back");
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE) << "the port stays open for the program";

  for (int tick = 0; tick < 2; ++tick) {
    EXPECT_EQ(SettledFailure(comm),
              "The receiver on port 4 is still away: <gps>, named by SATWATCHER_COM4, does not "
              "exist. Check that the receiver is plugged in");
  }
  // Settings given meanwhile wait for the receiver.
  comm.SetSettings("1200,n,8,1");
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);

  // It comes back: an attempt soon opens it, at the settings given, and the
  // next read reads it.
  device.MissOnReopen(false);
  std::string read = "not read";
  for (int i = 0; i < 60000 && !SettledFailure(comm, &read).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(read, "");
  const TCalls calls = device.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(TCalls(calls.end() - 2, calls.end()), (TCalls{"Discard", "Read"}))
      << "emptied, as after the set-up";
  EXPECT_EQ(device.OnTheLine(), ParseSettings("1200,n,8,1")) << "opened at the settings given";
  device.Line = "$GPRMC\r\n";
  EXPECT_EQ(comm.ReceivedData(), "$GPRMC\r\n");
  EXPECT_FALSE(comm.Reopening());
}

TEST_F(SerialRulesOpen, ALossTheDeviceWillNotRecoverSaysWhatToDoInstead) {
  device.NotReopenedText =
      "gps was a pseudo-terminal, and its other end closed. Name the receiver's new device";
  device.FailReopens("gps was a pseudo-terminal, and its other end closed");
  device.GoAway("the device hung up");
  EXPECT_EQ(Shown([&] { comm.ReceivedData(); }),
            "Lost the receiver on port 4 (<gps>): the device hung up. gps was a pseudo-terminal, "
            "and its other end closed. Name the receiver's new device");
  EXPECT_EQ(SettledFailure(comm),
            "The receiver on port 4 is still away: gps was a pseudo-terminal, and its other end "
            "closed");
}

TEST_F(SerialRulesOpen, ClosingWhileTheReceiverIsAwayEndsTheLoss) {
  device.FailReopens("not yet");
  device.GoAway("the device failed: The device is not ready");
  EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }).rfind("Lost the receiver on port 4", 0), 0u);
  comm.SetPortOpen(VARIANT_FALSE);
  EXPECT_FALSE(comm.Reopening());
  device.FailReopens(std::nullopt);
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
  Settle(comm);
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
  const std::string told = Shown([&] { comm.ReceivedData(); });
  EXPECT_EQ(told,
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
  EXPECT_TRUE(comm.Reopening());
  for (int i = 0; i < 60000 && device.Reopens() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }),
              "The receiver on port 4 is still away: <gps> is still being opened");
  }
  EXPECT_EQ(device.Reopens(), 1) << "one attempt at a time";
  // The control answers meanwhile; settings given now go on the line once
  // the attempt has opened it at the old ones.
  comm.SetSettings("4800,n,8,1");
  device.ReleaseReopens();
  Settle(comm);
  device.ForgetCalls();
  device.Arriving = "$GPRMC,back\r\n";
  EXPECT_EQ(comm.ReceivedData(), "$GPRMC,back\r\n");
  EXPECT_EQ(device.Calls(), (TCalls{"Discard", "Apply 4800,n,8,1 after 600,n,8,1", "Read"}));
  EXPECT_EQ(comm.Settings(), "4800,n,8,1");
}

// The program ends while an attempt to open the receiver again is under
// way: it does not wait for it, and what the attempt opens is closed.
TEST(SerialRulesLifetime, AControlGoingWhileAReopenHangsWaitsNotAndClosesWhatItOpens) {
  TScopedVariable com4("SATWATCHER_COM4", "gps");
  const auto calls = std::make_shared<TCalls>();
  auto device = std::make_unique<TFakeSerialDevice>(calls);
  TFakeSerialDevice& held = *device;
  const std::shared_ptr<std::atomic<bool>> destroyed = held.Destroyed;
  auto comm = std::make_unique<TSerialControl>(std::move(device));
  SetUpPort(*comm);
  held.HoldReopens();
  held.GoAway("the device hung up");
  EXPECT_NE(FailureOf([&] { comm->ReceivedData(); }), "");
  for (int i = 0; i < 60000 && held.Reopens() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  comm.reset();  // returns at once: the attempt still waits
  EXPECT_FALSE(*destroyed) << "the attempt keeps its device";
  held.ReleaseReopens();
  for (int i = 0; i < 60000 && !*destroyed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(*destroyed);
  ASSERT_GE(calls->size(), 2u);
  EXPECT_EQ(calls->end()[-2], "Reopen at 600,n,8,1");
  EXPECT_EQ(calls->back(), "Close");
}

}  // namespace
