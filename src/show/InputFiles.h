#pragma once
// Reading the files a show is made of, each checked by its content: pictures
// (a JPEG as it is; PNG, BMP and PPM converted to JPEG) and music (MP3 or
// WAV); captions are Captions.h's. Every refusal raises Exception with a
// one-line message that names the file.

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The dimensions of a JPEG file's bytes; nothing when they are not a JPEG.
std::optional<PictureSize> JpegSize(std::string_view bytes);

// The picture at path as a JPEG file's bytes.
std::string LoadPicture(const std::string& path);

enum class MusicKind { Mp3, Wav };
// What the bytes hold by their first bytes: a RIFF WAVE file, or an MP3 file
// (an ID3 tag or an MPEG layer III frame header); nothing for anything else.
std::optional<MusicKind> DetectMusic(std::string_view bytes);
// The music file at path, refused unless it is an MP3 or WAV file.
std::string LoadMusic(const std::string& path);

// The whole file; raises Exception naming it when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace quillo
