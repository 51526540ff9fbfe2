#include "show/ShowPlan.h"

#include <filesystem>

#include "base/Exception.h"
#include "show/InputFiles.h"

namespace quillo {

const std::vector<std::string> kShowRecordFields = {"Options", "Music", "Comment", "Image"};

std::vector<MusicTrack> LoadTracks(const std::vector<std::string>& music,
                                   std::vector<std::string>& problems) {
  std::vector<MusicTrack> tracks;
  for (const std::string& path : music) {
    try {
      tracks.push_back({std::filesystem::path(path).filename().string(), LoadMusic(path)});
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
