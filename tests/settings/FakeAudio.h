#pragma once
// An audio library that plays nothing: it records every call, names each
// stream after the track data it was created over, and ends the playing
// stream on request. Data starting with "bad" cannot be decoded.

#include <string>
#include <vector>

#include "base/AudioLibrary.h"

namespace quillo {

class FakeAudio : public IAudioLibrary {
 public:
  HSTREAM StreamCreateFile(bool mem, const void* file, uint64_t offset, uint64_t length,
                           uint32_t flags) override {
    const std::string data(static_cast<const char*>(file), length);
    calls.push_back("create " + data +
                    (mem && offset == 0 && flags == 0 ? "" : " (odd arguments)"));
    if (data.starts_with("bad")) return 0;
    streams.push_back(data);
    return static_cast<HSTREAM>(streams.size());
  }
  uint32_t ChannelSetSync(HSTREAM handle, uint32_t type, uint64_t param, SYNCPROC proc,
                          void* user) override {
    calls.push_back("sync " + std::to_string(handle) +
                    (type == BASS_SYNC_END && param == 0 ? "" : " (odd arguments)"));
    sync = proc;
    syncUser = user;
    syncHandle = handle;
    return 1;
  }
  bool StreamPlay(HSTREAM handle, bool flush, uint32_t flags) override {
    calls.push_back("play " + std::to_string(handle) +
                    (flush && flags == 0 ? "" : " (odd arguments)"));
    playing = streams.at(handle - 1);
    return true;
  }
  bool StreamFree(HSTREAM handle) override {
    calls.push_back("free " + std::to_string(handle));
    if (handle == syncHandle) sync = nullptr;
    playing.clear();
    return true;
  }

  // The playing stream reaches its end; false when no end is registered.
  bool EndTrack() {
    if (!sync) return false;
    SYNCPROC proc = sync;
    sync = nullptr;
    playing.clear();
    proc(1, syncHandle, 0, syncUser);
    return true;
  }

  std::vector<std::string> calls;
  std::vector<std::string> streams;  // the data of stream i + 1
  std::string playing;
  SYNCPROC sync = nullptr;
  void* syncUser = nullptr;
  HSTREAM syncHandle = 0;
};

}  // namespace quillo
