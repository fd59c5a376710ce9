#include "GpsdStream.h"

namespace {

constexpr std::size_t kWhatCameMost = 60;

}  // namespace

std::optional<bool> IsGpsdGreeting(std::string_view first) {
  // gpsd opens every connection with its version, a JSON object of class
  // VERSION, before it is asked anything.
  constexpr std::string_view kGreeting = R"({"class":"VERSION")";
  const std::string_view line = first.substr(0, first.find('\n'));
  if (line.starts_with(kGreeting)) return true;
  // The greeting's beginning, and no line break yet: more is to come.
  if (kGreeting.starts_with(line) && line.size() == first.size()) return std::nullopt;
  return false;
}

std::string WhatCame(std::string_view first) {
  std::string shown;
  for (const char c : first.substr(0, first.find_first_of("\r\n"))) {
    if (shown.size() == kWhatCameMost) {
      shown += "...";
      break;
    }
    shown += c >= ' ' && c <= '~' ? c : '?';
  }
  return shown;
}

void TGpsdStream::Take(std::string_view bytes, std::string& into) {
  while (!bytes.empty()) {
    if (lineStart_) {
      dropping_ = bytes.front() == '{';
      lineStart_ = false;
    }
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    if (!dropping_) into.append(bytes.substr(0, length));
    if (end != std::string_view::npos) lineStart_ = true;
    bytes.remove_prefix(length);
  }
}
