/*
 * Tests the sound record's playlist. LoadMusic parses a blob of length-prefixed name and data
 * tracks into MusicList, and each item owns a memory stream of its data. Play and the end-of-track
 * notifications then step through the tracks on a FakeAudio library. Player wires the two
 * together, and Run lets tracks end until the music stops or a limit is reached. The cases cover
 * order, repeat, random draws, undecodable tracks, stopping and damaged blobs.
 */
#include <gtest/gtest.h>

#include "FakeAudio.h"
#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "base/Random.h"
#include "settings/SoundOptions.h"

namespace quillo {
namespace {

// Little-endian int32 as four bytes, written out by hand.
std::string Le32(uint32_t v) {
  // Lowest byte first; for example, 5 becomes the bytes 05 00 00 00.
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// Name length, name, data length, then data, so Track("b", "BB") is 4 + 1 + 4 + 2 = 11 bytes.
std::string Track(const std::string& name, const std::string& data) {
  return Le32(static_cast<uint32_t>(name.size())) + name +
         Le32(static_cast<uint32_t>(data.size())) + data;
}

// Fixed bytes that come before the tracks in every well-formed blob here; the "one byte" case
// shows a cut-short header yields no tracks.
const std::string kHeader("\x01\x00", 2);
const std::string kThreeTracks =
    kHeader + Track("a.mp3", "AAA") + Track("b.wav", "BB") + Track("c.mp3", "C");

struct Player {
  explicit Player(const std::string& blob, bool random = false, bool repeat = false) {
    sound.Random = random;
    sound.RepeatMusic = repeat;
    sound.Audio = &audio;
    TMemoryStream music(blob);
    music.SetPosition(music.Size());  // the whole blob is read, wherever its position
    sound.LoadMusic(music);
  }
  // Plays, then lets each track end until the music stops by itself or `limit` tracks were heard.
  std::vector<std::string> Run(int limit) {
    std::vector<std::string> heard;
    sound.Play();
    // FakeAudio clears playing when a stream is freed or reaches its end, so an empty string means
    // nothing is left to play.
    while (!audio.playing.empty()) {
      heard.push_back(audio.playing);
      if (static_cast<int>(heard.size()) == limit) break;  // the last one still plays
      audio.EndTrack();
    }
    return heard;
  }
  // sound holds a raw pointer to audio. Because audio is declared first, it is destroyed after
  // sound.
  FakeAudio audio;
  TSoundOptions sound;
};

std::vector<std::string> Names(const TStringList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  return names;
}

TEST(PlaylistTest, LoadsTracksInBlobOrderEachOwningItsData) {
  Player p(kThreeTracks);
  ASSERT_EQ(Names(p.sound.MusicList), (std::vector<std::string>{"a.mp3", "b.wav", "c.mp3"}));
  // Objects(i) holds the track's data as a TMemoryStream, and ClearMusic empties the list.
  EXPECT_EQ(static_cast<TMemoryStream*>(p.sound.MusicList.Objects(1))->Bytes(), "BB");
  p.sound.ClearMusic();
  EXPECT_EQ(p.sound.MusicList.Count(), 0);
}

TEST(PlaylistTest, OrderAndRepeat) {
  struct Case {
    const char* what;
    bool random, repeat, endless;
    std::string blob;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"in order, once", false, false, false, kThreeTracks, {"AAA", "BB", "C"}},
      {"in order, repeat",
       false,
       true,
       true,
       kThreeTracks,
       {"AAA", "BB", "C", "AAA", "BB", "C", "AAA"}},
      {"random, one track, no repeat: over and over",
       true,
       false,
       true,
       kHeader + Track("x", "X"),
       {"X", "X", "X", "X"}},
      {"empty blob", false, true, false, "", {}},
      {"header only", false, true, false, kHeader, {}},
      {"one byte", false, true, false, "\x01", {}},
  };
  for (const auto& c : cases) {
    Player p(c.blob, c.random, c.repeat);
    // A finite case gets one extra slot, so any unexpected further track shows up as a mismatch;
    // an endless case stops exactly at the expected count.
    const int limit = static_cast<int>(c.heard.size()) + (c.endless ? 0 : 1);
    EXPECT_EQ(p.Run(limit), c.heard) << c.what;
  }
}

TEST(PlaylistTest, RandomDrawsFromTheSharedGenerator) {
  // Draws the expected sequence with this seed, then reseeds so the record's draws can repeat it
  // one for one.
  SetRandSeed(12345);
  const char* data[] = {"AAA", "BB", "C"};
  std::vector<std::string> expected;
  uint32_t last = 0;
  for (int i = 0; i < 8; ++i) expected.push_back(data[last = Random(3)]);
  SetRandSeed(12345);
  Player p(kThreeTracks, true, false);  // random ignores RepeatMusic: endless
  EXPECT_EQ(p.Run(8), expected);
  EXPECT_EQ(p.sound.Index, static_cast<int32_t>(last));  // random: the track last played
}

TEST(PlaylistTest, CallsTheLibraryWithTheBufferAndFreesFinishedStreams) {
  Player p(kHeader + Track("a", "AAA") + Track("b", "BB"));
  p.Run(5);
  // Each track runs create, sync, play, then free once it ends. With repeat off, no third create
  // follows.
  EXPECT_EQ(p.audio.calls, (std::vector<std::string>{"create AAA", "sync 1", "play 1", "free 1",
                                                     "create BB", "sync 2", "play 2", "free 2"}));
  EXPECT_EQ(p.sound.Index, 2);
  // After the last track, Index equals the track count of 2 and no stream is held.
  EXPECT_EQ(p.sound.Stream, 0u);
}

TEST(PlaylistTest, StopDuringATrackEndsTheMusicForGood) {
  Player p(kThreeTracks, false, true);
  p.sound.Play();
  ASSERT_EQ(p.audio.playing, "AAA");
  p.sound.Stop();
  EXPECT_TRUE(p.sound.Stopped);
  EXPECT_EQ(p.sound.Stream, 0u);
  EXPECT_EQ(p.audio.calls.back(), "free 1");
  EXPECT_TRUE(p.audio.playing.empty());
  p.sound.TrackEnded();  // a late notification changes nothing
  EXPECT_EQ(p.audio.calls.back(), "free 1");
}

TEST(PlaylistTest, UndecodableTrackCountsAsEnded) {
  Player p(kHeader + Track("a", "AAA") + Track("b", "bad") + Track("c", "C"));
  // The "bad" track fails to create and is skipped as if it had ended.
  EXPECT_EQ(p.Run(5), (std::vector<std::string>{"AAA", "C"}));

  // Nothing decodes, with repeat: each track is tried once, then silence.
  Player none(kHeader + Track("a", "bad1") + Track("b", "bad2"), false, true);
  none.sound.Play();
  // Only creates appear, because a failed stream gets no sync or play, and the loop stops after
  // one pass despite repeat.
  EXPECT_EQ(none.audio.calls, (std::vector<std::string>{"create bad1", "create bad2"}));
  EXPECT_EQ(none.sound.Stream, 0u);
}

TEST(PlaylistTest, DamagedBlobsRaiseAndKeepTheTracksReadBefore) {
  const std::string good = kHeader + Track("a", "AAA");
  const std::string cases[] = {
      good + Le32(10) + "abc",                    // name runs past the end
      good + Le32(1) + "n" + Le32(100) + "data",  // data runs past the end
      good + Le32(1) + "n" + "\x01\x00",          // data length cut short
      good + Le32(0xFFFFFFFF),                    // negative name length
      good + Le32(1) + "n" + Le32(0x80000000),    // negative data length
  };
  // Each blob holds one good track followed by damage. Lengths with the high bit set read as
  // negative and are rejected like overruns.
  for (const auto& blob : cases) {
    TSoundOptions sound;
    TMemoryStream music(blob);
    try {
      sound.LoadMusic(music);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
    // Tracks parsed before the damage stay in the list after the throw.
    EXPECT_EQ(Names(sound.MusicList), std::vector<std::string>{"a"});
  }
}

TEST(PlaylistTest, EmptyTrackHoldsNoData) {
  Player p(kHeader + Track("silence", "") + Track("b", "BB"));
  ASSERT_EQ(Names(p.sound.MusicList), (std::vector<std::string>{"silence", "b"}));
  // An empty track still gets a stream object, with size zero.
  EXPECT_EQ(static_cast<TMemoryStream*>(p.sound.MusicList.Objects(0))->Size(), 0);
}

}  // namespace
}  // namespace quillo
