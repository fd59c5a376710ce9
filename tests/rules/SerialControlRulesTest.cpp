// The serial control's own rules, over a device kept in memory: the set-up
// and its order, what a read hands over, the buffer's limit, the property
// checks and their words, and a receiver that goes away and comes back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeSerialDevice.h"
#include "ReceiverPort.h"
#include "RowName.h"
#include "ScopedVariable.h"
#include "SerialControl.h"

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
  EXPECT_EQ(device.Calls(), (TCalls{"ForPort 4", "Open gps at 600,n,8,1", "Discard"}));

  comm.SetAccessObserver(nullptr);
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  EXPECT_EQ(comm.CommPort(), 4);
  EXPECT_EQ(comm.InBufferSize(), 1024);
  EXPECT_EQ(comm.Settings(), "600,n,8,1");
  EXPECT_EQ(comm.RThreshold(), 512);
  EXPECT_EQ(comm.InputLen(), 0);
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
  device.OpenFailure = "gps, named by SATWATCHER_COM4, does not exist";
  EXPECT_EQ(FailureOf([&] { SetUpPort(comm); }),
            "Cannot open port 4: gps, named by SATWATCHER_COM4, does not exist");
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
  EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }),
            "Port 4 is not open: ReceivedData needs an open port");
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

TEST_F(SerialRulesOpen, APollsReadEndsAtTheFirstNulAndDropsTheRest) {
  device.Line = std::string("$GPG\0GA,1\r\n", 11);
  EXPECT_EQ(ReadReceivedText(comm), "$GPG");
  EXPECT_EQ(comm.InBufferCount(), 0);
  device.Line = std::string("\xa4\x77\xff\x01\r\n", 6);
  EXPECT_EQ(ReadReceivedText(comm), std::string("\xa4\x77\xff\x01\r\n", 6)) << "bytes as they came";
}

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
  EXPECT_EQ(device.Calls(), (TCalls{"Collect", "Close", "ForPort 4", "Open gps at 600,n,8,1"}));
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
  EXPECT_EQ(device.Calls(), (TCalls{"ForPort 4", "Open gps at 4800,o,8,1"}));
  EXPECT_EQ(device.OnTheLine(), ParseSettings("4800,o,8,1"));
}

// --- A receiver that goes away -------------------------------------------------

TEST_F(SerialRulesOpen, ALossIsReportedOnceAfterWhatCameThenTheReceiverIsOpenedAgain) {
  device.Line = "$GPGGA,1\r\n";
  device.GoAway("the device hung up");
  EXPECT_EQ(ReadReceivedText(comm), "$GPGGA,1\r\n") << "what came before the loss comes first";

  EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }),
            "Lost the receiver on port 4 (<gps>): the device hung up. It is opened again by "
            "itself when it comes back");
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE) << "the port stays open for the program";

  device.ReopenFailure = "gps, named by SATWATCHER_COM4, does not exist";
  for (int tick = 0; tick < 2; ++tick) {
    EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }),
              "The receiver on port 4 is still away: gps, named by SATWATCHER_COM4, does not "
              "exist");
  }
  // Settings given meanwhile wait for the receiver.
  comm.SetSettings("1200,n,8,1");
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);

  device.ReopenFailure.reset();
  device.ForgetCalls();
  EXPECT_EQ(comm.ReceivedData(), "");
  EXPECT_EQ(device.Calls(), (TCalls{"Close", "Reopen at 1200,n,8,1"}));
  device.Line = "$GPRMC\r\n";
  EXPECT_EQ(comm.ReceivedData(), "$GPRMC\r\n");
}

TEST_F(SerialRulesOpen, ALossTheDeviceWillNotRecoverSaysWhatToDoInstead) {
  device.NotReopenedText =
      "gps was a pseudo-terminal, and its other end closed. Name the receiver's new device";
  device.GoAway("the device hung up");
  EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }),
            "Lost the receiver on port 4 (<gps>): the device hung up. gps was a pseudo-terminal, "
            "and its other end closed. Name the receiver's new device");
}

TEST_F(SerialRulesOpen, ClosingWhileTheReceiverIsAwayEndsTheLoss) {
  device.GoAway("the device failed: The device is not ready");
  EXPECT_EQ(FailureOf([&] { comm.ReceivedData(); }).rfind("Lost the receiver on port 4", 0), 0u);
  comm.SetPortOpen(VARIANT_FALSE);
  comm.SetPortOpen(VARIANT_TRUE);
  device.Line = "fresh";
  EXPECT_EQ(comm.ReceivedData(), "fresh");
}

}  // namespace
