#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "ReceiverSpeeds.h"

namespace {

// A capture plays as a line at this speed brings it, unless --speed names
// another.
constexpr std::int32_t kReplaySpeed = 9600;

// The options that each name a source in place of the serial port.
struct TSourceOption {
  std::string_view Name;
  TSourceChoice::TKind Kind;
  // For a network source, what of its address may be left out; the value
  // is a file for the others.
  std::optional<TAddressRule> Address;
  // The value may be left out (gpsd on this machine).
  bool ValueOptional = false;
};

const std::array<TSourceOption, 4> kSourceOptions{{
    {"--gpsd", TSourceChoice::TKind::Gpsd, TAddressRule{true, kGpsdPort}, true},
    {"--tcp", TSourceChoice::TKind::Tcp, TAddressRule{true, std::nullopt}},
    {"--udp", TSourceChoice::TKind::Udp, TAddressRule{false, std::nullopt}},
    {"--replay", TSourceChoice::TKind::Replay, std::nullopt},
}};

const TSourceOption* SourceOption(std::string_view name) {
  for (const TSourceOption& option : kSourceOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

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
  // The source option given and its value as written, and --record's.
  std::optional<std::pair<std::string, std::string>> sourceGiven;
  std::optional<std::string> recordGiven;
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
    } else if (const TSourceOption* source = SourceOption(option)) {
      std::optional<std::string_view> text = value;
      // gpsd's address may be left out: what follows is then not taken for
      // it when it is an option of the toolkit's, of one dash.
      if (!text && !(source->ValueOptional && i + 1 < arguments.size() &&
                     arguments[i + 1].starts_with("-"))) {
        text = takeValue();
      }
      if (!text && !source->ValueOptional) {
        refuse("option " + std::string(option) + " needs " +
               (source->Address ? (source->Address->HostNeeded ? "HOST:PORT" : "[ADDRESS:]PORT")
                                : "a file"));
        continue;
      }
      const std::string written(text.value_or(""));
      if (sourceGiven && sourceGiven->first != option) {
        refuse("options " + sourceGiven->first + " and " + std::string(option) +
               " both name a source: give one");
        continue;
      }
      if (sourceGiven && sourceGiven->second != written) {
        refuse("option " + std::string(option) + " is given twice: " + sourceGiven->second +
               ", then " + written);
        continue;
      }
      sourceGiven.emplace(std::string(option), written);
      line.Options.Source.Kind = source->Kind;
      if (!source->Address) {
        if (written.empty()) {
          refuse("option " + std::string(option) + " needs a file");
        } else {
          line.Options.Source.File = written;
        }
      } else if (!text) {
        line.Options.Source.Address = {"localhost", kGpsdPort};
      } else {
        auto address = ParseNetworkAddress(written, *source->Address);
        if (const auto* why = std::get_if<std::string>(&address)) {
          refuse(std::string(option) + " " + written + " " + *why);
        } else {
          line.Options.Source.Address = std::get<TNetworkAddress>(address);
        }
      }
    } else if (option == "--record") {
      const std::optional<std::string_view> file = takeValue();
      if (!file || file->empty()) {
        refuse("option --record needs a file");
      } else if (givenOnce(recordGiven, option, *file, line.Options.Record == *file)) {
        line.Options.Record = *file;
      }
    } else {
      refuse((option.starts_with("-") ? "unknown option " : "unexpected argument ") +
             std::string(arguments[i]));
    }
  }
  if (sourceGiven && line.Options.Source.Network()) {
    if (speedGiven) {
      refuse("--speed has no meaning for " + sourceGiven->first +
             ", which brings whole sentences, not a line");
    }
    if (portGiven) refuse("--port names a serial port, which " + sourceGiven->first + " replaces");
    // What the network brings is whole sentences from receivers of today.
    line.Options.AnyReceiver = true;
  }
  if (sourceGiven && line.Options.Source.Kind == TSourceChoice::TKind::Replay) {
    if (portGiven) refuse("--port names a serial port, which --replay replaces");
    if (autoSpeed) refuse("--speed auto has no meaning for --replay: give a speed to play at");
    if (!speedGiven) line.Options.Speed = kReplaySpeed;
  }
  if (autoSpeed && !line.Options.AnyReceiver) refuse("--speed auto goes with --any-receiver");
  // Asked for help, the user gets it whatever else the line holds.
  if (line.Help) line.Error.clear();
  return line;
}

std::string Usage() {
  return "Usage: satwatcher [--any-receiver] [--speed auto|N] [--port NAME]\n"
         "                  [--gpsd [HOST[:PORT]] | --tcp HOST:PORT | --udp [ADDRESS:]PORT\n"
         "                   | --replay FILE] [--record FILE]\n"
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
         std::string(kExampleDevice) +
         ", in place of\n"
         "                  the environment variable SATWATCHER_COM4\n"
         "\n"
         "In place of the serial port, one of (the first three read any receiver):\n"
         "  --gpsd [HOST[:PORT]]   the receiver gpsd holds, as its raw NMEA\n"
         "                         (localhost:2947 unless given)\n"
         "  --tcp HOST:PORT        a TCP server that sends NMEA\n"
         "  --udp [ADDRESS:]PORT   NMEA datagrams sent to PORT (10110 by custom), on\n"
         "                         every address unless one is given\n"
         "  --replay FILE          a capture, played as a line at --speed brings it\n"
         "                         (9600 unless given)\n"
         "An IPv6 address goes in brackets: [::1]:2947.\n"
         "\n"
         "  --record FILE   append every byte received to FILE, as it came\n"
         "  --help          show this text\n";
}

std::string RefusedText(std::string_view error) {
  return std::string(error) + " (see satwatcher --help)";
}
