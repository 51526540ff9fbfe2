/*
 * Splits and joins path text by index. DriveLength, RootLength and FileNameStart find where a
 * path's drive, root and last name begin, ExtensionStart finds the extension within a name, and
 * the public functions cut substrings at those indices. Separators and drive prefixes depend on
 * _WIN32.
 */
#include "base/PathNames.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quillo {

namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The length of a drive prefix "X:" at path's start: 2 on Windows, else 0.
size_t DriveLength([[maybe_unused]] std::string_view path) {
#ifdef _WIN32
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') return 2;
#endif
  return 0;
}

// The length of path's root: its drive and the separators right after it.
size_t RootLength(std::string_view path) {
  size_t length = DriveLength(path);
  while (length < path.size() && IsSeparator(path[length])) ++length;
  return length;
}

// Where path's last name starts.
size_t FileNameStart(std::string_view path) {
  size_t start = path.size();
  while (start > DriveLength(path) && !IsSeparator(path[start - 1])) --start;
  return start;
}

// Where the extension of the file name starts in it; name.size() when it
// has none.
size_t ExtensionStart(std::string_view name) {
  if (name == "." || name == "..") return name.size();
  const size_t dot = name.rfind('.');
  // A dot at index 0 marks a hidden name, not an extension: ".bashrc" has none, while "a.tar.gz"
  // gives index 5.
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
  const std::string_view drive = folder.substr(0, DriveLength(folder));
  if (folder.empty()) return std::string(name);
  if (DriveLength(name) > 0) {
    // A name on another drive is returned whole, and so is any drive-prefixed name when the folder
    // has no drive, because the folder's drive is then empty.
    if (name.substr(0, 2) != drive) return std::string(name);
    name.remove_prefix(2);  // the folder's own drive: name goes on from the folder
  }
  // A name from the root keeps only the folder's drive: "/x" joined to "C:/a" gives "C:/x".
  if (!name.empty() && IsSeparator(name[0])) return std::string(drive) + std::string(name);
  std::string joined(folder);
  // No separator is added after a bare drive ("C:" and "x" give "C:x") or after one already
  // present.
  if (!IsSeparator(joined.back()) && joined.size() > DriveLength(folder)) joined += '/';
  return joined += name;
}

std::string PathFileName(std::string_view path) {
  return std::string(path.substr(FileNameStart(path)));
}

std::string PathParent(std::string_view path) {
  size_t end = FileNameStart(path);
  const size_t root = RootLength(path);
  while (end > root && IsSeparator(path[end - 1])) --end;
  return std::string(path.substr(0, end));
}

std::string PathExtension(std::string_view path) {
  const std::string_view name = path.substr(FileNameStart(path));
  return std::string(name.substr(ExtensionStart(name)));
}

std::string PathStem(std::string_view path) {
  const std::string_view name = path.substr(FileNameStart(path));
  return std::string(name.substr(0, ExtensionStart(name)));
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  const size_t start = FileNameStart(path);
  const std::string_view name = path.substr(start);
  return std::string(path.substr(0, start + ExtensionStart(name))) + std::string(extension);
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || PathFileName(name) != name) return false;
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 32 || c == '/'; }))
    return false;
#ifdef _WIN32
  if (name.find_first_of("<>:\"|?*\\") != std::string_view::npos || name.back() == '.' ||
      name.back() == ' ')
    return false;
  // The device check looks at the part before the first dot in upper case, so "nul.txt" and
  // "Com3.log" are refused.
  std::string device(name.substr(0, name.find('.')));
  for (char& c : device) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* reserved : {"CON", "PRN", "AUX", "NUL"})
    if (device == reserved) return false;
  if (device.size() == 4 && (device.starts_with("COM") || device.starts_with("LPT")) &&
      device[3] >= '1' && device[3] <= '9')
    return false;
#endif
  return true;
}

}  // namespace quillo
