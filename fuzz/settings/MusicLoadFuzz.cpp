// Loads any bytes as a show's "Music" blob and plays the playlist through an
// audio library that accepts every track and ends each at once: parsing
// checks every length, and the playlist rules always come to rest.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "settings/SoundOptions.h"

namespace {

class SilentAudio : public quillo::IAudioLibrary {
 public:
  quillo::HSTREAM StreamCreateFile(bool, const void*, uint64_t, uint64_t length,
                                   uint32_t) override {
    return length % 3 == 0 ? 0 : ++next_;  // some tracks cannot be decoded
  }
  uint32_t ChannelSetSync(quillo::HSTREAM, uint32_t, uint64_t, quillo::SYNCPROC, void*) override {
    return 1;
  }
  bool StreamPlay(quillo::HSTREAM, bool, uint32_t) override { return true; }
  bool StreamFree(quillo::HSTREAM) override { return true; }

 private:
  quillo::HSTREAM next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  SilentAudio audio;
  TSoundOptions sound;
  sound.Audio = &audio;
  sound.Random = size % 2 == 1;
  sound.RepeatMusic = size % 4 >= 2;
  TMemoryStream blob(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    sound.LoadMusic(blob);
  } catch (const EReadError&) {
  }
  sound.Play();
  for (int i = 0; i < 50 && sound.Stream != 0; ++i) sound.TrackEnded();
  sound.Stop();
  return 0;
}
