/*
 * Adds the "make" subcommand, which builds a show file from a folder or a JSON manifest. Make runs
 * its steps in order: plan the show, refuse an OUT that is one of the inputs, print notes, write
 * the show under a temporary name, judge the files that failed, and only then rename the result to
 * OUT. With --exe, the show is written to a second temporary file and appended to a copy of the
 * player. Because the output is a PendingFile, any exception before Commit leaves OUT untouched.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include "Commands.h"
#include "PendingFile.h"
#include "ShowWriter.h"
#include "base/Exception.h"
#include "base/Windows1252.h"
#include "base/os/Env.h"
#include "desktop/FontLookup.h"
#include "show/ShowPlan.h"

namespace quillo::pack {

namespace {

// The defaults here (compression 0, block size 512, page size type 1) are the ones the help texts
// name.
struct MakeOptions {
  std::string out;
  std::string folder;
  std::string manifest;
  std::string player;
  bool force = false;
  bool skipBad = false;
  int compression = 0;
  int blockSize = 512;
  int pageSizeType = 1;
  ShowPasswords passwords;
};

constexpr const char* kMakeFooter = R"(
From a folder: as its show.json manifest says when it holds one, else its
pictures (.jpg .jpeg .jpe .jfif .png .bmp .gif .tif .tiff .webp .ppm .pgm)
in natural name order (img2 before img10), each captioned by the UTF-8 text
file of the same name with .txt when there is one (its final line break
dropped), and the .mp3, .wav and .ogg (Vorbis) files of its music/
subfolder, in name order, played in order and repeated. A JPEG is packed as
it is once it decodes whole; PNG, BMP, GIF (first frame), TIFF (first page),
WebP (first frame), PPM and PGM pictures are converted to JPEG, transparent
parts on the slide's background colour. Pictures of more than 64 megapixels
are refused.

Every file is read and checked by its content before anything is kept: the
files that cannot be packed are all listed, and nothing is written unless
--skip-bad is given. Files of kinds a show does not hold are named as
skipped, and a value the show stores otherwise (a delay of 2.5 s) is noted.
A line on standard output sums up what was made.

Compression: 0 or 1 (zlib) is recommended: pictures and music hardly
compress, and 2 and 3 (PPMd, which this player reads as well) are much
slower.
The player opens shows without passwords: a show made with --password or
--table-password is for other readers of the database only.

)";

// The narrowing casts rely on CLI11's range checks below: compression is 0 to 3 and the page size
// type is 0 to 2.
ShowStorage Storage(const MakeOptions& options) {
  ShowStorage storage;
  storage.compression = static_cast<uint8_t>(options.compression);
  storage.blockSize = options.blockSize;
  storage.tablePassword = options.passwords.table;
  storage.containerPassword = options.passwords.container;
  storage.pageSizeType = static_cast<TDatabaseFileMode>(options.pageSizeType);
  return storage;
}

// OUT may replace no file the show is made from, --force or not.
void RefuseOutputOverInput(const MakeOptions& options, const ShowPlan& plan) {
  // Empty entries, such as the folder when --manifest is used, are skipped below.
  std::vector<std::string> inputs = {options.folder, options.manifest, options.player};
  inputs.insert(inputs.end(), plan.otherFiles.begin(), plan.otherFiles.end());
  inputs.insert(inputs.end(), plan.music.begin(), plan.music.end());
  for (const SlidePlan& slide : plan.slides) inputs.push_back(slide.picture);
  // This runs before any PendingFile exists, so --force can never make an input the file that is
  // replaced.
  for (const std::string& input : inputs)
    if (!input.empty() && Env::Default().SameFile(options.out, input))
      throw Exception(options.out + ": is one of the show's inputs; choose another OUT");
}

// Fonts the show names that this computer does not have, as notes: the
// player draws such captions in its default font where the font is missing too.
void NoteMissingFonts(ShowPlan& plan) {
  // A std::set means a font named by the show and by many slides is noted only once, in sorted
  // order.
  std::set<std::string> fonts;
  // A font record counts only when it is marked in use.
  if (plan.options.font->Use) fonts.insert(Windows1252ToUtf8(plan.options.font->FontName));
  for (const SlidePlan& slide : plan.slides)
    if (slide.options.font->Use) fonts.insert(Windows1252ToUtf8(slide.options.font->FontName));
  for (const std::string& font : fonts)
    if (!font.empty() && !FontInstalled(font))
      plan.notes.push_back("font \"" + font +
                           "\" is not installed here; a player without it draws the captions in "
                           "its default font");
}

// Lists the files that could not be packed. Without --skip-bad, or when no
// slide is left, raises: nothing is written.
void Judge(const PackOutcome& outcome, const MakeOptions& options) {
  // The problems are listed in both modes; only the verb changes, for example "found 2 files that
  // cannot be packed:" without --skip-bad.
  if (!outcome.problems.empty()) {
    const size_t count = outcome.problems.size();
    std::fprintf(stderr, "quillo-pack: %s %zu %s that cannot be packed:\n",
                 options.skipBad ? "left out" : "found", count, count == 1 ? "file" : "files");
    for (const std::string& problem : outcome.problems)
      std::fprintf(stderr, "  %s\n", problem.c_str());
    // The exception comes only after the whole list is printed, so a single run shows every bad
    // file.
    if (!options.skipBad)
      throw Exception(
          "nothing was written (--skip-bad packs the rest and lists what it leaves out)");
  }
  // Zero packed slides fails even with --skip-bad, since a show needs at least one slide.
  if (outcome.slides == 0) throw Exception("no slide could be packed; nothing was written");
}

// Counted(1, "slide") gives "1 slide", Counted(3, "track") gives "3 tracks", and 0 gives "0
// tracks".
std::string Counted(int count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

void Make(const MakeOptions& options) {
  Env& env = Env::Default();
  // The start time is taken before planning, so the summary's seconds include reading and checking
  // the inputs.
  const uint64_t start = env.MonotonicMilliseconds();
  // Writing a show allocates and frees buffers of a picture's size over and
  // over; freed memory is kept for the next ones instead of fresh zeroed pages.
  env.KeepFreedMemoryForReuse();
  // Exactly one source is set: the option exclusion and the callback check rule out both and
  // neither.
  ShowPlan plan = options.manifest.empty() ? PlanFromFolder(options.folder)
                                           : PlanFromManifest(options.manifest);
  RefuseOutputOverInput(options, plan);
  NoteMissingFonts(plan);
  for (const std::string& note : plan.notes)
    std::fprintf(stderr, "quillo-pack: %s\n", note.c_str());
  // Created before any writing, so an existing OUT without --force, or a missing folder, fails
  // before time is spent packing.
  PendingFile out(options.out, options.force);
  PackOutcome outcome;
  if (options.player.empty()) {
    outcome = WriteShow(plan, out.Path(), Storage(options), options.skipBad);
    Judge(outcome, options);
  } else {
    // The show is made beside OUT under a temporary name of its own, never kept.
    PendingFile show(options.out, true);
    outcome = WriteShow(plan, show.Path(), Storage(options), options.skipBad);
    // Judged before WriteExecutable, so a rejected show never reaches the player copy.
    Judge(outcome, options);
    WriteExecutable(options.player, show.Path(), out.Path());
  }
  // Until this rename, OUT holds its old content or does not exist; if anything above raised, the
  // destructor deletes the temporary file.
  out.Commit();
  OsStatus status;
  // The made file is reopened only to read its size; if it cannot be opened, the summary shows 0.0
  // MB.
  const std::unique_ptr<OsFile> made = env.Open(options.out, OpenOptions{}, &status);
  const double megabytes = made ? static_cast<double>(made->Size()) / 1e6 : 0;
  const double seconds = static_cast<double>(env.MonotonicMilliseconds() - start) / 1e3;
  // A line such as "24 slides, 1 track, 12.3 MB, compression 0, 4.2 s", where 12,345,678 bytes
  // divided by 1e6 prints as 12.3.
  std::printf("%s, %s, %.1f MB, compression %d, %.1f s\n", Counted(outcome.slides, "slide").c_str(),
              Counted(outcome.tracks, "track").c_str(), megabytes, options.compression, seconds);
}

}  // namespace

// The list command uses this too, so both take the same two passwords.
void AddPasswordOptions(CLI::App& command, ShowPasswords& passwords) {
  command.add_option("--password", passwords.container,
                     "Password of the container (its pages are encrypted)");
  command.add_option("--table-password", passwords.table,
                     "Password of the show table (its records and blobs are encrypted)");
}

void AddMakeCommand(CLI::App& tool) {
  auto options = std::make_shared<MakeOptions>();
  CLI::App* make = tool.add_subcommand(
      "make", "Make a show OUT from a folder of pictures or from a manifest");
  make->add_option("OUT", options->out, "The show file to make")->required();
  CLI::Option* folder =
      make->add_option("DIR", options->folder, "Folder of pictures, captions and music/");
  CLI::Option* manifest =
      make->add_option("--manifest", options->manifest, "JSON manifest of the show (see below)");
  // excludes is symmetric in CLI11, so giving both DIR and --manifest is a parse error.
  folder->excludes(manifest);
  make->add_option("--exe", options->player,
                   "Write OUT as a copy of this player with the show appended (executable)");
  make->add_flag("--force", options->force, "Replace OUT when it exists");
  make->add_flag("--skip-bad", options->skipBad,
                 "Pack what can be packed and list the files left out (without it, any file "
                 "that cannot be packed stops the show: all of them are listed, nothing is "
                 "written)");
  make->add_option("--compression", options->compression,
                   "Blob compression: 0 none (default), 1 zlib, 2 and 3 PPMd")
      ->check(CLI::Range(0, 3));
  make->add_option("--block-size", options->blockSize,
                   "Blob block size in bytes, a multiple of 16 from 64 to 1048576 (default 512)")
      ->check(CLI::Range(64, 1 << 20))
      ->check([](const std::string& value) {
        return std::strtol(value.c_str(), nullptr, 10) % 16 == 0 ? std::string()
                                                                  : "must be a multiple of 16";
      });
  make->add_option("--page-size-type", options->pageSizeType,
                   "Container page size: 0 compact, 1 normal (default), 2 large")
      ->check(CLI::Range(0, 2));
  AddPasswordOptions(*make, options->passwords);
  make->footer(std::string(kMakeFooter) + kManifestHelp);
  // The option pointers are captured so the callback can count, at run time, which source was
  // actually given.
  make->callback([options, folder, manifest] {
    if (folder->count() == 0 && manifest->count() == 0)
      throw CLI::ValidationError("make", "needs a folder DIR or --manifest FILE");
    Make(*options);
  });
}

}  // namespace quillo::pack
