#pragma once
// What a show will hold, before any file is read: the show-wide option
// records, the music files and the slides (picture file and its name,
// caption, the slide's own option records). Made from a folder or from a
// manifest; written by ShowWriter.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/FontOptions.h"
#include "settings/MainOptions.h"
#include "settings/SoundOptions.h"
#include "show/Captions.h"
#include "show/MemoryRecordSource.h"
#include "show/ShowContent.h"

namespace quillo {

struct OptionRecords {
  std::unique_ptr<TFontOptions> font = std::make_unique<TFontOptions>();
  std::unique_ptr<TMainOptions> main = std::make_unique<TMainOptions>();
  std::unique_ptr<TSoundOptions> sound = std::make_unique<TSoundOptions>();

  // In the order the player loads them.
  std::vector<TPropertySaver*> All() const { return {font.get(), main.get(), sound.get()}; }
  // Those with Use set: what a slide's options text holds.
  std::vector<TPropertySaver*> Used() const;
};

struct SlidePlan {
  std::string picture;  // path of the picture file
  // The picture file's own name (UTF-8); empty when the name is not UTF-8.
  std::string name;
  std::optional<Caption> caption;
  OptionRecords options;
};

struct ShowPlan {
  OptionRecords options;
  std::vector<std::string> music;  // paths of the tracks, in playing order
  std::vector<SlidePlan> slides;
  // The files read to make the plan: the manifest, the caption files.
  std::vector<std::string> otherFiles;
  // Files planning could not use (a caption file that is not text), each
  // "FILE: reason": problems, as a picture that does not load is one.
  std::vector<std::string> problems;
  // What planning left out or changed on purpose, each "FILE: what" (a file
  // of a kind a show does not hold, a value rounded to what a show stores):
  // told to the person packing, not problems.
  std::vector<std::string> notes;

  // A new last slide showing the picture file at path, named after it.
  SlidePlan& AddSlide(const std::string& path);
};

// The colour a slide's picture is shown on, as the player chooses it: the
// slide's own when its main options are used, else the show's. A converted
// picture's transparent parts are laid over it.
TColor SlideBackground(const ShowPlan& plan, const SlidePlan& slide);

// The show table's fields, in the order of the record values below.
extern const std::vector<std::string> kShowRecordFields;
// The playlist's tracks read from their files and checked; a track that
// cannot be played is left out and its problem ("FILE: reason") added to problems.
std::vector<MusicTrack> LoadTracks(const std::vector<std::string>& music,
                                   std::vector<std::string>& problems);
// The show record: the show-wide options and the playlist of tracks, whose
// names go into the sound options too.
std::vector<MemoryTable::Value> ShowRecordFor(const ShowPlan& plan,
                                              const std::vector<MusicTrack>& tracks);
// A slide's record with its picture file's bytes (none: no picture): the
// option records it uses, then its TQuilloSlide record (the Unicode caption
// and the picture's name) when either is there; the caption's
// Windows-1252 text as the "Comment".
std::vector<MemoryTable::Value> SlideRecordFor(const SlidePlan& slide, MemoryTable::Value picture);

// The manifest a folder may hold: when it does, it plans the folder's show.
inline constexpr const char* kFolderManifest = "show.json";

// From a folder: by its manifest when it holds one, else its pictures (by extension: .jpg .jpeg
// .jpe .jfif .png .bmp .gif .tif .tiff .webp .ppm .pgm, any letter case; hidden files left out)
// in natural name order, each captioned by the text file of the same name with .txt when there
// is one, and the .mp3, .wav and .ogg files of its music subfolder in natural name
// order, played in order and repeated. Raises when the folder holds no picture.
ShowPlan PlanFromFolder(const std::string& folder);

// From a JSON manifest (kManifestHelp says its format); relative paths are
// taken from the manifest's folder. Raises with the manifest's name and the
// place of the fault for every value it cannot use.
ShowPlan PlanFromManifest(const std::string& manifest);
extern const char* const kManifestHelp;

}  // namespace quillo
