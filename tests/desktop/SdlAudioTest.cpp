/*
 * Tests the SDL audio back end under SDL's dummy driver: streams built from in-memory WAV and Ogg
 * data, end-of-stream syncs, volume and muting, and rejected input. The fixture's poster only
 * queues work, so a sync callback reaches a test solely when RunPosted drains that queue on the
 * test's thread. CountEnd checks that thread and counts the ends. SetUp points SDL at the dummy
 * driver before building TSdlAudio, so no sound device is needed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/LittleEndian.h"
#include "desktop/SdlAudio.h"

namespace quillo {
namespace {

// A 16-bit mono PCM WAV file of silence.
std::string Wav(int milliseconds) {
  constexpr uint32_t kRate = 8000;
  // At 8000 samples per second and 2 bytes per sample, 100 ms gives 8000 * 2 * 100 / 1000 = 1600
  // data bytes.
  const uint32_t bytes = kRate * 2 * milliseconds / 1000;
  std::string wav = "RIFF";
  // The RIFF size counts everything after this field: 4 bytes of WAVE, 24 of the fmt chunk and 8
  // of the data header make 36, plus the samples.
  AppendLE<uint32_t>(wav, 36 + bytes);
  wav += "WAVEfmt ";
  AppendLE<uint32_t>(wav, 16);
  // Format tag 1 is uncompressed PCM, then one channel.
  AppendLE<uint16_t>(wav, 1);
  AppendLE<uint16_t>(wav, 1);
  AppendLE<uint32_t>(wav, kRate);
  // Byte rate and block align follow from one 16-bit channel: rate * 2 bytes per second, 2 bytes
  // per frame.
  AppendLE<uint32_t>(wav, kRate * 2);
  AppendLE<uint16_t>(wav, 2);
  AppendLE<uint16_t>(wav, 16);
  wav += "data";
  AppendLE<uint32_t>(wav, bytes);
  return wav + std::string(bytes, '\0');
}

// Posted work is kept, as a window's queue would, and run on the test's thread.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is set before TSdlAudio is built, so SDL opens the dummy output; the 1 overwrites any
    // value already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The poster may be called from the audio thread, so it only appends under the mutex; nothing
    // runs until RunPosted.
    audio_ = std::make_unique<TSdlAudio>([this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      posted_.push_back(std::move(work));
    });
    ASSERT_TRUE(audio_->Ready()) << SDL_GetError();
  }
  // Runs posted work until `until` holds or two seconds pass.
  bool RunPosted(const std::function<bool()>& until) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!until() && std::chrono::steady_clock::now() < end) {
      std::vector<std::function<void()>> work;
      {
        std::lock_guard lock(mutex_);
        // Swapping empties the shared queue under the lock. The work then runs unlocked, so work
        // that posts again cannot deadlock on the non-recursive mutex.
        work.swap(posted_);
      }
      for (auto& w : work) w();
      // The short sleep gives the audio thread time between polls; the deadline ends the loop even
      // if nothing arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The condition is checked once more, so one met by the last batch still counts.
    return until();
  }
  static void CountEnd(uint32_t, uint32_t, uint32_t, void* user) {
    // Fails if a sync callback runs anywhere but through the poster on the test's thread.
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++*static_cast<int*>(user);
  }

  // This is captured during static initialisation, which runs on the main thread that gtest runs
  // tests on.
  static inline std::thread::id mainThread = std::this_thread::get_id();
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::unique_ptr<TSdlAudio> audio_;
};

// Every kind of music a show holds plays from memory to its end.
TEST_F(AudioTest, EndOfStreamComesThroughThePoster) {
  std::ifstream ogg(QUILLO_TEST_DATA "/music/silence.ogg", std::ios::binary);
  // The second entry reads the whole Ogg fixture; an unopened file gives an empty string, which
  // the starts_with check catches.
  const std::string music[] = {Wav(100), {std::istreambuf_iterator<char>(ogg), {}}};
  ASSERT_TRUE(music[1].starts_with("OggS"));
  for (const std::string& bytes : music) {
    const HSTREAM stream = audio_->StreamCreateFile(true, bytes.data(), 0, bytes.size(), 0);
    ASSERT_NE(stream, 0u) << bytes.substr(0, 4);
    int ended = 0;
    EXPECT_NE(audio_->ChannelSetSync(stream, BASS_SYNC_END, 0, &AudioTest::CountEnd, &ended), 0u);
    EXPECT_TRUE(audio_->StreamPlay(stream, true, 0));
    EXPECT_TRUE(RunPosted([&] { return ended == 1; })) << bytes.substr(0, 4);
    // The second free fails because the handle is already gone.
    EXPECT_TRUE(audio_->StreamFree(stream));
    EXPECT_FALSE(audio_->StreamFree(stream));
  }
}

TEST_F(AudioTest, FreedStreamIsNotNotified) {
  const std::string wav = Wav(2000);
  const HSTREAM stream = audio_->StreamCreateFile(true, wav.data(), 0, wav.size(), 0);
  int ended = 0;
  audio_->ChannelSetSync(stream, BASS_SYNC_END, 0, &AudioTest::CountEnd, &ended);
  audio_->StreamPlay(stream, true, 0);
  audio_->StreamFree(stream);
  // The 2-second WAV is freed just after starting, so no end may arrive within RunPosted's two
  // seconds; false is the pass.
  EXPECT_FALSE(RunPosted([&] { return ended != 0; }));
}

TEST_F(AudioTest, VolumeAndMuting) {
  EXPECT_EQ(audio_->Volume(), 100);
  audio_->SetVolume(40);
  // 40 percent maps onto SDL_mixer's 0..128 scale: 40 * 128 / 100 = 51 in integer division.
  EXPECT_EQ(Mix_VolumeMusic(-1), 40 * MIX_MAX_VOLUME / 100);
  audio_->SetMuted(true);  // silent, the volume kept for later
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(audio_->Volume(), 40);
  audio_->SetMuted(false);
  EXPECT_EQ(Mix_VolumeMusic(-1), 40 * MIX_MAX_VOLUME / 100);
  // Requests outside 0..100 clamp: -10 keeps 0 and 130 keeps 100.
  for (const auto& [asked, kept] : {std::pair{-10, 0}, {130, 100}, {70, 70}}) {
    audio_->SetVolume(asked);
    EXPECT_EQ(audio_->Volume(), kept);
  }
}

TEST_F(AudioTest, UndecodableDataGivesNoStream) {
  // A run of one repeated byte, a bare RIFF tag, and a WAV cut off inside its 44-byte header all
  // fail to decode.
  const std::string cases[] = {std::string(100, '\x5A'), "RIFF", Wav(100).substr(0, 30)};
  for (const auto& data : cases)
    EXPECT_EQ(audio_->StreamCreateFile(true, data.data(), 0, data.size(), 0), 0u);
  EXPECT_EQ(audio_->StreamCreateFile(true, nullptr, 0, 10, 0), 0u);
  EXPECT_FALSE(audio_->StreamPlay(12345, true, 0));
}

}  // namespace
}  // namespace quillo
