// The command line both programs take: what each option asks for, and a
// one-line reason, naming the option, for one that is unknown or malformed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "RowName.h"

namespace {

using TArguments = std::vector<std::string>;

// A toolkit's options: one flag, one that takes the next argument, one that
// takes its value after "=".
const TPlatformOptions kPlatform{{"-iconic"}, {"-platform", "-style="}};

// The table fills this struct by position, so the order of the fields is part of the table. Moving
// a field means rewriting the rows, and two fields of kindred type could be swapped without a
// compile error.
struct TTakenRow {
  // The words as typed after the program's name: the first entry is already read as an argument,
  // which is why a lone "receiver" is refused as unexpected in the table further down.
  TArguments Arguments;
  bool AnyReceiver;
  // 0 is expected both when no speed is given and for "auto", so this field cannot tell the two
  // apart.
  std::int32_t Speed;
  std::string Port;
  // Last and with a default, so that rows which do not ask for help can leave it out.
  bool Help = false;
};

// Adds nothing to the base; it ties the row type to the suite, so that each row runs as a test of
// its own and one failing row does not hide the others.
class TakenCommandLine : public testing::TestWithParam<TTakenRow> {};

TEST_P(TakenCommandLine, AsksForWhatItSays) {
  const TTakenRow& row = GetParam();
  // Some rows hang on kPlatform. In "--platform --speed --speed 9600" the toolkit's option matches
  // with two dashes as well and takes the first "--speed" as its value; the second one is then the
  // real option, and 9600 is the speed.
  const TCommandLine line = ParseCommandLine(row.Arguments, kPlatform);
  // An empty Error is what marks a line as taken. It holds for "--bogus -h" too, where the request
  // for help outweighs the unknown option. The check does not stop the test, so a refused line
  // also shows which fields differ.
  EXPECT_EQ(line.Error, "");
  EXPECT_EQ(line.Options.AnyReceiver, row.AnyReceiver);
  EXPECT_EQ(line.Options.Speed, row.Speed);
  EXPECT_EQ(line.Options.Port, row.Port);
  EXPECT_EQ(line.Help, row.Help);
}

// Rows are named from their index, so one put in the middle shifts the index of those after it.
// Repeats count as equal by value and not by spelling: "--speed 4800" and "--speed=4800" agree.
// The joined form takes whatever follows "=", so "--port=--any-receiver" names a device, while the
// same two words apart are refused in the next table.
INSTANTIATE_TEST_SUITE_P(
    Table, TakenCommandLine,
    testing::Values(TTakenRow{{}, false, 0, ""}, TTakenRow{{"--any-receiver"}, true, 0, ""},
                    TTakenRow{{"--any-receiver", "--speed", "auto"}, true, 0, ""},
                    TTakenRow{{"--speed=9600", "--any-receiver"}, true, 9600, ""},
                    TTakenRow{{"--speed", "4800"}, false, 4800, ""},
                    // Given again with the same value.
                    TTakenRow{{"--speed", "4800", "--speed=4800"}, false, 4800, ""},
                    TTakenRow{{"--any-receiver", "--speed=auto", "--speed", "auto"}, true, 0, ""},
                    TTakenRow{{"--port", "gps", "--port=gps"}, false, 0, "gps"},
                    TTakenRow{{"--port", "COM12"}, false, 0, "COM12"},
                    TTakenRow{{"--port=/dev/serial/by-id/usb-u-blox"},
                              false,
                              0,
                              "/dev/serial/by-id/usb-u-blox"},
                    // A device's name is taken as it is given, even one that looks like
                    // a short option or a home folder.
                    TTakenRow{{"--port", "-gps"}, false, 0, "-gps"},
                    TTakenRow{{"--port=--any-receiver"}, false, 0, "--any-receiver"},
                    TTakenRow{{"--port=~/gps"}, false, 0, "~/gps"},
                    // The toolkit's options, with one dash or two, and their values.
                    TTakenRow{{"-iconic", "--any-receiver"}, true, 0, ""},
                    TTakenRow{{"-platform", "offscreen", "--any-receiver"}, true, 0, ""},
                    TTakenRow{{"--platform", "--speed", "--speed", "9600"}, false, 9600, ""},
                    TTakenRow{{"-style=fusion", "--port", "gps", "--iconic"}, false, 0, "gps"},
                    TTakenRow{{"--help"}, false, 0, "", true},
                    // Asked for, help wins over what else the line holds.
                    TTakenRow{{"--bogus", "-h"}, false, 0, "", true}),
    [](const auto& info) { return RowName(info.index, ""); });

struct TRefusedRow {
  TArguments Arguments;
  // The whole message, compared letter for letter: a change of wording in the parser has to be
  // made here as well.
  std::string Error;
};

// Instantiated twice, as Table and as Sources; the two prefixes must differ, since they keep the
// test names apart.
class RefusedCommandLine : public testing::TestWithParam<TRefusedRow> {};

TEST_P(RefusedCommandLine, IsNamedOnOneLine) {
  const TCommandLine line = ParseCommandLine(GetParam().Arguments, kPlatform);
  EXPECT_EQ(line.Error, GetParam().Error);
  // Follows from the line above as long as the expected text has no line break. It guards the
  // table too: a row that expected a message of two lines would fail here.
  EXPECT_EQ(line.Error.find('\n'), std::string::npos);
}

// Must go on starting with "give " and its five characters: one row takes substr(5) to get "one of
// 600, 1200, ..." for the message about a missing speed.
const std::string kSpeeds =
    "give one of 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, or auto with "
    "--any-receiver";

// Where a line has two faults, the row fixes which one is told. "--port --speed 1234" reports the
// missing device and not the bad speed, because a word with two dashes is not taken as a value.
// "-style=" needs its value attached, so neither an empty one nor "-style fusion" is known. In
// "96OO" the last two characters are letters. A repeat is quoted as typed, so "auto" appears as
// auto and not as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommandLine,
    testing::Values(
        TRefusedRow{{"--bogus"}, "unknown option --bogus"},
        TRefusedRow{{"-x"}, "unknown option -x"},
        TRefusedRow{{"--any-receivers"}, "unknown option --any-receivers"},
        TRefusedRow{{"receiver"}, "unexpected argument receiver"},
        TRefusedRow{{"--speed", "1234"}, "--speed 1234 is no speed: " + kSpeeds},
        TRefusedRow{{"--speed=96OO"}, "--speed 96OO is no speed: " + kSpeeds},
        TRefusedRow{{"--speed", "230400"}, "--speed 230400 is no speed: " + kSpeeds},
        TRefusedRow{{"--speed"},
                    "option --speed needs a speed: one of 600, 1200, 2400, 4800, 9600, 19200, "
                    "38400, 57600, 115200, or auto with --any-receiver"},
        TRefusedRow{{"--speed", "auto"}, "--speed auto goes with --any-receiver"},
        TRefusedRow{{"--port"}, "option --port needs the receiver's device"},
        TRefusedRow{{"--port="}, "option --port needs the receiver's device"},
        TRefusedRow{{"--any-receiver=yes"}, "option --any-receiver takes no value"},
        TRefusedRow{{"-iconic=1"}, "unknown option -iconic=1"},
        TRefusedRow{{"-style="}, "unknown option -style="},
        TRefusedRow{{"-style", "fusion"}, "unknown option -style"},
        TRefusedRow{{"--any-receiver", "-platform"}, "option -platform needs a value"},
        // An option where a value should be: the value is missing, and the
        // option is still taken as one.
        TRefusedRow{{"--port", "--any-receiver"}, "option --port needs the receiver's device"},
        TRefusedRow{{"--port", "--speed", "1234"}, "option --port needs the receiver's device"},
        TRefusedRow{{"--speed", "--any-receiver", "--port=gps"},
                    "option --speed needs a speed: one of 600, 1200, 2400, 4800, "
                    "9600, 19200, 38400, 57600, 115200, or auto with --any-receiver"},
        TRefusedRow{{"--speed", "--bogus"}, "option --speed needs a speed: " + kSpeeds.substr(5)},
        // Given twice, with another value: neither is taken over the other.
        TRefusedRow{{"--speed", "4800", "--speed", "115200"},
                    "option --speed is given twice: 4800, then 115200"},
        TRefusedRow{{"--any-receiver", "--speed=auto", "--speed", "9600"},
                    "option --speed is given twice: auto, then 9600"},
        TRefusedRow{{"--port", "/dev/ttyUSB0", "--any-receiver", "--port=gps"},
                    "option --port is given twice: /dev/ttyUSB0, then gps"}),
    [](const auto& info) { return RowName(info.index, ""); });

