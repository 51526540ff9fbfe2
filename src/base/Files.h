#pragma once
// File queries of the class library.

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// True when name is an existing regular file (a directory does not count).
bool FileExists(const std::string& name);
// True when name is an existing directory.
bool DirectoryExists(const std::string& name);
// True when anything exists under name: a file, a directory, a device, ...
bool PathExists(const std::string& name);

// The whole contents of the file at path; nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Makes the file at path hold exactly bytes; false when that fails.
bool WriteFileBytes(const std::string& path, std::string_view bytes);

// The full path of the running executable; raises Exception when the system cannot tell.
std::string ExecutablePath();

}  // namespace quillo
