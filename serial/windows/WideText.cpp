/*
 * Converts text between code pages and UTF-16 by measuring the result with one system call and
 * filling a string of that size with a second; system error messages take the same route to UTF-8.
 */
#include "WideText.h"

#include <windows.h>

#include <string>

#include "OleException.h"

std::wstring WideText(unsigned codePage, std::string_view bytes) {
  // The system call fails on a size of zero, so empty text returns first.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // Given an explicit size, the call counts no terminator: the UTF-8 bytes C3 A9 give a length of
  // 1.
  const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), length);
  return text;
}

std::wstring OwnText(std::string_view utf8) { return WideText(CP_UTF8, utf8); }

std::string NarrowText(unsigned codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

std::string Utf8Text(std::wstring_view wide) { return NarrowText(CP_UTF8, wide); }

std::string SystemErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) text = Utf8Text(std::wstring_view(buffer, length));
  // FormatMessageW allocated this buffer, so it is freed here, after its text has been converted.
  if (buffer != nullptr) ::LocalFree(buffer);
  text = CleanFailureText(text);
  return text.empty() ? "system error " + std::to_string(error) : text;
}