// The sources named in place of the serial port, and what each brings
// with it: a network source reads any receiver, a replay plays at 9600
// unless a speed is given.
struct TSourceRow {
  TArguments Arguments;
  // Serial is what a line without a source option gives, also when it asks for a record.
  TSourceChoice::TKind Kind;
  // Host without brackets, and port. It stays empty for Serial and Replay; for Udp the host alone
  // may be empty, when just a port is given.
  TNetworkAddress Address;
  std::string File;
  // Expected true for the three network kinds even where the line does not say "--any-receiver"; a
  // replay has it only when asked.
  bool AnyReceiver;
  // 0 for the serial and network rows, which give no speed; a replay has 9600 or the speed given.
  std::int32_t Speed;
  // Independent of the source: the rows ask for it with the serial port and with Tcp. The default
  // lets the others leave it out.
  std::string Record = {};
};

class SourceCommandLine : public testing::TestWithParam<TSourceRow> {};

TEST_P(SourceCommandLine, ChoosesIt) {
  const TSourceRow& row = GetParam();
  const TCommandLine line = ParseCommandLine(row.Arguments, kPlatform);
  // Stops here, unlike the check in TakenCommandLine: the source of a refused line is not worth
  // comparing.
  ASSERT_EQ(line.Error, "");
  EXPECT_EQ(line.Options.Source.Kind, row.Kind);
  EXPECT_EQ(line.Options.Source.Address, row.Address);
  // Both sides come from Text(), so this shows that the parsed address and the expected one are
  // written alike, not what that spelling is.
  EXPECT_EQ(line.Options.Source.Address.Text(), row.Address.Text());
  EXPECT_EQ(line.Options.Source.File, row.File);
  EXPECT_EQ(line.Options.AnyReceiver, row.AnyReceiver);
  EXPECT_EQ(line.Options.Speed, row.Speed);
  EXPECT_EQ(line.Options.Record, row.Record);
}

