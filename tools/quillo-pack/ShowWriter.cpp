#include "ShowWriter.h"

#include <malloc.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "InputFiles.h"
#include "Progress.h"
#include "base/Exception.h"
#include "brisa/container/ContainerLocation.h"
#include "brisa/container/DiskFile.h"
#include "brisa/container/HugeFile.h"
#include "show/QuilloViewerData.h"
#include "show/ShowContent.h"

namespace quillo::pack {

namespace {

const std::vector<std::string> kFieldNames = {"Options", "Music", "Comment", "Image"};

MemoryTable::Value SlideOptions(const OptionRecords& records) {
  const std::vector<TPropertySaver*> used = records.Used();
  if (used.empty()) return std::nullopt;
  return SaveOptionsText(used);
}

// The show record's values: the playlist's names go into the sound record too.
std::vector<MemoryTable::Value> ShowRecord(const ShowPlan& plan) {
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

// A player is an ELF executable, not a show file.
void CheckPlayer(const std::string& player, const std::optional<int64_t>& appendedShow) {
  std::ifstream file(player, std::ios::binary);
  char magic[4] = {};
  if (!file.read(magic, sizeof magic) || std::string_view(magic, 4) != "\x7f" "ELF")
    throw Exception(player + ": not a player executable");
  if (appendedShow && *appendedShow == 0) throw Exception(player + ": a show, not a player");
}

// The position of the show already appended to the file at path, if any.
std::optional<int64_t> AppendedShowStart(const std::string& path) {
  TBSFSDiskFile file(path, true, false);
  if (!file.Open(false)) throw Exception(path + ": cannot read the player");
  return FindContainerStart(file);
}

size_t PartCount(const std::string& show) {
  TBSFSHugeFile container(show, true, false, false, -1);
  if (!container.Open(false, false))
    throw Exception(show + ": cannot reopen the show (" + container.FailureReason() + ")");
  const size_t parts = container.Parts().size();
  container.Close();
  return parts;
}

void CopyBytes(std::ifstream& from, std::ofstream& to, std::streamsize count,
               const std::string& source) {
  std::vector<char> buffer(1 << 20);
  while (count != 0) {
    const std::streamsize chunk =
        count < 0 ? static_cast<std::streamsize>(buffer.size())
                  : std::min<std::streamsize>(count, static_cast<std::streamsize>(buffer.size()));
    from.read(buffer.data(), chunk);
    const std::streamsize got = from.gcount();
    if (got == 0 && count < 0) return;
    if (got != chunk && count >= 0) throw Exception(source + ": cannot read the file");
    to.write(buffer.data(), got);
    if (count > 0) count -= got;
  }
}

}  // namespace

void WriteShow(const ShowPlan& plan, const std::string& fileName, const ShowStorage& storage) {
  ShowDatabaseWriter writer(fileName, kShowTableName, kFieldNames, storage);
  writer.Add(ShowRecord(plan));
  Progress progress("Packing slides", static_cast<int64_t>(plan.slides.size()));
  for (const SlidePlan& slide : plan.slides) {
    std::string picture = LoadPicture(slide.picture);
    const auto bytes = static_cast<int64_t>(picture.size());
    writer.Add({SlideOptions(slide.options), std::nullopt, slide.caption, std::move(picture)});
    progress.Step(bytes);
  }
  writer.Close();
}

void WriteExecutable(const std::string& player, const std::string& show, const std::string& out) {
  if (const size_t parts = PartCount(show); parts != 1)
    throw Exception("--exe: the show spans " + std::to_string(parts) +
                    " part files; only a show in one part can be appended to the player");
  const std::optional<int64_t> appended = AppendedShowStart(player);
  CheckPlayer(player, appended);
  std::ifstream playerFile(player, std::ios::binary), showFile(show, std::ios::binary);
  std::ofstream target(out, std::ios::binary | std::ios::trunc);
  if (!playerFile) throw Exception(player + ": cannot read the player");
  if (!showFile || !target) throw Exception(out + ": cannot write it");
  CopyBytes(playerFile, target, appended ? *appended : -1, player);
  CopyBytes(showFile, target, -1, show);
  target.close();
  if (!target) throw Exception(out + ": cannot write it");
  if (chmod(out.c_str(), 0755) != 0) throw Exception(out + ": cannot make it executable");
}

void KeepFreedMemoryForReuse() {
  // Buffers up to 32 MiB come from the heap, and up to 512 MiB of freed
  // heap stays with the process.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

}  // namespace quillo::pack
