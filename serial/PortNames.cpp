#include "PortNames.h"

#include <cstdlib>

#include "SerialDevice.h"

std::string PortVariable(std::int16_t port) { return "SATWATCHER_COM" + std::to_string(port); }

std::optional<std::string> NamedDevice(std::int16_t port) {
  // As the bytes the user gave: a name need not be valid text.
  const char* named = std::getenv(PortVariable(port).c_str());
  if (named == nullptr || *named == '\0') return std::nullopt;
  // Copied at once, since a later change to the environment may overwrite what getenv points to.
  return std::string(named);
}

std::string OpenFailureText(const EDeviceFailure& failure, const TPortDevice& device,
                            std::int16_t port, const std::string& exampleName) {
  const bool missing = dynamic_cast<const EDeviceMissing*>(&failure) != nullptr;
  // A device's words may end in a line of advice, which goes last.
  const std::string words = failure.what();
  const std::size_t advice = words.find('\n');
  const std::string why = words.substr(0, advice);
  const std::string last = advice == std::string::npos ? "" : words.substr(advice);
  if (!device.NamedBy.empty()) {
    if (!missing) return why + last;
    return why + ", named by " + device.NamedBy +
           ", does not exist. Check that the receiver is plugged in" + last;
  }
  const std::string variable = PortVariable(port);
  return why + (missing ? " does not exist" : "") +
         ". If the receiver is on another device, name it in the environment variable " + variable +
         " (for example " + variable + "=" + exampleName + ")" + last;
}
