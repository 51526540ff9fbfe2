#include "base/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Exception.h"

namespace quillo {

bool FileExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::stat(name.c_str(), &info) == 0;
}

std::string ExecutablePath() {
  std::vector<char> path(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0)
      throw Exception(std::string("Cannot find the executable's path. ") + std::strerror(errno));
    if (static_cast<size_t>(n) < path.size())
      return std::string(path.data(), static_cast<size_t>(n));
    path.resize(path.size() * 2);
  }
}

}  // namespace quillo
