/*
 * Reads show input files and tells what they are by their leading bytes, not their names. A JPEG
 * is checked and returned as read; any other picture is decoded over the slide's background and
 * re-encoded as JPEG at quality 92. Music is accepted as read when it is WAV, MP3 or Ogg Vorbis,
 * and FLAC, Opus or MP4-boxed audio gets a refusal that says so.
 */
#include "show/InputFiles.h"

#include <turbojpeg.h>

#include <memory>

#include "base/Exception.h"
#include "base/Files.h"
#include "codecs/JpegEncoder.h"
#include "show/PictureDecoders.h"

namespace quillo {

namespace {

constexpr int kConvertedQuality = 92;
constexpr std::string_view kJpegStart = "\xFF\xD8\xFF";

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Up to count bytes from at; none when the bytes end before at.
std::string_view Slice(std::string_view bytes, size_t at, size_t count) {
  // Guards substr, which throws when at is past the end; a Slice of 10 bytes at 8 for 4 gives the
  // last 2.
  return at <= bytes.size() ? bytes.substr(at, count) : std::string_view();
}

std::string ToJpeg(const RgbPicture& picture) {
  try {
    return EncodeJpeg(picture.Data(), picture.Width(), picture.Height(), kConvertedQuality);
  } catch (const std::exception&) {
    // Encoder failures become Exception so that LoadPicture's handler adds the path to them too.
    throw Exception("cannot convert the picture to JPEG");
  }
}

bool IsMp3Frame(std::string_view bytes) {
  if (bytes.size() < 4) return false;
  const auto b1 = static_cast<unsigned char>(bytes[1]), b2 = static_cast<unsigned char>(bytes[2]);
  // This follows the MPEG audio header: 11 sync bits set, version not reserved, layer bits 01 for
  // layer III, bitrate index not 15 and sample-rate index not 3. FF FB 90 00 passes (MPEG-1,
  // bitrate index 9, rate index 0).
  const bool sync = static_cast<unsigned char>(bytes[0]) == 0xFF && (b1 & 0xE0) == 0xE0;
  const bool version = ((b1 >> 3) & 3) != 1;  // not reserved
  const bool layer3 = ((b1 >> 1) & 3) == 1;
  const bool bitrate = (b2 >> 4) != 15, rate = ((b2 >> 2) & 3) != 3;
  return sync && version && layer3 && bitrate && rate;
}

// The start of the first packet of an Ogg file: the first page's header is
// "OggS", version, type, granule position (8), serial (4), sequence (4),
// checksum (4), segment count (1) at 26, then one byte a segment.
std::string_view FirstOggPacket(std::string_view bytes) {
  constexpr size_t kSegmentCountAt = 26;
  if (bytes.size() <= kSegmentCountAt || !StartsWith(bytes, "OggS")) return {};
  // With one segment, the first packet starts at byte 28. The view runs to the end of the bytes,
  // which is enough for prefix tests; a start past the end gives an empty view.
  const size_t start = kSegmentCountAt + 1 + static_cast<unsigned char>(bytes[kSegmentCountAt]);
  return Slice(bytes, start, std::string_view::npos);
}

// The name of music the player does not play, when its first bytes tell it.
std::optional<std::string> UnplayedMusic(std::string_view bytes) {
  const std::string_view packet = FirstOggPacket(bytes);
  // FLAC, alone or in Ogg (0x7F "FLAC").
  if (StartsWith(bytes, "fLaC") || StartsWith(packet, "\x7F\x46LAC")) return "FLAC";
  if (StartsWith(packet, "OpusHead")) return "Opus";
  // An ISO base media box type at offset 4, as MP4 and M4A files begin.
  if (Slice(bytes, 4, 4) == "ftyp") return "AAC or M4A";
  return std::nullopt;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) throw Exception(path + ": cannot read the file");
  return std::move(*bytes);
}

std::optional<PictureSize> JpegSize(std::string_view bytes) {
  if (!StartsWith(bytes, kJpegStart)) return std::nullopt;
  // tjhandle is a pointer, so a unique_ptr<void> destroys it with tjDestroy on every return; only
  // the header is parsed.
  std::unique_ptr<void, int (*)(tjhandle)> decompressor(tjInitDecompress(), tjDestroy);
  PictureSize size;
  int subsampling = 0, colorspace = 0;
  if (!decompressor ||
      tjDecompressHeader3(decompressor.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size(), &size.width, &size.height, &subsampling,
                          &colorspace) != 0 ||
      size.width <= 0 || size.height <= 0)
    return std::nullopt;
  return size;
}

std::string LoadPicture(const std::string& path, TColor background) {
  std::string bytes = ReadWholeFile(path);
  try {
    if (!StartsWith(bytes, kJpegStart))
      return ToJpeg(DecodePicture(bytes, ResolveColor(background)));
    CheckJpeg(bytes);
  } catch (const Exception& e) {
    throw Exception(path + ": " + e.Message());
  }
  return bytes;
}

std::optional<MusicKind> DetectMusic(std::string_view bytes) {
  if (StartsWith(bytes, "RIFF") && Slice(bytes, 8, 4) == "WAVE") return MusicKind::Wav;
  if (StartsWith(bytes, "ID3") || IsMp3Frame(bytes)) return MusicKind::Mp3;
  if (StartsWith(FirstOggPacket(bytes), "\x01vorbis")) return MusicKind::Ogg;
  return std::nullopt;
}

std::string LoadMusic(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  if (DetectMusic(bytes)) return bytes;
  if (const std::optional<std::string> name = UnplayedMusic(bytes))
    throw Exception(path + ": " + *name +
                    " music is not played by the show's player; convert it to OGG Vorbis or MP3");
  throw Exception(path + ": not an MP3, WAV or OGG Vorbis file");
}

}  // namespace quillo
