#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "Commands.h"
#include "ManifestWriter.h"
#include "SalvageReport.h"
#include "ShowReader.h"
#include "ShowSummary.h"
#include "base/Exception.h"
#include "base/Files.h"
#include "base/PathNames.h"
#include "base/TextCase.h"
#include "base/Windows1252.h"
#include "base/os/Env.h"
#include "show/Captions.h"
#include "show/InputFiles.h"
#include "show/ShowContent.h"

namespace quillo::pack {

namespace {

// The manifest that makes the extracted show again, options and all.
constexpr const char* kManifestName = "show.json";
// A slide's caption file: the picture's name with this in place of its extension.
constexpr const char* kCaptionExtension = ".txt";

struct ExtractOptions {
  std::string show;
  std::string folder;
  ShowPasswords passwords;
  bool salvage = false;
};

void WriteFile(const std::string& path, std::string_view bytes) {
  if (!WriteFileBytes(path, bytes)) throw Exception(path + ": cannot write the file");
}

// The longest name taken as it is: with "N-" in front and a new extension
// it still fits a file system's 255 bytes.
constexpr size_t kMaxPlainName = 240;

// A stored name (UTF-8) as a file name in the extracted folder. A name that
// could name another place or cannot name a file here (see IsPlainFileName;
// or too long) gives way to fallback. Besides the name itself, it claims its stem with each of
// companions' extensions, for the files written beside it; while any of these is taken, "N-" goes
// in front. What it claims goes into taken.
std::string FreeFileName(const std::string& name, const std::string& fallback, size_t number,
                         std::set<std::string>& taken,
                         std::initializer_list<const char*> companions = {}) {
  const bool plain = name.size() <= kMaxPlainName && IsPlainFileName(name);
  const auto claims = [&](const std::string& file) {
    std::vector<std::string> names{file};
    for (const char* extension : companions) names.push_back(PathStem(file) + extension);
    return names;
  };
  std::string file = plain ? name : fallback;
  while (std::ranges::any_of(claims(file), [&](const std::string& n) { return taken.contains(n); }))
    file = std::to_string(number) + "-" + file;
  for (std::string& claimed : claims(file)) taken.insert(std::move(claimed));
  return file;
}

// A track's file name in the music folder: by its stored name, else
// "track-N" with its kind's extension.
std::string TrackFileName(const MusicTrack& track, size_t number, std::set<std::string>& taken) {
  const std::optional<MusicKind> kind = DetectMusic(track.data);
  const std::string fallback = "track-" + std::to_string(number) +
                               (kind == MusicKind::Mp3   ? ".mp3"
                                : kind == MusicKind::Wav ? ".wav"
                                : kind == MusicKind::Ogg ? ".ogg"
                                                         : ".bin");
  return FreeFileName(Windows1252ToUtf8(track.name), fallback, number, taken);
}

// Slide numbers padded to the same width, at least three digits, so that
// the files sort in showing order by any rule.
std::string SlideName(size_t number) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// A picture's stored name with a JPEG extension: a converted picture (such
// as Garden.png) is a JPEG now.
std::string JpegName(const std::string& name) {
  const std::string extension = LowerCaseAscii(PathExtension(name));
  if (name.empty() || extension == ".jpg" || extension == ".jpeg" || extension == ".jpe" ||
      extension == ".jfif")
    return name;
  return ReplaceExtension(name, ".jpg");
}

void PrepareFolder(const std::string& folder) {
  Env& env = Env::Default();
  if (env.Exists(folder)) {
    if (env.Kind(folder) != PathKind::Directory) throw Exception(folder + ": not a folder");
    OsStatus status;
    if (!env.List(folder, &status).empty() || !status.Ok())
      throw Exception(folder + ": the folder is not empty");
  } else if (const OsStatus made = env.CreateDirectories(folder); !made.Ok()) {
    throw Exception(folder + ": cannot make the folder (" + made.Text() + ")");
  }
}

void Extract(const ExtractOptions& options) {
  const std::string& folder = options.folder;
  bool prepared = false;
  OptionRecords show;
  std::vector<std::string> music;
  std::vector<ExtractedSlide> slides;
  std::set<std::string> pictures;  // the names taken by pictures and their captions
  SalvageReport report(options.salvage);
  const auto extract = [&](int number, const ShowRecordValues& values) {
    if (!prepared) PrepareFolder(folder), prepared = true;
    if (number == 1) {
      LoadRecords(values.options, show);
      const std::vector<MusicTrack> tracks = DecodeMusicBlob(values.music);
      if (tracks.empty()) return;
      Env::Default().CreateDirectories(JoinPath(folder, "music"));
      std::set<std::string> taken;
      for (size_t i = 0; i < tracks.size(); ++i) {
        music.push_back("music/" + TrackFileName(tracks[i], i + 1, taken));
        WriteFile(JoinPath(folder, music.back()), tracks[i].data);
      }
      return;
    }
    const auto n = static_cast<size_t>(number - 1);
    SlideTexts texts = ReadSlideTexts(values.options, values.comment);
    ExtractedSlide& slide = slides.emplace_back();
    slide.picture = FreeFileName(JpegName(texts.fileName), SlideName(n) + ".jpg", n, pictures,
                                 {kCaptionExtension});
    slide.caption = std::move(texts.caption);
    LoadRecords(values.options, slide.options);
    WriteFile(JoinPath(folder, slide.picture), values.image);
    if (!slide.caption.empty())
      WriteFile(JoinPath(folder, ReplaceExtension(slide.picture, kCaptionExtension)),
                slide.caption + "\n");
  };
  ReadShow(options.show, options.passwords, extract, report.Handler());
  if (!prepared) PrepareFolder(folder);
  // The manifest names what was written: a lost slide leaves a gap.
  WriteFile(JoinPath(folder, kManifestName), ManifestText(show, music, slides));
  report.Finish();
}

}  // namespace

void AddExtractCommand(CLI::App& tool) {
  auto options = std::make_shared<ExtractOptions>();
  CLI::App* extract = tool.add_subcommand(
      "extract",
      "Write a show's pictures (under their original names, with .jpg for a "
      "converted one; 001.jpg, ... for a show without them), captions (the "
      "picture's name with .txt), music (music/NAME) and a manifest with its "
      "options (show.json, for make --manifest) into DIR, a new or empty folder");
  extract->add_option("SHOW", options->show, "A show file, or a player with a show appended")
      ->required();
  extract->add_option("DIR", options->folder, "The folder to write into")->required();
  AddPasswordOptions(*extract, options->passwords);
  AddSalvageOption(*extract, options->salvage);
  extract->callback([options] { Extract(*options); });
}

}  // namespace quillo::pack
