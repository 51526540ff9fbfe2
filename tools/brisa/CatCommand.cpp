// brisa cat DB PATH [--password P]: the bytes of one file of a container on
// standard output. The password also opens a file that has its own.

#include <memory>

#include "Commands.h"
#include "OpenContainer.h"
#include "StandardStreams.h"
#include "base/Exception.h"

namespace quillo::brisa {
namespace {

// Inherits database and password from ContainerArguments, so the whole object can be passed to
// AddContainerArguments.
struct CatOptions : ContainerArguments {
  std::string path;
};

void Cat(const CatOptions& options) {
  const auto fs = OpenContainerForReading(options.database, options.password);
  const std::string path = Utf8ToWindows1252(options.path);
  // The container's password is also given as the file's own. A file locked with a different
  // password therefore fails here.
  const int32_t handle = fs->FileOpen(path, 0, "", "", options.password);
  if (handle < 0)
    throw Exception(options.path + ": no such file in " + options.database +
                    " (or it has a password of its own)");
  // Seeking to offset 0 from origin 2 returns the size. The seek back to 0 is needed because reads
  // start at the current position.
  const int64_t size = fs->FileSeek(handle, 2, 0);
  fs->FileSeek(handle, 0, 0);
  // One 64 KiB buffer is reused for every read. A 100000-byte file takes two reads: 65536 bytes,
  // then 34464.
  std::string chunk(1 << 16, '\0');
  for (int64_t done = 0; done < size;) {
    const int64_t got = fs->FileRead(handle, chunk.data(), static_cast<int64_t>(chunk.size()));
    // A read that yields nothing before size is reached is an error, so a short file cannot loop
    // forever.
    if (got <= 0)
      throw Exception(options.path + ": cannot read past byte " + std::to_string(done) +
                      " (error " + std::to_string(fs->LastError()) + ")");
    WriteStandardOutput(std::string_view(chunk.data(), static_cast<size_t>(got)));
    done += got;
  }
  fs->FileClose(handle);
}

}  // namespace

void AddCatCommand(CLI::App& tool) {
  CLI::App* cat = tool.add_subcommand("cat", "Write one file of a container to standard output");
  auto options = std::make_shared<CatOptions>();
  AddContainerArguments(*cat, *options);
  cat->add_option("PATH", options->path, "The file's path inside the container (\"/\" or \"\\\")")
      ->required();
  cat->callback([options] { Cat(*options); });
}

}  // namespace quillo::brisa
