/*
 * Packs a planned show into a new database through ShowDatabaseWriter, and builds a player with a
 * show appended. WriteShow writes the show record first and then one record per slide. It collects
 * unusable input files as problems in its outcome instead of raising. WriteExecutable checks that
 * the show is in one part, then checks the player and finds any show already on it. Only after
 * that does it create out and copy the player's bytes, up to that show, followed by the whole show
 * file.
 */
#include "ShowWriter.h"

#include "Progress.h"
#include "base/Exception.h"
#include "base/FileStream.h"
#include "base/os/Env.h"
#include "brisa/container/ContainerLocation.h"
#include "brisa/container/DiskFile.h"
#include "brisa/container/PartChain.h"
#include "show/InputFiles.h"
#include "show/PlayerMark.h"
#include "show/PlayerStartup.h"
#include "show/ShowContent.h"

namespace quillo::pack {

namespace {

// Larger than any player, sanitizer builds included.
constexpr int64_t kMaxPlayerSize = int64_t{1} << 30;

// A player carries the player's mark before any show appended to it (a show
// file, with nothing before its show, carries none).
void CheckPlayer(EngineFile& file, const std::string& player,
                 const std::optional<int64_t>& appendedShow) {
  // With a show appended, only the bytes before it are scanned for the mark; otherwise the whole
  // file is.
  const int64_t size = appendedShow.value_or(file.Size());
  // The cap keeps the buffer below one gibibyte before it is allocated.
  if (size > kMaxPlayerSize) throw Exception(player + ": not a player executable");
  std::string bytes(static_cast<size_t>(size), '\0');
  file.SetPosition(0);
  file.ReadBuffer(bytes.data(), size);
  if (bytes.find(PlayerMark()) == std::string::npos)
    throw Exception(player + ": not a player executable");
}

size_t PartCount(const std::string& show) {
  // The container is opened only to count its parts and is closed before returning.
  PartChain container(show, true, false, false, -1);
  if (!container.Open(false, false))
    throw Exception(show + ": cannot reopen the show (" + container.FailureReason() + ")");
  const size_t parts = container.Parts().size();
  container.Close();
  return parts;
}

// Copies the first count bytes of the file at source (all of it when count
// is negative) to the end of target.
void Append(TStream& target, const std::string& source, int64_t count, const std::string& out) {
  std::unique_ptr<TFileStream> from;
  try {
    from = std::make_unique<TFileStream>(source, FileMode::OpenRead);
  } catch (const EStreamError&) {
    throw Exception(source + ": cannot read the file");
  }
  // A negative count copies the whole source, as for a player with no show appended.
  if (count < 0) count = from->Size();
  try {
    target.CopyFrom(*from, count);
  } catch (const EReadError&) {
    throw Exception(source + ": cannot read the file");
  } catch (const EWriteError&) {
    throw Exception(out + ": cannot write it");
  }
}

}  // namespace

PackOutcome WriteShow(const ShowPlan& plan, const std::string& fileName, const ShowStorage& storage,
                      bool packAroundProblems) {
  // Starting from the plan's problems means that a plan with problems stops slides from being
  // written from the first slide on.
  PackOutcome outcome{.problems = plan.problems};
  // Track failures are added to the problems before any slide is checked.
  const std::vector<MusicTrack> tracks = LoadTracks(plan.music, outcome.problems);
  outcome.tracks = static_cast<int>(tracks.size());
  ShowDatabaseWriter writer(fileName, kShowTableName, kShowRecordFields, storage);
  writer.Add(ShowRecordFor(plan, tracks));
  Progress progress("Packing slides", static_cast<int64_t>(plan.slides.size()));
  for (const SlidePlan& slide : plan.slides) {
    std::string picture;
    try {
      picture = LoadPicture(slide.picture, SlideBackground(plan, slide));
    } catch (const Exception& e) {
      outcome.problems.push_back(e.what());
      // A failed picture still counts as a step, with zero bytes.
      progress.Step(0);
      continue;
    }
    const auto bytes = static_cast<int64_t>(picture.size());
    // outcome.slides counts only slides actually written; later slides are still loaded and
    // checked.
    if (outcome.problems.empty() || packAroundProblems) {
      writer.Add(SlideRecordFor(slide, std::move(picture)));
      ++outcome.slides;
    }
    progress.Step(bytes);
  }
  writer.Close();
  return outcome;
}

void WriteExecutable(const std::string& player, const std::string& show, const std::string& out) {
  // The part check runs before anything is opened, so a rejected show leaves out uncreated.
  if (const size_t parts = PartCount(show); parts != 1)
    throw Exception("--exe: the show spans " + std::to_string(parts) +
                    " part files; only a show in one part can be appended to the player");
  std::optional<int64_t> appended;
  {
    DiskFile file(player, {.readOnly = true});
    if (!file.Open(false)) throw Exception(player + ": cannot read the player");
    // A show already appended to the player is left out of the copy.
    appended = FindContainerStart(file);
    CheckPlayer(file, player, appended);
  }
  {
    std::unique_ptr<TFileStream> target;
    try {
      target = std::make_unique<TFileStream>(out, FileMode::Create);
    } catch (const EStreamError&) {
      throw Exception(out + ": cannot write it");
    }
    // The appended offset becomes the byte count, so an earlier show is dropped.
    Append(*target, player, appended.value_or(-1), out);
    Append(*target, show, -1, out);
  }
  // The stream's scope has closed out by now.
  if (!Env::Default().MakeExecutable(out).Ok())
    throw Exception(out + ": cannot make it executable");
}

}  // namespace quillo::pack
