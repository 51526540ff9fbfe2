#include <algorithm>
#include <filesystem>

#include "base/Exception.h"
#include "base/TextCase.h"
#include "base/os/Env.h"
#include "show/Captions.h"
#include "show/InputFiles.h"
#include "show/NaturalOrder.h"
#include "show/ShowPlan.h"

namespace quillo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPictureExtensions[] = {".jpg", ".jpeg", ".jpe", ".jfif",
                                              ".png", ".bmp",  ".ppm", ".pgm"};
constexpr const char* kMusicExtensions[] = {".mp3", ".wav"};

template <size_t N>
bool HasExtension(const fs::path& path, const char* const (&extensions)[N]) {
  const std::string extension = LowerCaseAscii(path.extension().string());
  return std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions);
}

// The regular files of folder whose extension is one of extensions, in
// natural name order; hidden files (a leading '.', such as other systems'
// "._name.jpg" companions) are left out.
template <size_t N>
std::vector<fs::path> FilesIn(const fs::path& folder, const char* const (&extensions)[N]) {
  std::vector<fs::path> files;
  OsStatus status;
  for (const DirectoryEntry& entry : Env::Default().List(folder.string(), &status)) {
    const bool hidden = entry.name.starts_with('.');
    if (!hidden && entry.kind == PathKind::File && HasExtension(entry.name, extensions))
      files.push_back(folder / entry.name);
  }
  if (!status.Ok())
    throw Exception(folder.string() + ": cannot list the folder (" + status.Text() + ")");
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return NaturalLess(a.filename().string(), b.filename().string());
  });
  return files;
}

// The picture's caption file: its name with .txt (any letter case) in its place.
std::optional<fs::path> CaptionFile(const fs::path& picture) {
  fs::path caption = picture;
  for (const char* extension : {".txt", ".TXT", ".Txt"}) {
    caption.replace_extension(extension);
    if (Env::Default().Kind(caption.string()) == PathKind::File) return caption;
  }
  return std::nullopt;
}

}  // namespace

ShowPlan PlanFromFolder(const std::string& folder) {
  if (Env::Default().Kind(folder) != PathKind::Directory)
    throw Exception(folder + ": not a folder");
  // A folder that says how it is shown is shown so.
  const std::string manifest = (fs::path(folder) / kFolderManifest).string();
  if (Env::Default().Kind(manifest) == PathKind::File) return PlanFromManifest(manifest);
  ShowPlan plan;
  for (const fs::path& picture : FilesIn(folder, kPictureExtensions)) {
    SlidePlan& slide = plan.AddSlide(picture.string());
    if (const auto caption = CaptionFile(picture)) {
      slide.caption = LoadCaption(caption->string());
      plan.otherFiles.push_back(caption->string());
    }
  }
  if (plan.slides.empty())
    throw Exception(folder + ": no pictures (.jpg, .jpeg, .png, .bmp, .ppm) in the folder");
  const fs::path music = fs::path(folder) / "music";
  if (Env::Default().Kind(music.string()) == PathKind::Directory)
    for (const fs::path& track : FilesIn(music, kMusicExtensions))
      plan.music.push_back(track.string());
  plan.options.sound->RepeatMusic = true;
  return plan;
}

}  // namespace quillo
