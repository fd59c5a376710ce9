/*
 * Reads the arguments in one pass into a TCommandLine and writes the help text. Each argument is
 * split at its '=' if it has one, then matched; options that need a value fetch it through
 * takeValue, which may move the loop on by one. Problems do not stop the pass: refuse keeps the
 * first, and the rules that depend on the whole line are applied after the loop.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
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

// A listed speed; 0 for none.
std::int32_t SpeedOf(std::string_view text) {
  // The number must fill the whole text: "9600x" stops short of the end and "+9600" does not
  // parse, so both give 0.
  std::int32_t speed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return IsReceiverSpeed(speed) ? speed : 0;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                              const std::vector<std::string_view>& platformFlags) {
  TCommandLine line;
  // The first thing wrong is the one told.
  const auto refuse = [&](const std::string& why) {
    // Later problems are dropped, so an early error is not overwritten by one that may only follow
    // from it.
    if (line.Error.empty()) line.Error = why;
  };
  bool autoSpeed = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view option = arguments[i];
    // "--speed=9600" as well as "--speed 9600".
    std::optional<std::string_view> value;
    // Only options with two dashes are split, so "-x=1" stays whole and is looked up as it stands.
    if (const std::size_t equals = option.find('=');
        option.starts_with("--") && equals != option.npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    const auto takeValue = [&]() -> std::optional<std::string_view> {
      // A value after '=' counts even when empty: "--port=" is refused below instead of taking the
      // next argument.
      if (value) return value;
      // Moving i consumes the argument, so the loop does not read it again as an option. Whatever
      // follows is taken, even a text that starts with dashes.
      if (i + 1 < arguments.size()) return arguments[++i];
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
        // Whether auto is allowed is settled after the loop, since --any-receiver may come later
        // on the line.
        autoSpeed = true;
        line.Options.Speed = 0;
      } else if (const std::int32_t baud = SpeedOf(*speed); baud != 0) {
        // The last speed wins: "--speed auto --speed 9600" leaves 9600 and no longer needs
        // --any-receiver.
        autoSpeed = false;
        line.Options.Speed = baud;
      } else {
        refuse("--speed " + std::string(*speed) + " is no speed: give " + speeds);
      }
    } else if (option == "--port") {
      const std::optional<std::string_view> port = takeValue();
      if (!port || port->empty()) {
        refuse("option --port needs the receiver's device");
      } else {
        line.Options.Port = *port;
      }
    } else if (value || std::find(platformFlags.begin(), platformFlags.end(), option) ==
                            platformFlags.end()) {
      // The argument is quoted whole, with any "=value" that was split off. A platform flag given
      // a value in that way ends up here too.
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
