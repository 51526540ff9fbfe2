#pragma once
// Reading the files a show is made of, each checked by its content: pictures
// (a JPEG as it is once it decodes whole; PNG, BMP, GIF, TIFF, WebP, PPM and
// PGM converted to JPEG) and music (MP3, WAV or OGG Vorbis); captions are
// Captions.h's. Every refusal raises Exception with a
// one-line message that names the file.

#include <optional>
#include <string>
#include <string_view>

#include "base/CaptionLabel.h"

namespace quillo {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The dimensions of a JPEG file's bytes; nothing when they are not a JPEG.
std::optional<PictureSize> JpegSize(std::string_view bytes);

// The picture at path as a JPEG file's bytes. Transparent parts of a
// converted picture are laid over background, the slide's background colour
// as stored ($00BBGGRR, or a system colour as the player resolves it). Pictures of more
// than 64 megapixels (kMaxPicturePixels) are refused.
std::string LoadPicture(const std::string& path, TColor background);

enum class MusicKind { Mp3, Wav, Ogg };
// What the bytes hold by their first bytes: a RIFF WAVE file, an MP3 file (an
// ID3 tag or an MPEG layer III frame header), or an Ogg file whose first
// packet is a Vorbis header; nothing for anything else.
std::optional<MusicKind> DetectMusic(std::string_view bytes);
// The music file at path, refused unless it is an MP3, WAV or OGG Vorbis file;
// the refusal names FLAC, Opus and AAC (M4A) music.
std::string LoadMusic(const std::string& path);

// The whole file; raises Exception naming it when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace quillo
