/*
 * Builds the demo show in memory from options texts in the player's XML form, JPEG pictures drawn
 * pixel by pixel and a sine-tone WAV. These go into a four-record "Data" table: the first record
 * carries show-wide options and music, and the others are slides. Each generator gives the same
 * bytes for the same arguments.
 */
#include "show/DemoShow.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "base/LittleEndian.h"
#include "codecs/JpegEncoder.h"
#include "show/ShowContent.h"

namespace quillo {

namespace {

constexpr const char* kHeader =
    "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n";

// Wraps option elements in the header and an Options element, with CRLF line ends throughout.
std::string OptionsText(const std::string& elements) {
  return std::string(kHeader) + "  <Options>\r\n" + elements + "  </Options>\r\n";
}

const std::string kShowOptions = OptionsText(
    "    <FontOptions Use=\"True\" FontName=\"DejaVu Sans\" FontColor=\"16777215\" FontSize=\"28\" "
    "Position=\"alBottom\" Alignment=\"taCenter\" />\r\n"
    "    <TMainOptions Use=\"True\" BackgroundColor=\"0\" TimerInterval=\"5\" />\r\n"
    "    <TSoundOptions Use=\"True\" Random=\"False\" RepeatMusic=\"True\" >\r\n"
    "      <MusicList />\r\n"
    "    </TSoundOptions>\r\n");

const std::string kYellowCaptionOnTop = OptionsText(
    "    <FontOptions Use=\"True\" FontName=\"DejaVu Serif\" FontColor=\"65535\" FontSize=\"32\" "
    "Position=\"alTop\" Alignment=\"taLeftJustify\" />\r\n");

constexpr int kPictureQuality = 85;

const std::string kBlueBackgroundSlow = OptionsText(
    "    <TMainOptions Use=\"True\" BackgroundColor=\"4194304\" TimerInterval=\"8\" />\r\n");

}  // namespace

std::string MakeDemoPicture(int width, int height, int variant) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  // The disc moves right with variant: its centre is at 30%, 50% or 70% of the width for variants
  // 0, 1 or 2, at 45% of the height, with a radius of a quarter of the shorter side. For 1280x720,
  // variant 0, that is centre 384,324 and radius 180.
  const double cx = width * (0.3 + 0.2 * variant), cy = height * 0.45;
  const double radius = std::min(width, height) * 0.25;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      const double u = double(x) / width, v = double(y) / height;
      const bool inDisc = std::hypot(x - cx, y - cy) < radius;
      // Outside the disc, red varies across the width only for odd variants and blue only for even
      // ones. Every channel stays within 40..250, so no cast wraps.
      p[0] = static_cast<unsigned char>(inDisc ? 250 : 40 + 180 * u * (variant % 2));
      p[1] = static_cast<unsigned char>(inDisc ? 200 : 60 + 150 * v);
      p[2] = static_cast<unsigned char>(inDisc ? 60 : 120 + 120 * (1 - u) * ((variant + 1) % 2));
    }
  }
  return EncodeJpeg(rgb.data(), width, height, kPictureQuality);
}

std::string MakeNoisePicture(int width, int height, unsigned seed) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  std::minstd_rand bits(seed);
  // Bits 8 to 15 of each generator output fill one byte; the same seed always gives the same
  // picture.
  for (unsigned char& byte : rgb) byte = static_cast<unsigned char>(bits() >> 8);
  return EncodeJpeg(rgb.data(), width, height, kPictureQuality);
}

std::string MakeToneWav(int frequency, int milliseconds) {
  constexpr int kRate = 22050;
  // 1500 ms at 22050 Hz gives 33075 samples: 66150 data bytes and a RIFF size of 66186. The 36
  // counts "WAVE", the 24-byte fmt chunk and the data chunk's 8-byte header.
  const int samples = kRate * milliseconds / 1000;
  std::string wav = "RIFF";
  AppendLE<uint32_t>(wav, static_cast<uint32_t>(36 + 2 * samples));
  wav += "WAVEfmt ";
  AppendLE<uint32_t>(wav, 16);
  AppendLE<uint16_t>(wav, 1);  // PCM
  AppendLE<uint16_t>(wav, 1);  // mono
  AppendLE<uint32_t>(wav, kRate);
  AppendLE<uint32_t>(wav, kRate * 2);
  AppendLE<uint16_t>(wav, 2);
  AppendLE<uint16_t>(wav, 16);
  wav += "data";
  AppendLE<uint32_t>(wav, static_cast<uint32_t>(2 * samples));
  for (int i = 0; i < samples; ++i) {
    // The amplitude ramps up over the first 2000 samples and down over the last 2000, so the tone
    // starts and ends at silence; a peak of 8000 stays well inside int16.
    const double fade = std::min({1.0, i / 2000.0, (samples - i) / 2000.0});
    const double s = std::sin(2 * std::numbers::pi * frequency * i / kRate);
    AppendLE<int16_t>(wav, static_cast<int16_t>(8000 * fade * s));
  }
  return wav;
}

MemoryTable BuildDemoShow() {
  MemoryTable table;
  table.name = "Data";
  table.fieldNames = {"Options", "Music", "Comment", "Image"};
  // Values follow fieldNames order (Options, Music, Comment, Image); record 1 holds only show
  // options and music, no caption or picture.
  table.records.push_back(
      {kShowOptions, EncodeMusicBlob({{"tone.wav", MakeToneWav(440, 1500)}}), std::nullopt, std::nullopt});
  table.records.push_back(
      {std::nullopt, std::nullopt, "Welcome to QuilloViewer", MakeDemoPicture(1280, 720, 0)});
  table.records.push_back({kYellowCaptionOnTop, std::nullopt,
                           "A caption of its own, on top (Caf\xe9 cr\xe8me)",
                           MakeDemoPicture(1024, 768, 1)});
  table.records.push_back({kBlueBackgroundSlow, std::nullopt,
                           "Space or a click: next picture. Escape: close.",
                           MakeDemoPicture(600, 800, 2)});
  return table;
}

}  // namespace quillo
