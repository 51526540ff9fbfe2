/*
 * Makes output files appear under their final name only once complete. The constructor checks the
 * target, reserves a unique hidden name in the same folder, deletes the file reserved under it,
 * and registers that name for removal on interrupt. Commit renames the temporary file to the
 * target. The destructor removes an uncommitted file and unregisters the name.
 */
#include "PendingFile.h"

#include "base/Exception.h"
#include "base/os/Env.h"

namespace quillo::pack {

PendingFile::PendingFile(std::string target, bool replace) : target_(std::move(target)) {
  Env& env = Env::Default();
  const PathKind kind = env.Kind(target_);
  if (kind == PathKind::Directory) throw Exception(target_ + ": is a folder");
  if (kind != PathKind::Missing && !replace)
    throw Exception(target_ + ": exists already (--force replaces it)");
  // The folder comes from the last '/': "out/show.db" gives "out", "/show.db" gives "/", and
  // "show.db" gives ".".
  const size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0                 ? "/"
                                                          : target_.substr(0, slash);
  if (env.Kind(folder) != PathKind::Directory) throw Exception(target_ + ": no folder " + folder);
  // When there is no slash, npos + 1 wraps to 0, so the whole name is used: "show.db" gives the
  // hidden prefix ".show.db.".
  const std::string name = "." + target_.substr(slash + 1) + ".";
  OsStatus status;
  if (!env.CreateUnique(folder, name, &path_, &status))
    throw Exception(target_ + ": cannot write in its folder (" + status.Text() + ")");
  // The engine makes the file itself: only the unique name is kept.
  env.Remove(path_);
  // Registered so that an interrupt during packing removes the temporary file.
  env.RemoveOnInterrupt(path_, true);
}

PendingFile::~PendingFile() {
  Env& env = Env::Default();
  if (!committed_) env.Remove(path_);
  // Unregistered in both cases, so that a committed target is never removed on a later interrupt.
  env.RemoveOnInterrupt(path_, false);
}

void PendingFile::Commit() {
  // Both names are in the same folder, so the rename does not cross folders.
  if (const OsStatus status = Env::Default().Rename(path_, target_); !status.Ok())
    throw Exception(target_ + ": cannot write it (" + status.Text() + ")");
  // Set only after a successful rename, so a failed Commit still lets the destructor delete the
  // temporary file.
  committed_ = true;
}

}  // namespace quillo::pack
