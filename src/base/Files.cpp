#include "base/Files.h"

#include "base/Exception.h"
#include "base/os/Env.h"

namespace quillo {

bool FileExists(const std::string& name) {
  return Env::Default().Kind(name) == PathKind::File;
}

bool DirectoryExists(const std::string& name) {
  return Env::Default().Kind(name) == PathKind::Directory;
}

bool PathExists(const std::string& name) {
  return Env::Default().Kind(name) != PathKind::Missing;
}

std::string ExecutablePath() {
  std::string path = Env::Default().ExecutablePath();
  if (path.empty()) throw Exception("Cannot find the executable's path.");
  return path;
}

}  // namespace quillo
