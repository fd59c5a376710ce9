#pragma once

// A GGA and an RMC sentence as the receiver sends them each second.

#include <string_view>

inline constexpr std::string_view kFixedGga =
    "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
inline constexpr std::string_view kValidRmc =
    "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n";
