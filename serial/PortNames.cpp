#include "PortNames.h"

#include <cstdlib>

std::string PortVariable(std::int16_t port) { return "SATWATCHER_COM" + std::to_string(port); }

std::optional<std::string> NamedDevice(std::int16_t port) {
  // As the bytes the user gave: a name need not be valid text.
  const char* named = std::getenv(PortVariable(port).c_str());
  if (named == nullptr || *named == '\0') return std::nullopt;
  return std::string(named);
}
