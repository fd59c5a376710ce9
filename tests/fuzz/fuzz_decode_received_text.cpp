// Any bytes a serial read can return, through DecodeReceivedText: it must not
// throw, and the update must keep the decoder's rules (UpdateProperties.h).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ReceivedTextDecoder.h"
#include "UpdateProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // As the serial read hands it over: cut at the first NUL, never empty.
  text = text.substr(0, text.find('\0'));
  if (text.empty()) return 0;

  TDisplayUpdate update;
  try {
    update = DecodeReceivedText(text);
  } catch (...) {
    std::fprintf(stderr, "DecodeReceivedText threw\n");
    std::abort();
  }
  const std::string broken = update_properties::Violation(text, update);
  if (!broken.empty()) {
    std::fprintf(stderr, "rule broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
