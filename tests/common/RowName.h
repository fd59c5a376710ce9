#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

// A test name for a table row: its number, then its text in letters and
// digits.
inline std::string RowName(std::size_t index, std::string_view text) {
  std::string name = "Row" + std::to_string(index);
  if (!text.empty()) name += '_';
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (name.back() != '_') {
      name += '_';
    }
  }
  return name;
}
