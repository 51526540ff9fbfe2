/*
 * Declares the music record's stored properties, reads the "Music" blob into MusicList, and plays
 * the tracks through IAudioLibrary. Play starts the track at Index; the end-of-stream sync calls
 * EndSync, then TrackEnded, which asks ChooseNext whether to go on. Stop and the destructor free
 * the stream. The stream plays straight from a track buffer owned by MusicList, so the stream is
 * freed before the tracks.
 */
#include "settings/SoundOptions.h"

#include <memory>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "base/Random.h"

namespace quillo {

namespace {

constexpr int64_t kMusicHeaderSize = 2;

// A length field of a track record: it must fit in what is left of the blob.
int32_t ReadLength(TMemoryStream& blob) {
  char bytes[4];
  blob.ReadBuffer(bytes, sizeof bytes);
  const int32_t length = LoadLE<int32_t>(bytes);
  // Example: in a blob of 100 bytes with the position at 10 after this field, a length above 90
  // raises.
  if (length < 0 || length > blob.Size() - blob.Position()) throw EReadError("Stream read error");
  return length;
}

}  // namespace

TSoundOptions::TSoundOptions() : TPropertySaver("TSoundOptions") {}

TSoundOptions::~TSoundOptions() {
  ReleaseStream();
  ClearMusic();
}

const PropertyTable& TSoundOptions::Properties() const {
  static const PropertyTable table = InheritProperties(
      TPropertySaver::Properties(), {
                                        BooleanProperty("Use", &TSoundOptions::Use),
                                        BooleanProperty("Random", &TSoundOptions::Random),
                                        BooleanProperty("RepeatMusic", &TSoundOptions::RepeatMusic),
                                        StringListProperty("MusicList", &TSoundOptions::MusicList),
                                    });
  return table;
}

void TSoundOptions::ResetDefaults() {
  TPropertySaver::ResetDefaults();
  Use = false;
  Index = 0;
}

void TSoundOptions::LoadMusic(TStream& music) {
  ClearMusic();
  TMemoryStream blob;
  blob.LoadFromStream(music);
  // The 2-byte header is skipped unread.
  blob.SetPosition(kMusicHeaderSize);
  while (blob.Position() < blob.Size()) {
    std::string name(static_cast<size_t>(ReadLength(blob)), '\0');
    blob.ReadBuffer(name.data(), static_cast<int64_t>(name.size()));
    auto track = std::make_unique<TMemoryStream>();
    // CopyFrom takes a count of 0 as "everything": an empty track copies nothing.
    if (const int32_t length = ReadLength(blob); length > 0) track->CopyFrom(blob, length);
    MusicList.AddObject(std::move(name), std::move(track));
  }
}

void TSoundOptions::ClearMusic() {
  MusicList.Clear();
}

void TSoundOptions::Play() {
  if (!Audio) return;
  // The attempts are bounded by the track count, so a list where every track fails ends instead of
  // looping. Example: 3 failing tracks in order move Index to 1, 2 and 3, and the loop stops after
  // three tries.
  for (int failed = 0; failed < MusicList.Count(); ++failed) {
    if (StartTrack() || !ChooseNext()) return;
  }
}

bool TSoundOptions::StartTrack() {
  if (Random)
    Index = static_cast<int32_t>(quillo::Random(static_cast<uint32_t>(MusicList.Count())));
  const std::string_view track =
      static_cast<const TMemoryStream*>(MusicList.Objects(Index))->Bytes();
  // The stream reads the track's bytes in place, so the buffer must outlive the stream.
  Stream = Audio->StreamCreateFile(true, track.data(), 0, track.size(), 0);
  if (Stream != 0) {
    // The sync passes this object, so the record must outlive the stream.
    Audio->ChannelSetSync(Stream, BASS_SYNC_END, 0, &TSoundOptions::EndSync, this);
    Audio->StreamPlay(Stream, true, 0);
  }
  // In order, Index moves past the track whether or not it started, so a failed track is not
  // retried at once.
  if (!Random) ++Index;
  return Stream != 0;
}

bool TSoundOptions::ChooseNext() {
  if (Stopped) return false;
  const int count = MusicList.Count();
  // With Random and two or more tracks, the music goes on until Stop whatever RepeatMusic says;
  // with one track, Index stays 0 and the track plays again.
  if (Random && count >= 2) return true;
  if (RepeatMusic && Index >= count) {
    Index = 0;
    return true;
  }
  return Index < count;
}

void TSoundOptions::TrackEnded() {
  // A notification arriving after Stop does nothing.
  if (Stopped) return;
  ReleaseStream();
  if (ChooseNext()) Play();
}

void TSoundOptions::Stop() {
  Stopped = true;
  ReleaseStream();
}

void TSoundOptions::ReleaseStream() {
  if (Audio && Stream != 0) Audio->StreamFree(Stream);
  Stream = 0;
}

void TSoundOptions::EndSync(uint32_t, uint32_t, uint32_t, void* user) {
  static_cast<TSoundOptions*>(user)->TrackEnded();
}

}  // namespace quillo
