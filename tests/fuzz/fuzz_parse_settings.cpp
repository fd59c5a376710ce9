// ParseSettings on any text. Either it returns settings some serial port can
// take, whose normal form reads back to the same settings, or it throws
// EOleException whose message says what is invalid; nothing else may leave
// it.
//
// The input is taken as it comes, bytes that are not UTF-8 included.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "LineSettings.h"
#include "OleException.h"
#include "ReceiverSpeeds.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
  std::abort();
}

bool IsParity(TLineSettings::TParity parity) {
  switch (parity) {
    case TLineSettings::TParity::None:
    case TLineSettings::TParity::Even:
    case TLineSettings::TParity::Odd:
    case TLineSettings::TParity::Mark:
    case TLineSettings::TParity::Space:
      return true;
  }
  return false;
}

// What a UART frames: 5 to 8 data bits, 1 or 2 stop bits, 1.5 only around
// 5-bit characters.
bool CanFrame(const TLineSettings& s) {
  if (s.DataBits < 5 || s.DataBits > 8) return false;
  switch (s.StopBits) {
    case TLineSettings::TStopBits::One:
    case TLineSettings::TStopBits::Two:
      return true;
    case TLineSettings::TStopBits::OneAndHalf:
      return s.DataBits == 5;
  }
  return false;
}

// The normal form: the four values, plain ASCII, no blanks.
bool IsNormalForm(const TLineSettings& s) {
  std::vector<std::string> fields(1);
  for (char c : s.Text()) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f) {
      return false;
    }
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields.size() == 4 && fields[0] == std::to_string(s.Baud) &&
         fields[2] == std::to_string(s.DataBits);
}

void Check(const std::string& text) {
  TLineSettings s;
  try {
    s = ParseSettings(text);
  } catch (const EOleException& e) {
    // Every refusal names what is invalid. (A NUL in the text ends what()
    // early, so only the start of the message is looked at.)
    if (std::string_view(e.what()).substr(0, 8) != "Invalid ") {
      Fail("refused without saying what is invalid", text);
    }
    return;
  } catch (...) {
    Fail("threw something other than EOleException", text);
  }
  if (!IsReceiverSpeed(s.Baud)) Fail("took an unknown baud rate", text);
  if (!IsParity(s.Parity)) Fail("took an unknown parity", text);
  if (!CanFrame(s)) Fail("took data and stop bits the port cannot frame", text);
  if (!IsNormalForm(s)) Fail("settings text not in normal form", text);
  try {
    if (!(ParseSettings(s.Text()) == s)) Fail("normal form reads back differently", text);
  } catch (...) {
    Fail("normal form refused", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
