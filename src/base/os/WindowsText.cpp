/*
 * Converts text between UTF-8 and UTF-16 with the Win32 conversion calls, each in two passes: a
 * first call with no buffer measures the output length, then a second fills a string sized to
 * exactly that length.
 */
#include "base/os/WindowsText.h"

#include <windows.h>

namespace quillo {

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  // Because the source length is passed explicitly, the result has no terminating null, and
  // embedded nulls are converted like any other character.
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace quillo
