#include "CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "ReceiverSpeeds.h"

namespace {

std::string SpeedList() {
  std::string list;
  for (const std::int32_t speed : kReceiverSpeeds) {
    list += (list.empty() ? "" : ", ") + std::to_string(speed);
  }
  return list;
}

// How a platform option takes an argument: not at all (it is none), alone,
// or with the one after it.
enum class TPlatformTake { None, Alone, WithNext };

TPlatformTake PlatformTake(std::string_view argument, const TPlatformOptions& platform) {
  const std::string_view name = argument.starts_with("--") ? argument.substr(1) : argument;
  if (std::find(platform.Flags.begin(), platform.Flags.end(), name) != platform.Flags.end()) {
    return TPlatformTake::Alone;
  }
  for (const std::string_view option : platform.WithValue) {
    if (option.ends_with('=') ? name.starts_with(option) && name.size() > option.size()
                              : name == option) {
      return option.ends_with('=') ? TPlatformTake::Alone : TPlatformTake::WithNext;
    }
  }
  return TPlatformTake::None;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                              const TPlatformOptions& platform) {
  TCommandLine line;
  // The first thing wrong is the one told.
  const auto refuse = [&](const std::string& why) {
    if (line.Error.empty()) line.Error = why;
  };
  // The first value each of --speed and --port was given, as the user
  // wrote it: another value later is refused, the same one is taken again.
  std::optional<std::string> speedGiven;
  std::optional<std::string> portGiven;
  const auto givenOnce = [&](std::optional<std::string>& given, std::string_view option,
                             std::string_view text, bool same) {
    if (given && !same) {
      refuse("option " + std::string(option) + " is given twice: " + *given + ", then " +
             std::string(text));
      return false;
    }
    if (!given) given = text;
    return true;
  };
  bool autoSpeed = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (const TPlatformTake take = PlatformTake(arguments[i], platform);
        take != TPlatformTake::None) {
      if (take == TPlatformTake::WithNext && ++i == arguments.size()) {
        refuse("option " + arguments[i - 1] + " needs a value");
      }
      continue;
    }
    std::string_view option = arguments[i];
    // "--speed=9600" as well as "--speed 9600".
    std::optional<std::string_view> value;
    if (const std::size_t equals = option.find('=');
        option.starts_with("--") && equals != option.npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    // A value apart from its option is the next argument, unless that is
    // another option: "--port --any-receiver" forgot the device.
    const auto takeValue = [&]() -> std::optional<std::string_view> {
      if (value) return value;
      if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) return arguments[++i];
      return std::nullopt;
    };
    const bool flag = option == "--any-receiver" || option == "--help" || option == "-h";
    if (flag && value) {
      refuse("option " + std::string(option) + " takes no value");
    } else if (option == "--any-receiver") {
      line.Options.AnyReceiver = true;
    } else if (option == "--help" || option == "-h") {
      line.Help = true;
    } else if (option == "--speed") {
      const std::optional<std::string_view> speed = takeValue();
      const std::string speeds = "one of " + SpeedList() + ", or auto with --any-receiver";
      if (!speed) {
        refuse("option --speed needs a speed: " + speeds);
      } else if (*speed == "auto") {
        if (givenOnce(speedGiven, option, *speed, autoSpeed)) {
          autoSpeed = true;
          line.Options.Speed = 0;
        }
      } else if (const std::optional<std::int32_t> baud = ReceiverSpeedOf(*speed)) {
        if (givenOnce(speedGiven, option, *speed, !autoSpeed && line.Options.Speed == *baud)) {
          line.Options.Speed = *baud;
        }
      } else {
        refuse("--speed " + std::string(*speed) + " is no speed: give " + speeds);
      }
    } else if (option == "--port") {
      const std::optional<std::string_view> port = takeValue();
      if (!port || port->empty()) {
        refuse("option --port needs the receiver's device");
      } else if (givenOnce(portGiven, option, *port, line.Options.Port == *port)) {
        line.Options.Port = *port;
      }
    } else {
      refuse((option.starts_with("-") ? "unknown option " : "unexpected argument ") +
             std::string(arguments[i]));
    }
  }
  if (autoSpeed && !line.Options.AnyReceiver) refuse("--speed auto goes with --any-receiver");
  // Asked for help, the user gets it whatever else the line holds.
  if (line.Help) line.Error.clear();
  return line;
}

std::string Usage(std::string_view exampleDevice) {
  return "Usage: satwatcher [--any-receiver] [--speed auto|N] [--port NAME]\n"
         "\n"
         "Shows the state of a GPS receiver on a serial port.\n"
         "\n"
         "  --any-receiver  read any receiver of today: whole checksummed GGA and RMC\n"
         "                  sentences from any talker ($GP, $GN, ...), in any order\n"
         "  --speed N       the line's speed: " +
         SpeedList() +
         "\n"
         "                  (600 unless given); with --any-receiver also auto, the\n"
         "                  default: the speed is found from the line\n"
         "  --port NAME     the receiver's device, such as " +
         std::string(exampleDevice) +
         ", in place of\n"
         "                  the environment variable SATWATCHER_COM4\n"
         "  --help          show this text\n";
}