using TKind = TSourceChoice::TKind;

// A lone word means different things by option: "--gpsd pi.local" is a host and gets port 2947,
// while "--udp 10110" is a port and leaves the host empty. Brackets are stripped and a zone is
// kept, so "[fe80::1%eth0]" becomes fe80::1%eth0. Ports 1 and 65535 are the ends of the range; 0
// and 65536 are refused in the Sources table.
INSTANTIATE_TEST_SUITE_P(
    Table, SourceCommandLine,
    testing::Values(
        TSourceRow{{}, TKind::Serial, {}, "", false, 0},
        TSourceRow{{"--gpsd"}, TKind::Gpsd, {"localhost", 2947}, "", true, 0},
        // A toolkit's option after it is not gpsd's host.
        TSourceRow{{"--gpsd", "-iconic"}, TKind::Gpsd, {"localhost", 2947}, "", true, 0},
        TSourceRow{{"--gpsd", "pi.local"}, TKind::Gpsd, {"pi.local", 2947}, "", true, 0},
        TSourceRow{{"--gpsd=10.0.0.2:3000"}, TKind::Gpsd, {"10.0.0.2", 3000}, "", true, 0},
        TSourceRow{{"--gpsd", "[::1]:2948"}, TKind::Gpsd, {"::1", 2948}, "", true, 0},
        TSourceRow{{"--gpsd", "[fe80::1%eth0]"}, TKind::Gpsd, {"fe80::1%eth0", 2947}, "", true, 0},
        TSourceRow{{"--tcp", "192.168.1.20:5017"}, TKind::Tcp, {"192.168.1.20", 5017}, "", true, 0},
        TSourceRow{
            {"--any-receiver", "--tcp=[::1]:65535"}, TKind::Tcp, {"::1", 65535}, "", true, 0},
        TSourceRow{{"--udp", "10110"}, TKind::Udp, {"", 10110}, "", true, 0},
        TSourceRow{{"--udp", "127.0.0.1:10110"}, TKind::Udp, {"127.0.0.1", 10110}, "", true, 0},
        TSourceRow{{"--udp=[::]:1"}, TKind::Udp, {"::", 1}, "", true, 0},
        TSourceRow{{"--replay", "drive.nmea"}, TKind::Replay, {}, "drive.nmea", false, 9600},
        TSourceRow{
            {"--replay", "a.nmea", "--speed", "4800"}, TKind::Replay, {}, "a.nmea", false, 4800},
        TSourceRow{{"--any-receiver", "--replay=a.nmea", "--replay", "a.nmea"},
                   TKind::Replay,
                   {},
                   "a.nmea",
                   true,
                   9600},
        TSourceRow{{"--record", "out.nmea"}, TKind::Serial, {}, "", false, 0, "out.nmea"},
        TSourceRow{{"--tcp", "gps:5017", "--record=out.nmea"},
                   TKind::Tcp,
                   {"gps", 5017},
                   "",
                   true,
                   0,
                   "out.nmea"}),
    [](const auto& info) { return RowName(info.index, ""); });

