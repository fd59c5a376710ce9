/*
 * Prepares an error box's message and title with plain strings alone; the one step that needs the
 * platform, lower case, comes in as a function.
 */
#include "ErrorText.h"

namespace {

#ifdef _WIN32
constexpr std::u16string_view kFolderSeparators = u"\\/";
#else
constexpr std::u16string_view kFolderSeparators = u"/";
#endif

}  // namespace

std::string WithFullStop(std::string message) {
  // Without the cast, a last byte of 0x80 or above would be negative where char is signed, and a
  // message ending in Chinese would get no stop.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::u16string ApplicationTitle(std::u16string_view programFile,
                                const std::function<std::u16string(std::u16string_view)>& lower) {
  const std::size_t folder = programFile.find_last_of(kFolderSeparators);
  std::u16string_view name =
      folder == std::u16string_view::npos ? programFile : programFile.substr(folder + 1);
  // With no '.', find gives npos and the whole name stays; ".bin" leaves nothing, hence the empty
  // title.
  name = name.substr(0, name.find(u'.'));
  if (name.empty()) return {};
  // The first character may take two UTF-16 units.
  const bool pair = name.size() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF;
  const std::size_t first = pair ? 2 : 1;
  return std::u16string(name.substr(0, first)) + lower(name.substr(first));
}
