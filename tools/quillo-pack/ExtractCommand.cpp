#include <filesystem>
#include <memory>
#include <set>

#include "Commands.h"
#include "ManifestWriter.h"
#include "SalvageReport.h"
#include "ShowReader.h"
#include "ShowSummary.h"
#include "base/Exception.h"
#include "base/Files.h"
#include "base/Windows1252.h"
#include "base/os/Env.h"
#include "show/InputFiles.h"
#include "show/ShowContent.h"

namespace quillo::pack {

namespace {

namespace fs = std::filesystem;

// The manifest that makes the extracted show again, options and all.
constexpr const char* kManifestName = "show.json";

struct ExtractOptions {
  std::string show;
  std::string folder;
  ShowPasswords passwords;
  bool salvage = false;
};

void WriteFile(const fs::path& path, std::string_view bytes) {
  if (!WriteFileBytes(path.string(), bytes))
    throw Exception(path.string() + ": cannot write the file");
}

// A stored track name as a plain file name of the music folder: anything that
// could name another place (a path, "..", a control character) gives way to
// "track-N" with the kind's extension, and a name already taken gets "N-" in front.
std::string TrackFileName(const MusicTrack& track, size_t number, std::set<std::string>& taken) {
  std::string name = Windows1252ToUtf8(track.name);
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of("/\\") == std::string::npos &&
                     std::none_of(name.begin(), name.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 32; });
  if (!plain) {
    const std::optional<MusicKind> kind = DetectMusic(track.data);
    name = "track-" + std::to_string(number) +
           (kind == MusicKind::Mp3 ? ".mp3" : kind == MusicKind::Wav ? ".wav" : ".bin");
  }
  if (taken.contains(name)) name = std::to_string(number) + "-" + name;
  taken.insert(name);
  return name;
}

// Slide numbers padded to the same width, at least three digits, so that
// the files sort in showing order by any rule.
std::string SlideName(int number) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

void PrepareFolder(const fs::path& folder) {
  Env& env = Env::Default();
  if (env.Exists(folder.string())) {
    if (env.Kind(folder.string()) != PathKind::Directory)
      throw Exception(folder.string() + ": not a folder");
    OsStatus status;
    if (!env.List(folder.string(), &status).empty() || !status.Ok())
      throw Exception(folder.string() + ": the folder is not empty");
  } else if (const OsStatus made = env.CreateDirectories(folder.string()); !made.Ok()) {
    throw Exception(folder.string() + ": cannot make the folder (" + made.Text() + ")");
  }
}

void Extract(const ExtractOptions& options) {
  const fs::path folder(options.folder);
  bool prepared = false;
  OptionRecords show;
  std::vector<std::string> music;
  std::vector<ExtractedSlide> slides;
  SalvageReport report(options.salvage);
  const auto extract = [&](int number, const ShowRecordValues& values) {
    if (!prepared) PrepareFolder(folder), prepared = true;
    if (number == 1) {
      LoadRecords(values.options, show);
      const std::vector<MusicTrack> tracks = DecodeMusicBlob(values.music);
      if (tracks.empty()) return;
      Env::Default().CreateDirectories((folder / "music").string());
      std::set<std::string> taken;
      for (size_t i = 0; i < tracks.size(); ++i) {
        music.push_back("music/" + TrackFileName(tracks[i], i + 1, taken));
        WriteFile(folder / music.back(), tracks[i].data);
      }
      return;
    }
    const std::string name = SlideName(number - 1);
    ExtractedSlide& slide = slides.emplace_back();
    slide.picture = name + ".jpg";
    slide.caption = Windows1252ToUtf8(values.comment);
    LoadRecords(values.options, slide.options);
    WriteFile(folder / slide.picture, values.image);
    if (!slide.caption.empty()) WriteFile(folder / (name + ".txt"), slide.caption + "\n");
  };
  ReadShow(options.show, options.passwords, extract, report.Handler());
  if (!prepared) PrepareFolder(folder);
  // The manifest names what was written: a lost slide leaves a gap.
  WriteFile(folder / kManifestName, ManifestText(show, music, slides));
  report.Finish();
}

}  // namespace

void AddExtractCommand(CLI::App& tool) {
  auto options = std::make_shared<ExtractOptions>();
  CLI::App* extract = tool.add_subcommand(
      "extract", "Write a show's pictures (001.jpg, ...), captions (001.txt, ...), music "
                 "(music/NAME) and a manifest with its options (show.json, for make "
                 "--manifest) into DIR, a new or empty folder");
  extract->add_option("SHOW", options->show, "A show file, or a player with a show appended")
      ->required();
  extract->add_option("DIR", options->folder, "The folder to write into")->required();
  AddPasswordOptions(*extract, options->passwords);
  AddSalvageOption(*extract, options->salvage);
  extract->callback([options] { Extract(*options); });
}

}  // namespace quillo::pack
