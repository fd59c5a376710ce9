#pragma once

// Files by the names the program holds (UTF-8): the capture played and the
// recording. One definition per platform: Windows' C library takes a narrow
// name in the ANSI code page, so a name outside it (Chinese on a Western
// system, or the other way round) opens there only by its UTF-16 name.

#include <cstdio>
#include <string_view>

// Opens the file named `path` as std::fopen opens one with `mode` ("rb",
// "ab", ...), by its wide name; null, with errno set, when it does not open.
std::FILE* OpenNamedFile(std::string_view path, const char* mode);
