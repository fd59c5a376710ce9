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

struct TTakenRow {
  TArguments Arguments;
  bool AnyReceiver;
  std::int32_t Speed;
  std::string Port;
  bool Help = false;
};

class TakenCommandLine : public testing::TestWithParam<TTakenRow> {};

TEST_P(TakenCommandLine, AsksForWhatItSays) {
  const TTakenRow& row = GetParam();
  const TCommandLine line = ParseCommandLine(row.Arguments, kPlatform);
  EXPECT_EQ(line.Error, "");
  EXPECT_EQ(line.Options.AnyReceiver, row.AnyReceiver);
  EXPECT_EQ(line.Options.Speed, row.Speed);
  EXPECT_EQ(line.Options.Port, row.Port);
  EXPECT_EQ(line.Help, row.Help);
}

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
  std::string Error;
};

class RefusedCommandLine : public testing::TestWithParam<TRefusedRow> {};

TEST_P(RefusedCommandLine, IsNamedOnOneLine) {
  const TCommandLine line = ParseCommandLine(GetParam().Arguments, kPlatform);
  EXPECT_EQ(line.Error, GetParam().Error);
  EXPECT_EQ(line.Error.find('\n'), std::string::npos);
}

const std::string kSpeeds =
    "give one of 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, or auto with "
    "--any-receiver";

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

}  // namespace
