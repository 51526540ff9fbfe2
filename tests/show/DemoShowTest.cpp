/*
 * Checks that the demo show is a table named Data with the four slide fields. Its first record
 * must hold options text and a music playlist, and every later record a Comment and a JPEG
 * picture. It also checks that the tone generator writes a 16-bit PCM WAVE file of the expected
 * size.
 */
#include <gtest/gtest.h>

#include "base/LittleEndian.h"
#include "show/DemoShow.h"

namespace quillo {
namespace {

TEST(DemoShowTest, IsAShowTable) {
  const MemoryTable show = BuildDemoShow();
  EXPECT_EQ(show.name, "Data");
  EXPECT_EQ(show.fieldNames, (std::vector<std::string>{"Options", "Music", "Comment", "Image"}));
  ASSERT_GE(show.records.size(), 2u);
  EXPECT_EQ(show.records[0][0]->rfind("<?xml version=\"1.0\"?>\r\n", 0), 0u);

  // The playlist: 2-byte header, then name length, name, data length, data.
  const std::string& music = *show.records[0][1];
  // The 8-byte name fills offsets 6 to 13, so the data length sits at offset 14 and the data
  // starts at 18.
  const int32_t nameLength = LoadLE<int32_t>(music.data() + 2);
  ASSERT_EQ(nameLength, 8);
  EXPECT_EQ(music.substr(6, 8), "tone.wav");
  const int32_t dataLength = LoadLE<int32_t>(music.data() + 14);
  // The data length must cover every byte after the 18-byte prefix, and the data is itself a RIFF
  // file.
  EXPECT_EQ(18u + static_cast<size_t>(dataLength), music.size());
  EXPECT_EQ(music.substr(18, 4), "RIFF");

  for (size_t i = 1; i < show.records.size(); ++i) {
    EXPECT_FALSE(show.records[i][2]->empty());
    // Each picture must begin with the JPEG start-of-image marker and the 0xFF of the next marker.
    EXPECT_EQ(show.records[i][3]->substr(0, 3), "\xFF\xD8\xFF") << "slide " << i;
  }
}

TEST(DemoShowTest, ToneIsAPcmWaveFile) {
  const std::string wav = MakeToneWav(440, 100);  // 2205 samples at 22050 Hz
  // A 44-byte header, then two bytes for each sample.
  ASSERT_EQ(wav.size(), 44u + 2 * 2205);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size counts every byte after its first eight.
  EXPECT_EQ(LoadLE<uint32_t>(wav.data() + 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(LoadLE<uint16_t>(wav.data() + 20), 1);       // PCM
  EXPECT_EQ(LoadLE<uint32_t>(wav.data() + 24), 22050u);  // sample rate
  EXPECT_EQ(LoadLE<uint16_t>(wav.data() + 34), 16);      // bits per sample
  // Offset 40 holds the data chunk's size, which must equal the sample bytes.
  EXPECT_EQ(LoadLE<uint32_t>(wav.data() + 40), 2u * 2205);
}

}  // namespace
}  // namespace quillo
