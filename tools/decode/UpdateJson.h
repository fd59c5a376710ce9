#pragma once

#include <string>
#include <string_view>

#include "DisplayUpdate.h"

// Appends `bytes` as the inside of a JSON string, one code point per byte:
// printable ASCII as it is (with \" and \\), every other byte as \u00XX. Any
// byte string survives the trip, whatever encoding it was meant to be in.
void AppendJsonBytes(std::string& out, std::string_view bytes);

// Appends UTF-8 text as the inside of a JSON string: only the quote, the
// backslash and control bytes are escaped, so the characters stay readable.
void AppendJsonUtf8(std::string& out, std::string_view utf8);

// One update as a JSON object on one line (no line feed), holding only the
// fields that are present, in the order FixText, FixColor, Satellites,
// Latitude, Longitude, Hemisphere, LocalTime, Remainder, Error, then the
// reading for any receiver's Altitude, Speed, Course, FixMode, Pdop, Hdop,
// Vdop, FirstFix and InView. FixColor is "green" or "red" (any other colour
// as "#rrggbb"). FixText, Hemisphere and FixMode are written as UTF-8; the
// fields that carry received bytes, byte for byte. InView is a list of one
// object per satellite per signal, its texts as sent and Used true or false:
//
//   {"Talker":"GP","Signal":"","Id":"09","Elevation":"51","Azimuth":"276","Snr":"42","Used":true}
std::string UpdateToJson(const TDisplayUpdate& update);
