/*
 * An address is split into host and port by its shape: brackets first, then a colon, then digits
 * alone, then a bare host. The parts stay views into the text until the host has passed its check,
 * and the port is settled last, from the text or from the rule's default. A failure comes back as
 * the string of the variant, worded to follow the address it speaks of.
 */
#include "NetworkAddress.h"

#include <charconv>

namespace {

constexpr std::uint32_t kHighestPort = 65535;

// The port's digits as a port; nothing for anything else, 0 included.
std::optional<std::uint16_t> PortOf(std::string_view digits) {
  // Five digits are enough for 65535 and keep the value at 99999 or less, so "70000" is seen as
  // too high rather than wrapped when narrowed to 16 bits.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (port == 0 || port > kHighestPort) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// Empty text does not count as digits; it goes on to the host check, which refuses it.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A host name or IPv4 address as it stands before the port: letters, digits,
// dots, hyphens and underscores, nothing that could be taken for more.
bool PlainHost(std::string_view host) {
  return !host.empty() && host.find_first_not_of(
                              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                              "0123456789.-_") == std::string_view::npos;
}

// An IPv6 address, with the interface of a link-local one after "%".
bool Ipv6Host(std::string_view host) {
  const std::size_t zone = host.find('%');
  const std::string_view address = host.substr(0, zone);
  return address.find(':') != std::string_view::npos &&
         address.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos &&
         (zone == std::string_view::npos || PlainHost(host.substr(zone + 1)));
}

}  // namespace

std::string TNetworkAddress::Text() const {
  std::string port = std::to_string(Port);
  if (Host.empty()) return port;
  // The brackets keep the host's colons apart from the port's: "::1" and 2947 give "[::1]:2947".
  if (Host.find(':') != std::string::npos) return "[" + Host + "]:" + port;
  return Host + ":" + port;
}

std::variant<TNetworkAddress, std::string> ParseNetworkAddress(std::string_view text,
                                                               const TAddressRule& rule) {
  const std::string form = !rule.HostNeeded   ? "[ADDRESS:]PORT"
                           : rule.DefaultPort ? "HOST[:PORT]"
                                              : "HOST:PORT";
  const std::string malformed = "is no address: give " + form + ", an IPv6 address in brackets";
  const std::string badPort = "names no port: a port is a number from 1 to 65535";
  std::string_view host;
  std::optional<std::string_view> port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return malformed;
    // For "[::1]:2947" close is 4, the host is the 3 characters "::1" and the rest is ":2947".
    host = text.substr(1, close - 1);
    if (!Ipv6Host(host)) return malformed;
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return malformed;
      port = rest.substr(1);
    }
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // More colons: an IPv6 address left without its brackets.
    if (host.find(':') != std::string_view::npos || !PlainHost(host)) return malformed;
  } else if (!rule.HostNeeded && AllDigits(text)) {
    port = text;
  } else {
    // Where a host is needed, digits alone come here too and are taken as a host, not a port.
    host = text;
    if (!PlainHost(host)) return malformed;
  }
  TNetworkAddress address{std::string(host), 0};
  if (rule.HostNeeded && address.Host.empty()) return malformed;
  // A colon with nothing after it still counts as a port given, so "host:" is refused by PortOf
  // and does not fall back to the default.
  if (port) {
    const std::optional<std::uint16_t> number = PortOf(*port);
    if (!number) return badPort;
    address.Port = *number;
  } else if (rule.DefaultPort) {
    address.Port = *rule.DefaultPort;
  } else {
    return malformed;
  }
  return address;
}
