// The serial control on a real pseudo-terminal: set-up, line settings, port
// mapping and reads.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Environment.h"
#include "EventPump.h"
#include "LineSettings.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "RowName.h"
#include "TMSComm.h"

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
  TEnvVar env{"SATWATCHER_COM4", pty.Path()};
  TMSComm comm;
};

// --- Set-up ---------------------------------------------------------------

const std::vector<std::string> kSetUpSteps = {
    "CommPort := 4",  "InBufferSize := 1024", "Settings := 600,n,8,1", "PortOpen?",
    "PortOpen := -1", "InBufferCount := 0",   "RThreshold := 512",     "InputLen := 0"};

TEST_F(SerialOpenPort, SetUpOpensTheDeviceAt600Baud8N1) {
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  EXPECT_EQ(comm.CommPort(), 4);
  EXPECT_EQ(comm.InBufferSize(), 1024);
  EXPECT_EQ(comm.Settings(), "600,n,8,1");
  EXPECT_EQ(comm.RThreshold(), 512);
  EXPECT_EQ(comm.InputLen(), 0);
  EXPECT_EQ(comm.InBufferCount(), 0);

  const termios tio = pty.Settings();
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B600));
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B600));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_FALSE(tio.c_cflag & PARENB);
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_cflag & CRTSCTS) << "no hardware flow control";
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF)) << "no software flow control";
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO)) << "bytes pass as they come";
}

TEST(SerialSetUp, RunsTheSevenStepsInOrder) {
  TPty pty;
  TEnvVar env("SATWATCHER_COM4", pty.Path());
  TMSComm comm;
  std::vector<std::string> seen;
  comm.SetAccessObserver([&](const std::string& access) { seen.push_back(access); });
  SetUpPort(comm);
  EXPECT_EQ(seen, kSetUpSteps);
}

// A failure at any step ends the set-up there: no later step runs.
class SerialSetUpFailure : public testing::TestWithParam<std::size_t> {};

