#pragma once
// Whole files read and written through any Env, for the tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/os/Env.h"

namespace quillo {

// The bytes of the file at path; nothing when it cannot be read whole.
inline std::optional<std::string> ReadFile(Env& env, const std::string& path) {
  OsStatus status;
  const std::unique_ptr<OsFile> file = env.Open(path, OpenOptions(), &status);
  const int64_t size = file ? file->Size() : -1;
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (file->Read(0, bytes.data(), size) != size) return std::nullopt;
  return bytes;
}

// Makes path a file holding bytes; false when that fails.
inline bool WriteFile(Env& env, const std::string& path, std::string_view bytes) {
  OsStatus status;
  const std::unique_ptr<OsFile> file =
      env.Open(path, {.write = true, .create = true, .truncate = true}, &status);
  const auto size = static_cast<int64_t>(bytes.size());
  return file && file->Write(0, bytes.data(), size) == size;
}

}  // namespace quillo
