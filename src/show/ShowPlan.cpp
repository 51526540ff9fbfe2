#include "show/ShowPlan.h"

#include <filesystem>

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
  const std::vector<TPropertySaver*> used = slide.options.Used();
  MemoryTable::Value options;
  if (!used.empty()) options = SaveOptionsText(used);
  return {std::move(options), std::nullopt, slide.caption, std::move(picture)};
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
