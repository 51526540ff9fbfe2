/*
 * Builds a show plan from a folder of pictures. Each picture file, found by its extension, becomes
 * one slide in natural name order, captioned from a text file of the same name when there is one.
 * The .mp3 and .wav files of the music/ subfolder become a playlist that is set to repeat. The
 * code raises an Exception when the path is not a folder, cannot be listed, or holds no pictures.
 */
#include <algorithm>
#include <filesystem>

#include "InputFiles.h"
#include "NaturalOrder.h"
#include "ShowPlan.h"
#include "base/Exception.h"
#include "base/TextCase.h"

namespace quillo::pack {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPictureExtensions[] = {".jpg", ".jpeg", ".jpe", ".jfif",
                                              ".png", ".bmp",  ".ppm", ".pgm"};
constexpr const char* kMusicExtensions[] = {".mp3", ".wav"};

template <size_t N>
bool HasExtension(const fs::path& path, const char* const (&extensions)[N]) {
  // extension() keeps the dot and is lower-cased before the lookup, so "Beach.JPG" gives ".jpg"
  // and matches; a name with no extension gives an empty string, which matches nothing.
  const std::string extension = LowerCaseAscii(path.extension().string());
  return std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions);
}

// The regular files of folder whose extension is one of extensions, in
// natural name order; hidden files (a leading '.', such as other systems'
// "._name.jpg" companions) are left out.
template <size_t N>
std::vector<fs::path> FilesIn(const fs::path& folder, const char* const (&extensions)[N]) {
  std::vector<fs::path> files;
  // The error_code form makes a failure to open the folder end the loop at once instead of
  // throwing; the error is checked only after the loop.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    // A hidden file is left out even when its extension matches, so "._img1.jpg" never becomes a
    // slide.
    const bool hidden = entry.path().filename().string().starts_with('.');
    if (!hidden && entry.is_regular_file() && HasExtension(entry.path(), extensions))
      files.push_back(entry.path());
  }
  if (error) throw Exception(folder.string() + ": cannot list the folder (" + error.message() + ")");
  // Only file names are compared, and all files share one folder, so the order is by name alone:
  // the footer's example puts img2 before img10.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return NaturalLess(a.filename().string(), b.filename().string());
  });
  return files;
}

// The picture's caption file: its name with .txt (any letter case) in its place.
std::optional<fs::path> CaptionFile(const fs::path& picture) {
  // A copy is needed because replace_extension changes the path in place.
  fs::path caption = picture;
  // The three spellings are tried in this order and the first regular file wins: for "a.jpg" the
  // code tries a.txt, then a.TXT, then a.Txt.
  for (const char* extension : {".txt", ".TXT", ".Txt"}) {
    caption.replace_extension(extension);
    if (fs::is_regular_file(caption)) return caption;
  }
  return std::nullopt;
}

}  // namespace

ShowPlan PlanFromFolder(const std::string& folder) {
  // Checked first so that a missing path or a file gets "not a folder" rather than a listing
  // error.
  if (!fs::is_directory(folder)) throw Exception(folder + ": not a folder");
  ShowPlan plan;
  for (const fs::path& picture : FilesIn(folder, kPictureExtensions)) {
    SlidePlan& slide = plan.slides.emplace_back();
    slide.picture = picture.string();
    // Without a caption file, the slide's caption keeps its default value.
    if (const auto caption = CaptionFile(picture)) slide.caption = LoadCaption(caption->string());
  }
  if (plan.slides.empty())
    throw Exception(folder + ": no pictures (.jpg, .jpeg, .png, .bmp, .ppm) in the folder");
  // A missing music/ subfolder is no error: the plan simply has no tracks.
  const fs::path music = fs::path(folder) / "music";
  if (fs::is_directory(music))
    for (const fs::path& track : FilesIn(music, kMusicExtensions))
      plan.music.push_back(track.string());
  // Repeat is switched on even when the playlist is empty.
  plan.options.sound->RepeatMusic = true;
  return plan;
}

}  // namespace quillo::pack
