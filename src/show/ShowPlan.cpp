/*
 * Turns a ShowPlan into the values of the show table's records. The show record is built from the
 * show-wide options and the loaded tracks. Each slide gets one record from its used options, its
 * caption and its picture bytes. Values follow kShowRecordFields order, and a null value leaves
 * its field NULL.
 */
#include "show/ShowPlan.h"

#include "base/Exception.h"
#include "base/PathNames.h"
#include "base/Windows1252.h"
#include "settings/QuilloSlide.h"
#include "show/InputFiles.h"

namespace quillo {

const std::vector<std::string> kShowRecordFields = {"Options", "Music", "Comment", "Image"};

std::vector<MusicTrack> LoadTracks(const std::vector<std::string>& music,
                                   std::vector<std::string>& problems) {
  std::vector<MusicTrack> tracks;
  for (const std::string& path : music) {
    // Only Exception is caught here. A track that fails with it is skipped and the others are
    // kept, while any other exception leaves LoadTracks.
    try {
      tracks.push_back({PathFileName(path), LoadMusic(path)});
    } catch (const Exception& e) {
      problems.push_back(e.what());
    }
  }
  return tracks;
}

std::vector<MemoryTable::Value> ShowRecordFor(const ShowPlan& plan,
                                              const std::vector<MusicTrack>& tracks) {
  TSoundOptions sound;
  plan.options.sound->AssignTo(sound);
  // The copied sound options keep the show's settings but list exactly the loaded tracks. They are
  // used only when at least one track loaded.
  sound.MusicList.Clear();
  for (const MusicTrack& track : tracks) sound.MusicList.Add(track.name);
  sound.Use = !tracks.empty();
  MemoryTable::Value music;
  if (!tracks.empty()) music = EncodeMusicBlob(tracks);
  const std::string options =
      SaveOptionsText({plan.options.font.get(), plan.options.main.get(), &sound});
  return {options, std::move(music), std::nullopt, std::nullopt};
}

std::vector<MemoryTable::Value> SlideRecordFor(const SlidePlan& slide, MemoryTable::Value picture) {
  std::vector<TPropertySaver*> records = slide.options.Used();
  TQuilloSlide own;
  own.FileName = slide.name;
  MemoryTable::Value comment;
  if (slide.caption) {
    comment = slide.caption->comment;
    own.Caption = slide.caption->unicode.value_or("");
  }
  // A slide with no caption, no UTF-8 name and no used options gets a null Options value.
  if (!own.Caption.empty() || !own.FileName.empty()) records.push_back(&own);
  MemoryTable::Value options;
  if (!records.empty()) options = SaveOptionsText(records);
  return {std::move(options), std::nullopt, std::move(comment), std::move(picture)};
}

SlidePlan& ShowPlan::AddSlide(const std::string& path) {
  SlidePlan& slide = slides.emplace_back();
  slide.picture = path;
  std::string name = PathFileName(path);
  // The name is kept only when Utf8Length gives a non-zero count for it.
  if (Utf8Length(name)) slide.name = std::move(name);
  return slide;
}

TColor SlideBackground(const ShowPlan& plan, const SlidePlan& slide) {
  return (slide.options.main->Use ? *slide.options.main : *plan.options.main).BackgroundColor;
}

std::vector<TPropertySaver*> OptionRecords::Used() const {
  std::vector<TPropertySaver*> used;
  if (font->Use) used.push_back(font.get());
  if (main->Use) used.push_back(main.get());
  if (sound->Use) used.push_back(sound.get());
  return used;
}

}  // namespace quillo
