#pragma once

// A receiver on the network as the program names it, and how soon a lost
// one is tried again: the same on every platform, whichever sockets carry it.

#include <chrono>
#include <string>

#include "NetworkAddress.h"
#include "SourceChoice.h"

// For the title: "gpsd localhost:2947", "tcp 192.168.1.20:5017", "udp 10110".
std::string NetworkSourceName(TSourceChoice::TKind kind, const TNetworkAddress& where);

// For the boxes: "gpsd at localhost:2947", "the TCP server at …", "UDP port …".
std::string NetworkSourceLabel(TSourceChoice::TKind kind, const TNetworkAddress& where);

// After `failed` attempts in a row: a few times a second at first, then
// every 2 s, so that a peer that is back is read again soon without the
// program knocking at it all the time.
std::chrono::milliseconds NetworkRetryAfter(int failed);
