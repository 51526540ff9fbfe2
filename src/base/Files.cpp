/*
 * Thin wrappers over Env::Default(). The existence checks compare the PathKind it reports, and the
 * whole-file reads and writes go through one OsFile that is opened per call and released when the
 * function returns.
 */
#include "base/Files.h"

#include <memory>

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

std::optional<std::string> ReadFileBytes(const std::string& path) {
  OsStatus status;
  const std::unique_ptr<OsFile> file = Env::Default().Open(path, OpenOptions{}, &status);
  // A failed open and a negative size both give nothing; otherwise bytes is sized to the reported
  // length.
  const int64_t size = file ? file->Size() : -1;
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (file->Read(0, bytes.data(), size) != size) return std::nullopt;
  // A file that grew meanwhile is read to its end.
  char more[64 * 1024];
  // Each read starts at the current string length, so it goes on from where the last one stopped.
  // A result of 0 or less ends the loop, and LastError then separates the end of the file from a
  // failure.
  for (int64_t got; (got = file->Read(static_cast<int64_t>(bytes.size()), more, sizeof more)) > 0;)
    bytes.append(more, static_cast<size_t>(got));
  if (!file->LastError().Ok()) return std::nullopt;
  return bytes;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  OpenOptions options;
  // Truncating makes an existing longer file end exactly at the new bytes.
  options.write = options.create = options.truncate = true;
  OsStatus status;
  const std::unique_ptr<OsFile> file = Env::Default().Open(path, options, &status);
  const auto size = static_cast<int64_t>(bytes.size());
  return file && file->Write(0, bytes.data(), size) == size;
}

std::string ExecutablePath() {
  std::string path = Env::Default().ExecutablePath();
  if (path.empty()) throw Exception("Cannot find the executable's path.");
  return path;
}

}  // namespace quillo
