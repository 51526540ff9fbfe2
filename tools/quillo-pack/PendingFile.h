#pragma once
// An output file made under a temporary name in the folder of its final
// name and renamed to it only when complete, so that no failure (nor an
// interrupt) leaves a half-written file under the final name.

#include <string>

namespace quillo::pack {

class PendingFile {
 public:
  // Refuses a target that exists, unless replace is set (and it is not a folder).
  PendingFile(std::string target, bool replace);
  // Removes the temporary file unless committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // The temporary name: not a file yet, in the target's folder.
  const std::string& Path() const { return path_; }
  // Renames the temporary file to the target.
  void Commit();

 private:
  std::string target_;
  std::string path_;
  bool committed_ = false;
};

}  // namespace quillo::pack
