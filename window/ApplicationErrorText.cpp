/*
 * Puts the report together from texts already at hand, with the offset padded by zeros, so 0x1A2B
 * with 8-byte pointers reads 0000000000001A2B.
 */
#include "ApplicationErrorText.h"

#include <cinttypes>
#include <cstdio>

std::string ApplicationErrorText(std::string_view kind, std::string_view module,
                                 std::uintptr_t offset, std::string_view message) {
  char offsetText[2 * sizeof(void*) + 1];
  std::snprintf(offsetText, sizeof offsetText, "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                offset);
  // The empty test comes first because back() needs a character.
  const bool stop = !message.empty() && message.back() != '.';
  std::string text = "Exception ";
  text.append(kind).append(" in module ").append(module).append(" at ").append(offsetText);
  text.append(".\r\n").append(message).append(stop ? "." : "").append("\r\n");
  return text;
}
