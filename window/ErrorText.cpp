#include "ErrorText.h"

#include <cinttypes>
#include <cstdio>

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::u16string ApplicationTitle(std::u16string_view fileName,
                                const std::function<std::u16string(std::u16string_view)>& lower) {
  std::u16string_view name = fileName.substr(0, fileName.find(u'.'));
  if (name.empty()) return {};
  // The first character may take two UTF-16 units.
  const bool pair = name.size() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF;
  const std::size_t first = pair ? 2 : 1;
  return std::u16string(name.substr(0, first)) + lower(name.substr(first));
}

std::string ApplicationErrorText(std::string_view kind, std::string_view module,
                                 std::uintptr_t offset, std::string_view message) {
  char offsetText[2 * sizeof(void*) + 1];
  std::snprintf(offsetText, sizeof offsetText, "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                offset);
  const bool stop = !message.empty() && message.back() != '.';
  std::string text = "Exception ";
  text.append(kind).append(" in module ").append(module).append(" at ").append(offsetText);
  text.append(".\r\n").append(message).append(stop ? "." : "").append("\r\n");
  return text;
}
