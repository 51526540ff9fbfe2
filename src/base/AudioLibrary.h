#pragma once
// The four calls the music player makes on its audio library: a stream over
// an audio file held in memory, a notification at the end of a stream, play,
// and free. Handles are non-zero; 0 means "no stream".
//
// An implementation delivers the end-of-stream notification on the
// user-interface thread, so the playlist is only ever touched there.

#include <cstdint>

namespace quillo {

using HSTREAM = uint32_t;
inline constexpr uint32_t BASS_SYNC_END = 2;  // the sync type "end of stream"

// A sync callback: sync handle, channel, data, user value.
using SYNCPROC = void (*)(uint32_t handle, uint32_t channel, uint32_t data, void* user);

class IAudioLibrary {
 public:
  virtual ~IAudioLibrary() = default;
  // A stream over length bytes at file + offset (mem: file is a memory
  // address); 0 when the data cannot be decoded. The memory must outlive it.
  virtual HSTREAM StreamCreateFile(bool mem, const void* file, uint64_t offset, uint64_t length,
                                   uint32_t flags) = 0;
  // Calls proc(sync, channel, 0, user) when the stream reaches its end.
  virtual uint32_t ChannelSetSync(HSTREAM handle, uint32_t type, uint64_t param, SYNCPROC proc,
                                  void* user) = 0;
  virtual bool StreamPlay(HSTREAM handle, bool flush, uint32_t flags) = 0;
  // Stops the stream and releases it; its end is no longer notified.
  virtual bool StreamFree(HSTREAM handle) = 0;
};

}  // namespace quillo
