/*
 * Opens a UTF-8 path through the wide C runtime, so names outside the ANSI code page work; null on
 * failure.
 */
#include "NamedFile.h"

#include <cwchar>
#include <string>

#include "WideText.h"

std::FILE* OpenNamedFile(std::string_view path, const char* mode) {
  const std::wstring name = OwnText(path);
  // The mode is ASCII.
  const std::string narrowMode(mode);
  const std::wstring wideMode(narrowMode.begin(), narrowMode.end());
  return ::_wfopen(name.c_str(), wideMode.c_str());
}
