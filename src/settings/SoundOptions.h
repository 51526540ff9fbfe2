#pragma once
// TSoundOptions: the music settings, stored under "TSoundOptions", and the
// playlist that plays them. MusicList holds one line per track, each owning
// the track's data (a TMemoryStream); Index, Stopped and Stream belong to
// playback and are not stored.
//
// The "Music" blob: a 2-byte header (ignored), then track records to its end,
// each little-endian: int32 name length, name bytes, int32 data length, data
// (a whole MP3, WAV or OGG Vorbis file).
//
// Playback runs on the user-interface thread only: the audio library hands
// its end-of-stream notification to that thread. Not thread-safe.

#include <cstdint>

#include "base/AudioLibrary.h"
#include "base/Stream.h"
#include "base/StringList.h"
#include "settings/PropertySaver.h"

namespace quillo {

class TSoundOptions : public TPropertySaver {
 public:
  TSoundOptions();
  ~TSoundOptions() override;  // releases a stream still playing, then the track buffers

  bool Use = false;
  bool Random = false;
  bool RepeatMusic = false;
  TStringList MusicList;

  int32_t Index = 0;     // in order: the next track to play; random: the one playing
  bool Stopped = false;  // set for good when playback stops
  HSTREAM Stream = 0;    // the audio stream playing now; 0 when none

  IAudioLibrary* Audio = nullptr;  // where the music plays; none: the show is silent

  const PropertyTable& Properties() const override;
  void ResetDefaults() override;  // Use := false, Index := 0; the other fields stay

  // Fills the playlist from the whole "Music" blob in music (read from its
  // start). A track record running past the end raises EReadError; the tracks
  // read before it stay. A track with data length 0 holds no data.
  void LoadMusic(TStream& music);
  void ClearMusic();  // frees every track buffer, then empties MusicList
  // Starts the track at Index (a random one with Random set). A track that
  // cannot be decoded counts as ended at once; when every track failed in a
  // row the music ends.
  void Play();
  void TrackEnded();  // the end of the playing track: the next one, by the playlist rules
  void Stop();        // stops playback for good

 private:
  bool StartTrack();  // false when the track's stream could not be created
  bool ChooseNext();  // true when another track should play (Index set for it)
  void ReleaseStream();
  static void EndSync(uint32_t handle, uint32_t channel, uint32_t data, void* user);
};

}  // namespace quillo
