#pragma once
// File queries of the class library.

#include <string>

namespace quillo {

// True when name is an existing regular file (a directory does not count).
bool FileExists(const std::string& name);
// True when name is an existing directory.
bool DirectoryExists(const std::string& name);
// True when anything exists under name: a file, a directory, a device, ...
bool PathExists(const std::string& name);

// The full path of the running executable; raises Exception when the system cannot tell.
std::string ExecutablePath();

}  // namespace quillo
