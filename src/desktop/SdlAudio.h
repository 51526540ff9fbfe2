#pragma once
// TSdlAudio: the music player's audio library on SDL2_mixer (MP3, WAV and OGG Vorbis).
// One stream plays at a time, as a playlist needs. The end of a stream is
// noticed on the mixer's thread and handed, through the poster given at
// construction, to the user-interface thread, where the sync callback runs;
// a stream freed before its notification arrives is not notified.
// Without an audio device every stream fails to be created (the show runs silent).
// All calls on the user-interface thread.

#include <SDL_mixer.h>

#include <functional>
#include <map>

#include "base/AudioLibrary.h"

namespace quillo {

class TSdlAudio : public IAudioLibrary {
 public:
  using Poster = std::function<void(std::function<void()>)>;  // runs work on the UI thread

  explicit TSdlAudio(Poster post);
  ~TSdlAudio() override;
  TSdlAudio(const TSdlAudio&) = delete;
  TSdlAudio& operator=(const TSdlAudio&) = delete;

  bool Ready() const { return open_; }
  // The music's volume, 0 to 100 (100 at first), and muting it, which keeps the volume.
  int Volume() const { return volume_; }
  void SetVolume(int percent);
  bool Muted() const { return muted_; }
  void SetMuted(bool muted);

  HSTREAM StreamCreateFile(bool mem, const void* file, uint64_t offset, uint64_t length,
                           uint32_t flags) override;
  uint32_t ChannelSetSync(HSTREAM handle, uint32_t type, uint64_t param, SYNCPROC proc,
                          void* user) override;
  bool StreamPlay(HSTREAM handle, bool flush, uint32_t flags) override;
  bool StreamFree(HSTREAM handle) override;

 private:
  struct Stream {
    Mix_Music* music = nullptr;
    SYNCPROC sync = nullptr;
    void* user = nullptr;
  };
  static void MusicFinished();  // on the mixer's thread
  void Ended(HSTREAM handle);   // on the UI thread

  Poster post_;
  bool open_ = false;
  std::map<HSTREAM, Stream> streams_;
  HSTREAM nextHandle_ = 1;
  HSTREAM playing_ = 0;
  int volume_ = 100;
  bool muted_ = false;
};

}  // namespace quillo
