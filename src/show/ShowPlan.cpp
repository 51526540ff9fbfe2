#include "show/ShowPlan.h"

#include <filesystem>

#include "base/Windows1252.h"
#include "settings/QuilloSlide.h"
#include "show/InputFiles.h"
#include "show/ShowContent.h"

namespace quillo {

const std::vector<std::string> kShowRecordFields = {"Options", "Music", "Comment", "Image"};

std::vector<MemoryTable::Value> ShowRecordFor(const ShowPlan& plan) {
  std::vector<MusicTrack> tracks;
  TSoundOptions sound;
  plan.options.sound->AssignTo(sound);
  sound.MusicList.Clear();
  for (const std::string& path : plan.music) {
    tracks.push_back({std::filesystem::path(path).filename().string(), LoadMusic(path)});
    sound.MusicList.Add(tracks.back().name);
  }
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
  if (!own.Caption.empty() || !own.FileName.empty()) records.push_back(&own);
  MemoryTable::Value options;
  if (!records.empty()) options = SaveOptionsText(records);
  return {std::move(options), std::nullopt, std::move(comment), std::move(picture)};
}

SlidePlan& ShowPlan::AddSlide(const std::string& path) {
  SlidePlan& slide = slides.emplace_back();
  slide.picture = path;
  std::string name = std::filesystem::path(path).filename().string();
  if (Utf8Length(name)) slide.name = std::move(name);
  return slide;
}

std::vector<TPropertySaver*> OptionRecords::Used() const {
  std::vector<TPropertySaver*> used;
  if (font->Use) used.push_back(font.get());
  if (main->Use) used.push_back(main.get());
  if (sound->Use) used.push_back(sound.get());
  return used;
}

}  // namespace quillo
