#include "PendingFile.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/Exception.h"

namespace quillo::pack {

namespace {

namespace fs = std::filesystem;

// The temporary names in use, for removal on an interrupt; a plain array of
// fixed buffers, which a signal handler may read.
constexpr size_t kMaxPending = 4;
constexpr size_t kMaxPath = 4096;
std::array<char[kMaxPath], kMaxPending> pending{};

void RemovePendingAndExit(int signal) {
  for (const char* path : pending)
    if (path[0] != '\0') unlink(path);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void Register(const std::string& path) {
  static const bool handlers = [] {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, RemovePendingAndExit);
    return true;
  }();
  (void)handlers;
  if (path.size() >= kMaxPath) return;
  for (char* slot : pending) {
    if (slot[0] == '\0') {
      std::memcpy(slot, path.c_str(), path.size() + 1);
      return;
    }
  }
}

void Unregister(const std::string& path) {
  for (char* slot : pending)
    if (path == slot) slot[0] = '\0';
}

}  // namespace

PendingFile::PendingFile(std::string target, bool replace) : target_(std::move(target)) {
  std::error_code error;
  const fs::file_status status = fs::status(target_, error);
  if (fs::is_directory(status)) throw Exception(target_ + ": is a folder");
  if (fs::exists(status) && !replace)
    throw Exception(target_ + ": exists already (--force replaces it)");
  fs::path folder = fs::path(target_).parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder)) throw Exception(target_ + ": no folder " + folder.string());
  std::string name = (folder / ("." + fs::path(target_).filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(name.data());
  if (fd < 0) throw Exception(target_ + ": cannot write in its folder (" + std::strerror(errno) + ")");
  close(fd);
  // The engine makes the file itself: only the unique name is kept.
  unlink(name.c_str());
  path_ = std::move(name);
  Register(path_);
}

PendingFile::~PendingFile() {
  if (!committed_) unlink(path_.c_str());
  Unregister(path_);
}

void PendingFile::Commit() {
  if (rename(path_.c_str(), target_.c_str()) != 0)
    throw Exception(target_ + ": cannot write it (" + std::strerror(errno) + ")");
  committed_ = true;
}

}  // namespace quillo::pack
