/*
 * Plans a show from a folder. A manifest in the folder takes over entirely. Otherwise entries are
 * read in natural name order: pictures become slides in that order, a .txt file captions the
 * picture with the same stem, files in a music subfolder form the playlist, and anything else
 * becomes a note. Caption files that fail to load become problems rather than stopping the plan;
 * only a folder without pictures raises.
 */
#include <algorithm>
#include <map>

#include "base/Exception.h"
#include "base/PathNames.h"
#include "base/TextCase.h"
#include "base/os/Env.h"
#include "show/Captions.h"
#include "show/InputFiles.h"
#include "show/NaturalOrder.h"
#include "show/ShowPlan.h"

namespace quillo {

namespace {

constexpr const char* kPictureExtensions[] = {".jpg", ".jpeg", ".jpe", ".jfif", ".png",  ".bmp",
                                              ".ppm", ".pgm",  ".gif", ".tif",  ".tiff", ".webp"};
constexpr const char* kMusicExtensions[] = {".mp3", ".wav", ".ogg"};
constexpr const char* kMusicFolder = "music";

template <size_t N>
bool HasExtension(const std::string& path, const char* const (&extensions)[N]) {
  // The extension is lower-cased (ASCII only) and compared with list entries that include the dot,
  // so "Photo.JPG" counts as a picture.
  const std::string extension = LowerCaseAscii(PathExtension(path));
  return std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions);
}

bool Hidden(const DirectoryEntry& entry) {
  return entry.name.starts_with('.');
}

// The entries of folder, in natural name order.
std::vector<DirectoryEntry> ListFolder(const std::string& folder) {
  OsStatus status;
  std::vector<DirectoryEntry> entries = Env::Default().List(folder, &status);
  if (!status.Ok()) throw Exception(folder + ": cannot list the folder (" + status.Text() + ")");
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return NaturalLess(a.name, b.name);
  });
  return entries;
}

// Hidden files (a leading '.', such as other systems' "._name.jpg"
// companions) are left out, counted in one note rather than named one by one.
void NoteHidden(const std::string& folder, size_t hidden, ShowPlan& plan) {
  if (hidden > 0)
    plan.notes.push_back(folder + ": skipped " + std::to_string(hidden) + " hidden " +
                         (hidden == 1 ? "file" : "files") + " (names starting with \".\")");
}

void PlanMusic(const std::string& folder, ShowPlan& plan) {
  size_t hidden = 0;
  for (const DirectoryEntry& entry : ListFolder(folder)) {
    const std::string path = JoinPath(folder, entry.name);
    // Subfolders inside music/ are not read: anything that is not a file with a music extension
    // gets its own note.
    if (Hidden(entry))
      ++hidden;
    else if (entry.kind == PathKind::File && HasExtension(path, kMusicExtensions))
      plan.music.push_back(path);
    else
      plan.notes.push_back(path + ": skipped: not music (.mp3, .wav or .ogg)");
  }
  NoteHidden(folder, hidden, plan);
}

}  // namespace

ShowPlan PlanFromFolder(const std::string& folder) {
  if (Env::Default().Kind(folder) != PathKind::Directory)
    throw Exception(folder + ": not a folder");
  // A folder that says how it is shown is shown so.
  const std::string manifest = JoinPath(folder, kFolderManifest);
  // With a manifest, nothing else in the folder is listed or noted here.
  if (Env::Default().Kind(manifest) == PathKind::File) return PlanFromManifest(manifest);

  ShowPlan plan;
  // Caption files by their name without .txt (any letter case), until a picture claims one.
  std::map<std::string, std::string> captions;
  std::vector<std::string> pictures;
  size_t hidden = 0;
  for (const DirectoryEntry& entry : ListFolder(folder)) {
    const std::string path = JoinPath(folder, entry.name);
    // Only a subfolder named exactly "music" is read, and only one level deep; other subfolders,
    // and entries that are neither files nor folders, are noted and skipped.
    if (Hidden(entry))
      ++hidden;
    else if (entry.kind == PathKind::Directory && entry.name == kMusicFolder)
      PlanMusic(path, plan);
    else if (entry.kind == PathKind::Directory)
      plan.notes.push_back(path + ": skipped: a folder (only music/ is read)");
    else if (entry.kind == PathKind::File && HasExtension(path, kPictureExtensions))
      pictures.push_back(path);
    else if (entry.kind == PathKind::File && LowerCaseAscii(PathExtension(path)) == ".txt")
      captions.emplace(PathStem(path), path);
    else
      plan.notes.push_back(path + ": skipped: not a picture, a caption (.txt) or music/");
  }
  NoteHidden(folder, hidden, plan);
  // Raises even when caption or music files were found; the notes gathered so far go with the
  // discarded plan.
  if (pictures.empty())
    throw Exception(folder +
                    ": no pictures (.jpg, .png, .bmp, .gif, .tif, .webp, ...) in the folder");

  for (const std::string& picture : pictures) {
    SlidePlan& slide = plan.AddSlide(picture);
    // The stem must match exactly. With "a.jpg" and "a.png", only the earlier of them in the
    // listing gets "a.txt", because claiming erases it from the map.
    const auto caption = captions.find(PathStem(picture));
    if (caption == captions.end()) continue;
    const std::string path = caption->second;
    captions.erase(caption);
    // The caption file is listed among the show's files even when it fails to load; the slide then
    // stays without a caption, and the failure is recorded as a problem.
    plan.otherFiles.push_back(path);
    try {
      slide.caption = LoadCaption(path);
    } catch (const Exception& e) {
      plan.problems.push_back(e.what());
    }
  }
  for (const auto& [stem, path] : captions)
    plan.notes.push_back(path + ": skipped: no picture of the same name to caption");
  // A folder's playlist always repeats.
  plan.options.sound->RepeatMusic = true;
  return plan;
}

}  // namespace quillo
