/*
 * Turns an update into one JSON object by passing each field through an ObjectWriter, which places
 * the braces, commas and quotes while an appender function escapes the value. Received bytes go
 * through AppendJsonBytes, which leaves pure ASCII; display texts go through AppendJsonUtf8, which
 * keeps their characters. Satellites are objects of their own, built by a second writer and put
 * into the list as they are.
 */
#include "UpdateJson.h"

#include <optional>

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendEscapedByte(std::string& out, unsigned char byte) {
  out.append("\\u00");
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

void AppendHexByte(std::string& out, std::uint8_t value) {
  out.push_back(kHex[value >> 4]);
  out.push_back(kHex[value & 0x0F]);
}

// Writes `"name":"value"` for a present field, with a comma before every field
// but the first.
class ObjectWriter {
 public:
  using Appender = void (*)(std::string&, std::string_view);

  void FieldIfPresent(const char* name, const std::optional<std::string>& value, Appender append) {
    if (value) Field(name, *value, append);
  }

  // The name is written unescaped, so it must hold nothing that JSON would escape; only the value
  // goes through `append`.
  void Field(const char* name, std::string_view value, Appender append) {
    // The first field opens the object in place of a comma, so no brace is written before a field
    // comes.
    out_.push_back(first_ ? '{' : ',');
    first_ = false;
    out_.push_back('"');
    out_.append(name);
    out_.append("\":\"");
    append(out_, value);
    out_.push_back('"');
  }

  // `"name":` and the value `append` writes as it is, not as a string.
  template <class Append>
  void Raw(const char* name, Append&& append) {
    out_.push_back(first_ ? '{' : ',');
    first_ = false;
    out_.push_back('"');
    out_.append(name);
    out_.append("\":");
    append(out_);
  }

  std::string Finish() {
    // With no field written the brace is still missing; adding it here gives {}.
    if (first_) out_.push_back('{');
    out_.push_back('}');
    // The text is moved out, so a writer serves for one object only.
    return std::move(out_);
  }

 private:
  std::string out_;
  bool first_ = true;
};

// Red 255, Green 128, Blue 0 gives "#ff8000".
std::string ColorName(const TColor& color) {
  if (color == clGreen) return "green";
  if (color == clRed) return "red";
  std::string hex = "#";
  AppendHexByte(hex, color.Red);
  AppendHexByte(hex, color.Green);
  AppendHexByte(hex, color.Blue);
  return hex;
}

// {"Talker":"GP","Signal":"","Id":"09","Elevation":"51","Azimuth":"276","Snr":"42","Used":true}
void AppendSatellite(std::string& out, const TSatellite& satellite) {
  ObjectWriter json;
  // Field rather than FieldIfPresent: an empty text is still written, as "", so each satellite has
  // the same keys.
  json.Field("Talker", satellite.Talker, AppendJsonBytes);
  json.Field("Signal", satellite.Signal, AppendJsonBytes);
  json.Field("Id", satellite.Id, AppendJsonBytes);
  json.Field("Elevation", satellite.Elevation, AppendJsonBytes);
  json.Field("Azimuth", satellite.Azimuth, AppendJsonBytes);
  json.Field("Snr", satellite.Snr, AppendJsonBytes);
  json.Raw("Used", [&](std::string& o) { o.append(satellite.Used ? "true" : "false"); });
  out.append(json.Finish());
}

}  // namespace

void AppendJsonBytes(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative, failing the range tests and
    // indexing outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out.push_back(c);
    } else {
      AppendEscapedByte(out, byte);
    }
  }
}

void AppendJsonUtf8(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendEscapedByte(out, byte);
    } else {
      // Bytes from 0x80 up pass unchanged, which keeps multi-byte characters whole; the result is
      // valid UTF-8 only if the input was.
      out.push_back(c);
    }
  }
}

std::string UpdateToJson(const TDisplayUpdate& u) {
  ObjectWriter json;
  json.FieldIfPresent("FixText", u.FixText, AppendJsonUtf8);
  // The string ColorName returns lives until this call ends, long enough for the view Field takes
  // of it.
  if (u.FixColor) json.Field("FixColor", ColorName(*u.FixColor), AppendJsonBytes);
  json.FieldIfPresent("Satellites", u.Satellites, AppendJsonBytes);
  json.FieldIfPresent("Latitude", u.Latitude, AppendJsonBytes);
  json.FieldIfPresent("Longitude", u.Longitude, AppendJsonBytes);
  json.FieldIfPresent("Hemisphere", u.Hemisphere, AppendJsonUtf8);
  json.FieldIfPresent("LocalTime", u.LocalTime, AppendJsonBytes);
  // TStreamedText cuts the last two characters, the closing quote and brace, and appends later
  // bytes to this value. That works only while no field after this one is present in an update
  // that has a Remainder.
  json.FieldIfPresent("Remainder", u.Remainder, AppendJsonBytes);
  json.FieldIfPresent("Error", u.Error, AppendJsonBytes);
  json.FieldIfPresent("Altitude", u.Altitude, AppendJsonBytes);
  json.FieldIfPresent("Speed", u.Speed, AppendJsonBytes);
  json.FieldIfPresent("Course", u.Course, AppendJsonBytes);
  json.FieldIfPresent("FixMode", u.FixMode, AppendJsonUtf8);
  json.FieldIfPresent("Pdop", u.Pdop, AppendJsonBytes);
  json.FieldIfPresent("Hdop", u.Hdop, AppendJsonBytes);
  json.FieldIfPresent("Vdop", u.Vdop, AppendJsonBytes);
  json.FieldIfPresent("FirstFix", u.FirstFix, AppendJsonBytes);
  // A list that is present but empty is written as [], unlike an absent one, which leaves the key
  // out.
  if (u.InView) {
    json.Raw("InView", [&](std::string& out) {
      out.push_back('[');
      for (std::size_t i = 0; i < u.InView->size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendSatellite(out, (*u.InView)[i]);
      }
      out.push_back(']');
    });
  }
  return json.Finish();
}
