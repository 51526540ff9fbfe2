// brisa create DB FILE... [--page-size-type 0|1|2] [--password P] [--part-size N]:
// a new container holding each FILE under its base name in the root.

#include <iterator>
#include <memory>
#include <vector>

#include "Commands.h"
#include "base/Exception.h"
#include "base/Files.h"
#include "base/PathNames.h"
#include "brisa/container/ContainerFileSystem.h"

namespace quillo::brisa {
namespace {

// pageSizeType 1 selects the 4096-byte geometry when --page-size-type is absent. partSize stays -1
// without --part-size and is passed on unchanged.
struct CreateOptions {
  std::string database;
  std::vector<std::string> files;
  int pageSizeType = 1;
  std::string password;
  int64_t partSize = -1;
};

// Turns an unreadable path into an exception, so Create never handles an empty optional.
std::string ReadFile(const std::string& path) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) throw Exception("cannot read " + path);
  return std::move(*bytes);
}

void Create(const CreateOptions& options) {
  // Refuses to touch an existing file, so a mistyped DB cannot overwrite data.
  if (PathExists(options.database))
    throw Exception(options.database + " exists already");
  // Indexing is bounded by the Range(0, 2) check on the option. The chosen entry supplies both the
  // page size and the extent page count.
  const auto geometry = TPageFileManager::kPageGeometries[options.pageSizeType];
  ContainerFileSystem fs(options.database, {.mode = TPageFileManager::kCreateMode,
                                            .password = options.password,
                                            .pageSize = geometry.PageSize,
                                            .extentPageCount = geometry.ExtentPageCount,
                                            .partSize = options.partSize});
  for (const std::string& path : options.files) {
    const std::string bytes = ReadFile(path);
    // Only the base name is kept, so a/x and b/x both map to the name x in the root.
    const std::string name = PathFileName(path);
    const int32_t handle = fs.FileOpen(name, TPageFileManager::kCreateMode);
    // A negative handle is the error code, and it is quoted in the message.
    if (handle < 0)
      throw Exception("cannot add " + name + " (error " + std::to_string(handle) + ")");
    const int64_t written = fs.FileWrite(handle, bytes.data(), static_cast<int64_t>(bytes.size()));
    // The handle is closed before the length check, so a short write still releases it before the
    // exception leaves.
    fs.FileClose(handle);
    if (written != static_cast<int64_t>(bytes.size()))
      throw Exception("cannot write " + name + " (error " + std::to_string(fs.LastError()) + ")");
  }
  // Flushing once, after every file has been written, commits the container.
  fs.FileFlush();
}

}  // namespace

void AddCreateCommand(CLI::App& tool) {
  CLI::App* create = tool.add_subcommand("create", "Make a new container holding the given files");
  auto options = std::make_shared<CreateOptions>();
  create->add_option("DB", options->database, "The container file to make")->required();
  // FILE is optional, so with no files the result is an empty container.
  create->add_option("FILE", options->files, "Files to put in its root, under their base names");
  create
      ->add_option("--page-size-type", options->pageSizeType,
                   "0: 600-byte pages, 1: 4096 (default), 2: 8192")
      ->check(CLI::Range(0, 2));
  create->add_option("--password", options->password, "Encrypt the container with a password");
  create->add_option("--part-size", options->partSize,
                     "Split the container into part files of at most N bytes");
  create->callback([options] { Create(*options); });
}

}  // namespace quillo::brisa
