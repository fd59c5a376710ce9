#include "NamedFile.h"

#include <string>

// A name is bytes to the system, as the user gave them.
std::FILE* OpenNamedFile(std::string_view path, const char* mode) {
  return std::fopen(std::string(path).c_str(), mode);
}