// Follows the option, its value and a space, as in "--tcp gps:0 names no port: ...", so it starts
// without a space of its own.
const std::string kPortRange = "names no port: a port is a number from 1 to 65535";
// Starts with the comma because it is joined straight onto the form asked for, such as "give
// HOST:PORT".
const std::string kBrackets = ", an IPv6 address in brackets";

// Two conflicting sources are named in the order given, but a speed or port that does not fit is
// refused even when it comes before the source. "99999" is a number out of range, whereas "-5" is
// no address at all. "::1:5017" is refused because without brackets the last colon could belong to
// the address. "--speed auto" fails for a replay even with "--any-receiver", since playing needs a
// definite speed.
INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedCommandLine,
    testing::Values(
        TRefusedRow{{"--gpsd", "--tcp", "gps:1"},
                    "options --gpsd and --tcp both name a source: give one"},
        TRefusedRow{{"--replay", "a.nmea", "--udp", "10110"},
                    "options --replay and --udp both name a source: give one"},
        TRefusedRow{{"--tcp", "a:1", "--tcp", "b:1"}, "option --tcp is given twice: a:1, then b:1"},
        TRefusedRow{{"--gpsd", "--speed", "9600"},
                    "--speed has no meaning for --gpsd, which brings whole sentences, not a line"},
        TRefusedRow{{"--speed=auto", "--any-receiver", "--udp", "10110"},
                    "--speed has no meaning for --udp, which brings whole sentences, not a line"},
        TRefusedRow{{"--tcp", "gps:5017", "--port", "ttyUSB0"},
                    "--port names a serial port, which --tcp replaces"},
        TRefusedRow{{"--replay", "a.nmea", "--port", "ttyUSB0"},
                    "--port names a serial port, which --replay replaces"},
        TRefusedRow{{"--any-receiver", "--replay", "a.nmea", "--speed", "auto"},
                    "--speed auto has no meaning for --replay: give a speed to play at"},
        TRefusedRow{{"--tcp", "gps:0"}, "--tcp gps:0 " + kPortRange},
        TRefusedRow{{"--tcp", "gps:65536"}, "--tcp gps:65536 " + kPortRange},
        TRefusedRow{{"--gpsd", "gps:29x7"}, "--gpsd gps:29x7 " + kPortRange},
        TRefusedRow{{"--udp", "-5"}, "--udp -5 is no address: give [ADDRESS:]PORT" + kBrackets},
        TRefusedRow{{"--udp", "99999"}, "--udp 99999 " + kPortRange},
        TRefusedRow{{"--tcp", "gps"}, "--tcp gps is no address: give HOST:PORT" + kBrackets},
        TRefusedRow{{"--tcp", ":5017"}, "--tcp :5017 is no address: give HOST:PORT" + kBrackets},
        TRefusedRow{{"--tcp", "::1:5017"},
                    "--tcp ::1:5017 is no address: give HOST:PORT" + kBrackets},
        TRefusedRow{{"--tcp", "[::1:5017"},
                    "--tcp [::1:5017 is no address: give HOST:PORT" + kBrackets},
        TRefusedRow{{"--tcp", "[::1]5017"},
                    "--tcp [::1]5017 is no address: give HOST:PORT" + kBrackets},
        TRefusedRow{{"--gpsd", "a b"}, "--gpsd a b is no address: give HOST[:PORT]" + kBrackets},
        TRefusedRow{{"--udp", "gps"}, "--udp gps is no address: give [ADDRESS:]PORT" + kBrackets},
        TRefusedRow{{"--tcp"}, "option --tcp needs HOST:PORT"},
        TRefusedRow{{"--replay"}, "option --replay needs a file"},
        TRefusedRow{{"--replay="}, "option --replay needs a file"},
        TRefusedRow{{"--record"}, "option --record needs a file"},
        TRefusedRow{{"--record", "a", "--record", "b"},
                    "option --record is given twice: a, then b"}),
    [](const auto& info) { return RowName(info.index, ""); });

}  // namespace
