#pragma once

// A host and port as the command line names them: "HOST:PORT", "[v6]:PORT"
// with an IPv6 address in brackets, and the parts a source may leave out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct TNetworkAddress {
  // A name or an address, without brackets; empty for every address of
  // this machine (a UDP port listened to on all of them).
  std::string Host;
  std::uint16_t Port = 0;

  // As the user writes it: "localhost:2947", "[::1]:2947", "10110" for a
  // port on all addresses.
  [[nodiscard]] std::string Text() const;
  bool operator==(const TNetworkAddress&) const = default;
};

// What of an address may be left out, and what it is then.
struct TAddressRule {
  // A host is needed; else the address may be a port alone.
  bool HostNeeded = true;
  // The port taken when none is named; nothing when one must be.
  std::optional<std::uint16_t> DefaultPort;
};

// `text` read by `rule`; why it does not read (words that follow the
// address the user gave, such as "is no address: give HOST:PORT") else.
std::variant<TNetworkAddress, std::string> ParseNetworkAddress(std::string_view text,
                                                               const TAddressRule& rule);
