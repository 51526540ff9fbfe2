/*
 * Plays music held in memory through SDL_mixer behind the stream interface, keeping each loaded
 * Mix_Music under a handle counted from 1. The mixer's finished hook is one per process, so it
 * reads two atomics: the open player and the handle now playing. StreamPlay and StreamFree set
 * playingHandle to 0 before halting, so a halt they cause is not reported; a natural end is posted
 * to the UI thread, where Ended looks the handle up again before running its sync.
 */
#include "desktop/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace quillo {

namespace {

// The mixer has one end-of-music hook for the process: it reports to the one open player.
std::atomic<TSdlAudio*> activePlayer{nullptr};
std::atomic<HSTREAM> playingHandle{0};
constexpr uint32_t kSyncHandle = 1;

}  // namespace

TSdlAudio::TSdlAudio(Poster post) : post_(std::move(post)) {
  // On any failure here open_ stays false, and StreamCreateFile then returns 0 for every stream.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  // WAV needs no decoder library; the mixer tells the others apart by content.
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  activePlayer = this;
  Mix_HookMusicFinished(&TSdlAudio::MusicFinished);
}

TSdlAudio::~TSdlAudio() {
  if (!open_) return;
  Mix_HookMusicFinished(nullptr);
  activePlayer = nullptr;
  Mix_HaltMusic();
  for (auto& [handle, stream] : streams_) Mix_FreeMusic(stream.music);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

HSTREAM TSdlAudio::StreamCreateFile(bool mem, const void* file, uint64_t offset, uint64_t length,
                                    uint32_t) {
  // Only memory sources are taken; handle 0 is the failure value, and length must fit the int that
  // SDL_RWFromConstMem takes.
  if (!open_ || !mem || !file || length == 0 ||
      length > uint64_t{std::numeric_limits<int>::max()} - offset)
    return 0;
  SDL_RWops* source =
      SDL_RWFromConstMem(static_cast<const char*>(file) + offset, static_cast<int>(length));
  // With freesrc 1 the mixer owns and closes the RWops.
  Mix_Music* music = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
  if (!music) return 0;
  const HSTREAM handle = nextHandle_++;
  streams_[handle].music = music;
  return handle;
}

uint32_t TSdlAudio::ChannelSetSync(HSTREAM handle, uint32_t type, uint64_t, SYNCPROC proc,
                                   void* user) {
  const auto it = streams_.find(handle);
  // Only end syncs are kept, one per stream; a later call replaces the earlier callback.
  if (it == streams_.end() || type != BASS_SYNC_END) return 0;
  it->second.sync = proc;
  it->second.user = user;
  return kSyncHandle;
}

void TSdlAudio::SetVolume(int percent) {
  volume_ = std::clamp(percent, 0, 100);
  SetMuted(muted_);
}

void TSdlAudio::SetMuted(bool muted) {
  muted_ = muted;
  if (open_) Mix_VolumeMusic(muted_ ? 0 : volume_ * MIX_MAX_VOLUME / 100);
}

bool TSdlAudio::StreamPlay(HSTREAM handle, bool, uint32_t) {
  const auto it = streams_.find(handle);
  if (it == streams_.end()) return false;
  // Cleared before halting so the hook, if it fires, finds 0 and reports nothing.
  playingHandle = 0;
  Mix_HaltMusic();
  playingHandle = handle;
  playing_ = handle;
  if (Mix_PlayMusic(it->second.music, 0) == 0) return true;
  playingHandle = 0;
  playing_ = 0;
  // Ended runs later from the UI thread's loop, not inside this call.
  post_([this, handle] { Ended(handle); });  // it will never play: it ends now
  return false;
}

bool TSdlAudio::StreamFree(HSTREAM handle) {
  const auto it = streams_.find(handle);
  if (it == streams_.end()) return false;
  if (playing_ == handle) {
    playingHandle = 0;  // halting is not an end to report
    playing_ = 0;
    Mix_HaltMusic();
  }
  Mix_FreeMusic(it->second.music);
  streams_.erase(it);
  return true;
}

void TSdlAudio::MusicFinished() {
  TSdlAudio* player = activePlayer.load();
  // The exchange lets each end be taken once, even if the hook fires again.
  const HSTREAM handle = playingHandle.exchange(0);
  if (player && handle != 0) player->post_([player, handle] { player->Ended(handle); });
}

void TSdlAudio::Ended(HSTREAM handle) {
  // Nothing runs unless this player is still the registered one, and the stream must still exist
  // with a sync set.
  if (activePlayer.load() != this) return;
  const auto it = streams_.find(handle);
  if (it == streams_.end() || !it->second.sync) return;
  if (playing_ == handle) playing_ = 0;
  it->second.sync(kSyncHandle, handle, 0, it->second.user);
}

}  // namespace quillo