TEST_P(SerialSetUpFailure, StopsAtTheFailingStep) {
  const std::string& failing = kSetUpSteps[GetParam()];
  TPty pty;
  TEnvVar env("SATWATCHER_COM4", pty.Path());
  TMSComm comm;
  std::vector<std::string> seen;
  comm.SetAccessObserver([&](const std::string& access) {
    seen.push_back(access);
    if (access == failing) throw EOleException("Injected failure");
  });

  try {
    SetUpPort(comm);
    FAIL() << "set-up went through";
  } catch (const EOleException& e) {
    EXPECT_STREQ(e.what(), "Injected failure");
  }
  const std::vector<std::string> expected(
      kSetUpSteps.begin(), kSetUpSteps.begin() + static_cast<std::ptrdiff_t>(GetParam() + 1));
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(EachStep, SerialSetUpFailure,
                         testing::Range<std::size_t>(0, kSetUpSteps.size()), [](const auto& info) {
                           return RowName(info.param, kSetUpSteps[info.param]);
                         });

TEST(SerialSetUp, DiscardsWhatWaitedOnTheLineBeforeIt) {
  TPty pty;
  TEnvVar env("SATWATCHER_COM4", pty.Path());
  ASSERT_TRUE(pty.Write("stale sentence\r\n"));
  ASSERT_TRUE(PumpUntil([&] { return pty.Queued() > 0; }));

  TMSComm comm;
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

TEST_F(SerialOpenPort, InputLenLimitsEachRead) {
  comm.SetInputLen(4);
  ASSERT_TRUE(pty.Write("0123456789"));
  ASSERT_TRUE(WaitForCount(10));
  EXPECT_EQ(ReadReceivedText(comm), "0123");
  EXPECT_EQ(comm.InBufferCount(), 6);
  EXPECT_EQ(ReadReceivedText(comm), "4567");
  EXPECT_EQ(ReadReceivedText(comm), "89");
  EXPECT_EQ(ReadReceivedText(comm), "");
}

TEST_F(SerialOpenPort, SettingInBufferCountToZeroDiscards) {
  ASSERT_TRUE(pty.Write("old text"));
  ASSERT_TRUE(WaitForCount(8));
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
  ASSERT_TRUE(pty.Write(burst));
  // Everything has been taken off the line (the kernel hands a flood over in
  // steps): what did not fit was dropped.
  ASSERT_TRUE(pty.WaitUntilDrained());
  ASSERT_EQ(comm.InBufferCount(), 1024);

  // All of it, NULs included: the control hands over bytes as they came.
  EXPECT_EQ(comm.ReceivedData(), burst.substr(0, 1024));

  // The buffer takes new text again once read.
  ASSERT_TRUE(pty.Write("after"));
  ASSERT_TRUE(WaitForCount(5));
  EXPECT_EQ(ReadReceivedText(comm), "after");
}

TEST_F(SerialOpenPort, ClosingEmptiesTheBufferAndReadsThenFail) {
  ASSERT_TRUE(pty.Write("abc"));
  ASSERT_TRUE(WaitForCount(3));
  comm.SetPortOpen(VARIANT_FALSE);
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
  EXPECT_THROW(comm.ReceivedData(), EOleException);

  comm.SetPortOpen(VARIANT_TRUE);
  ASSERT_TRUE(pty.Write("xyz"));
  ASSERT_TRUE(WaitForCount(3));
  EXPECT_EQ(ReadReceivedText(comm), "xyz");
}

// --- What a poll's read hands over ----------------------------------------

struct TReadCase {
  const char* name;
  std::string sent;
  std::string read;
};

class SerialPollRead : public SerialOpenPort, public testing::WithParamInterface<TReadCase> {};

TEST_P(SerialPollRead, IsEverythingBufferedUpToTheFirstNul) {
  const TReadCase& c = GetParam();
  ASSERT_TRUE(pty.Write(c.sent));
  ASSERT_TRUE(WaitForCount(int(c.sent.size())));
  EXPECT_EQ(ReadReceivedText(comm), c.read);
  EXPECT_EQ(comm.InBufferCount(), 0) << "what follows a NUL is gone with the read";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SerialPollRead,
    testing::Values(TReadCase{"Nothing", "", ""},
                    TReadCase{"Sentence", "$GPGGA,1\r\n", "$GPGGA,1\r\n"},
                    // Big5 and noise: bytes as they came, none taken as text.
                    TReadCase{"EightBit", "\xa4\x77\xa9\x77\xa6\xec\xff\x80\x01\x7f\r\n",
                              "\xa4\x77\xa9\x77\xa6\xec\xff\x80\x01\x7f\r\n"},
                    TReadCase{"NulInside", std::string("$GPG\0GA,1\r\n", 11), "$GPG"},
                    TReadCase{"NulFirst", std::string("\0abc", 4), ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TCleanCase {
  const char* raw;
  const char* clean;
};

class SerialFailureText : public testing::TestWithParam<TCleanCase> {};

TEST_P(SerialFailureText, LosesTrailingBlanksControlsAndStops) {
  EXPECT_EQ(CleanFailureText(GetParam().raw), GetParam().clean);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SerialFailureText,
    testing::Values(TCleanCase{"No such file or directory.\r\n", "No such file or directory"},
                    TCleanCase{"Ends in a bracket (port 4)", "Ends in a bracket (port 4)"},
                    TCleanCase{"Trailing dots... \t", "Trailing dots"},
                    TCleanCase{"Inner. stops. stay.", "Inner. stops. stay"},
                    TCleanCase{" . \x01\x7f", ""}, TCleanCase{"裝置不存在。", "裝置不存在。"},
                    // Unicode spaces and C1 controls, in UTF-8.
                    TCleanCase{"No-break\u00a0.\u3000", "No-break"},
                    TCleanCase{"C1 controls\u0085\u009f", "C1 controls"},
                    // Bytes that are not such characters in UTF-8 stay: a
                    // lone Latin-1 no-break space or C1 byte, a cut-off
                    // ideographic space, an overlong full stop.
                    TCleanCase{"Latin-1\xa0", "Latin-1\xa0"}, TCleanCase{"Byte\x85", "Byte\x85"},
                    TCleanCase{"Cut\xe3\x80", "Cut\xe3\x80"},
                    TCleanCase{"Overlong\xc0\xae", "Overlong\xc0\xae"}),
    [](const auto& info) { return RowName(info.index, ""); });

// --- Line settings ----------------------------------------------------------

struct TSettingsCase {
  const char* given;
  const char* stored;  // nullptr: refused
  const char* complaint = "";
};

class SerialSettings : public testing::TestWithParam<TSettingsCase> {};

TEST_P(SerialSettings, AreCheckedWhenGiven) {
  TMSComm comm;
  comm.SetSettings("1200,n,8,1");
  const TSettingsCase& c = GetParam();
  if (c.stored) {
    comm.SetSettings(c.given);
    EXPECT_EQ(comm.Settings(), c.stored);
    return;
  }
  try {
    comm.SetSettings(c.given);
    FAIL() << "took " << c.given;
  } catch (const EOleException& e) {
    EXPECT_NE(std::string(e.what()).find(c.complaint), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).back(), '.');
  }
  EXPECT_EQ(comm.Settings(), "1200,n,8,1") << "a refused value changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SerialSettings,
    testing::Values(
        TSettingsCase{"600,n,8,1", "600,n,8,1"}, TSettingsCase{"9600,E,7,2", "9600,e,7,2"},
        TSettingsCase{" 4800 , o , 5 , 1 ", "4800,o,5,1"},
        TSettingsCase{"115200,m,6,1", "115200,m,6,1"}, TSettingsCase{"300,s,8,2", "300,s,8,2"},
        TSettingsCase{"110,n,8,1", "110,n,8,1"}, TSettingsCase{"", nullptr, "as in \"600,n,8,1\""},
        TSettingsCase{"600,n,8", nullptr, "as in \"600,n,8,1\""},
        TSettingsCase{"600,n,8,1,1", nullptr, "as in \"600,n,8,1\""},
        TSettingsCase{"601,n,8,1", nullptr, "Invalid baud rate \"601\""},
        TSettingsCase{"-600,n,8,1", nullptr, "Invalid baud rate"},
        TSettingsCase{"fast,n,8,1", nullptr, "Invalid baud rate"},
        TSettingsCase{"600,x,8,1", nullptr, "Invalid parity \"x\""},
        TSettingsCase{"600,none,8,1", nullptr, "Invalid parity"},
        TSettingsCase{"600,n,4,1", nullptr, "Invalid data bits \"4\""},
        TSettingsCase{"600,n,9,1", nullptr, "Invalid data bits"},
        TSettingsCase{"600,n,8,0", nullptr, "Invalid stop bits \"0\""},
        TSettingsCase{"600,n,8,3", nullptr, "use 1, 1.5 or 2"},
        // POSIX terminals cannot frame 1.5 stop bits.
        TSettingsCase{"600,n,5,1.5", nullptr, "support only 1 or 2 stop bits"},
        TSettingsCase{"600,n,8,1.5", nullptr, "1.5 stop bits go only with 5 data bits"}),
    [](const auto& info) { return RowName(info.index, info.param.given); });

// The text's rule lets 1.5 stop bits through with 5 data bits, for systems
// that frame them; whether this one does is its device's to say.
TEST(SerialSettingsText, TakesOneAndAHalfStopBitsWithFiveDataBits) {
  const TLineSettings s = ParseSettings(" 600 , N , 5 , 1.5 ");
  EXPECT_EQ(s.StopBits, TLineSettings::TStopBits::OneAndHalf);
  EXPECT_EQ(s.DataBits, 5);
  EXPECT_EQ(s.Text, "600,n,5,1.5");
}

TEST_F(SerialOpenPort, NewSettingsApplyToTheOpenPortAtOnce) {
  comm.SetSettings("19200,n,8,2");
  termios tio = pty.Settings();
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B19200));
  EXPECT_TRUE(tio.c_cflag & CSTOPB);

  // A pseudo-terminal has 8 bits and no parity, so it refuses these; the
  // line and the property keep what they had.
  try {
    comm.SetSettings("9600,e,7,1");
    FAIL() << "a pseudo-terminal took parity";
  } catch (const EOleException& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot use the settings 9600,e,7,1 on port 4 (" + pty.Path() +
                                         "): the device does not support them");
  }
  tio = pty.Settings();
  EXPECT_EQ(cfgetispeed(&tio), speed_t(B19200));
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_EQ(comm.Settings(), "19200,n,8,2");

  ASSERT_TRUE(pty.Write("ok"));
  ASSERT_TRUE(WaitForCount(2));
  EXPECT_EQ(ReadReceivedText(comm), "ok");
}

// --- Properties that cannot change while the port is open --------------------

TEST_F(SerialOpenPort, CommPortAndInBufferSizeAreRefusedWhileOpen) {
  for (auto set :
       {+[](TMSComm& c) { c.SetCommPort(3); }, +[](TMSComm& c) { c.SetInBufferSize(2048); }}) {
    try {
      set(comm);
      FAIL() << "changed while open";
    } catch (const EOleException& e) {
      EXPECT_NE(std::string(e.what()).find("Operation not valid while port is open"),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(comm.CommPort(), 4);
  EXPECT_EQ(comm.InBufferSize(), 1024);
  ASSERT_TRUE(pty.Write("still"));
  ASSERT_TRUE(WaitForCount(5));
  EXPECT_EQ(ReadReceivedText(comm), "still");
}

struct TRangeCase {
  const char* name;
  void (*set)(TMSComm&);
};

class SerialPropertyRange : public testing::TestWithParam<TRangeCase> {};

TEST_P(SerialPropertyRange, RefusesValuesOutOfRange) {
  TMSComm comm;
  EXPECT_THROW(GetParam().set(comm), EOleException);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SerialPropertyRange,
    testing::Values(TRangeCase{"CommPort0", [](TMSComm& c) { c.SetCommPort(0); }},
                    TRangeCase{"CommPort256", [](TMSComm& c) { c.SetCommPort(256); }},
                    TRangeCase{"InBufferSize0", [](TMSComm& c) { c.SetInBufferSize(0); }},
                    TRangeCase{"InputLenNegative", [](TMSComm& c) { c.SetInputLen(-1); }},
                    TRangeCase{"RThresholdNegative", [](TMSComm& c) { c.SetRThreshold(-1); }},
                    TRangeCase{"InBufferCountWhileClosed",
                               [](TMSComm& c) { c.SetInBufferCount(0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialOpenPort, InBufferCountTakesOnlyZero) {
  EXPECT_THROW(comm.SetInBufferCount(5), EOleException);
}

// --- Which device a port number stands for ----------------------------------

struct TMappingCase {
  std::int16_t port;
  const char* device;
};

class SerialPortMapping : public testing::TestWithParam<TMappingCase> {};

TEST_P(SerialPortMapping, FollowsThePlatformNaming) {
  TEnvVar env("SATWATCHER_COM" + std::to_string(GetParam().port), std::nullopt);
  TMSComm comm;
  comm.SetCommPort(GetParam().port);
  EXPECT_EQ(comm.Device(), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Ports, SerialPortMapping,
                         testing::Values(TMappingCase{1, "/dev/ttyS0"},
                                         TMappingCase{4, "/dev/ttyS3"},
                                         TMappingCase{12, "/dev/ttyS11"}),
                         [](const auto& info) { return "Port" + std::to_string(info.param.port); });

TEST(SerialPortMappingEnvironment, NamesTheDeviceOfItsPortOnly) {
  TEnvVar com4("SATWATCHER_COM4", "/dev/ttyUSB0");
  TEnvVar com3("SATWATCHER_COM3", std::nullopt);
  TMSComm comm;
  comm.SetCommPort(4);
  EXPECT_EQ(comm.Device(), "/dev/ttyUSB0");
  comm.SetCommPort(3);
  EXPECT_EQ(comm.Device(), "/dev/ttyS2");
  com4.Set("");
  comm.SetCommPort(4);
  EXPECT_EQ(comm.Device(), "/dev/ttyS3") << "an empty name counts as none";
}

TEST(SerialPortMappingEnvironment, OpensTheNamedDeviceForAnyPort) {
  TPty pty;
  TEnvVar env("SATWATCHER_COM7", pty.Path());
  TMSComm comm;
  comm.SetCommPort(7);
  comm.SetPortOpen(VARIANT_TRUE);
  ASSERT_TRUE(pty.Write("port seven"));
  ASSERT_TRUE(PumpUntil([&] { return comm.InBufferCount() >= 10; }));
  EXPECT_EQ(ReadReceivedText(comm), "port seven");
}

}  // namespace
