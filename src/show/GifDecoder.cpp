/*
 * Decodes the first picture of a GIF held in memory with giflib, feeding it bytes through a read
 * callback over a MemoryInput. Records before the first image descriptor are scanned for a
 * graphics control extension's transparent index. The frame is then drawn onto a canvas of the
 * logical screen's size filled with the background, and transparent pixels stay background. Every
 * failure raises "damaged GIF picture (...)".
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "show/PictureDecoders.h"

namespace quillo {

namespace {

struct MemoryInput {
  std::string_view bytes;
  size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* target, int count) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  // A negative count reads nothing, and a count past the end is cut to what remains, so giflib
  // never gets bytes past the input.
  const size_t n =
      std::min(static_cast<size_t>(std::max(count, 0)), input->bytes.size() - input->at);
  std::memcpy(target, input->bytes.data() + input->at, n);
  input->at += n;
  return static_cast<int>(n);
}

void Close(GifFileType* gif) {
  DGifCloseFile(gif, nullptr);
}

[[noreturn]] void Damaged(int error) {
  // The library has no text for some failures (error 0).
  const char* text = GifErrorString(error);
  throw Exception(std::string("damaged GIF picture (") + (text ? text : "unreadable") + ")");
}

// Interlaced rows come in four passes: every 8th from row 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
constexpr int kPassStart[] = {0, 4, 2, 1};
constexpr int kPassStep[] = {8, 8, 4, 2};

}  // namespace

RgbPicture DecodeGif(std::string_view bytes, RgbColor background) {
  MemoryInput input{bytes};
  int error = 0;
  const std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(
      DGifOpen(&input, ReadFromMemory, &error), Close);
  if (!gif) Damaged(error);

  // Only the records up to the first picture are read: an animation's other
  // frames are never decoded.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) Damaged(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) throw Exception("damaged GIF picture (no picture in it)");
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) Damaged(gif->Error);
    GraphicsControlBlock control;
    // block[0] is the sub-block's length, and its data follows; when several control extensions
    // precede the picture, the last one sets the transparent index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
      transparent = control.TransparentColor;
    // Every sub-block is read to the end, or the next record type would be read from the middle of
    // this extension.
    while (block)
      if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) Damaged(gif->Error);
  }
  if (DGifGetImageDesc(gif.get()) != GIF_OK) Damaged(gif->Error);

  const GifImageDesc& frame = gif->Image;
  // The logical screen, grown when the first picture does not fit in it.
  const int64_t width = std::max<int64_t>(gif->SWidth, int64_t{frame.Left} + frame.Width);
  const int64_t height = std::max<int64_t>(gif->SHeight, int64_t{frame.Top} + frame.Height);
  if (width == 0 || height == 0) throw Exception("damaged GIF picture (no pixels)");
  CheckPictureSize(width, height);
  // A local colour table wins over the global one.
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colours) throw Exception("damaged GIF picture (no colour table)");

  RgbPicture picture(static_cast<int>(width), static_cast<int>(height), background);
  // At least one element, so data() points at storage even for a zero-width frame.
  std::vector<GifPixelType> line(static_cast<size_t>(std::max(frame.Width, 1)));
  auto readRow = [&](int row) {
    if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) Damaged(gif->Error);
    for (int x = 0; x < frame.Width; ++x) {
      const int index = line[static_cast<size_t>(x)];
      if (index == transparent) continue;
      RgbColor colour;  // an index past the colour table is black
      if (index < colours->ColorCount) {
        const GifColorType& c = colours->Colors[index];
        colour = {c.Red, c.Green, c.Blue};
      }
      picture.Put(frame.Left + x, frame.Top + row, colour);
    }
  };
  if (frame.Interlace) {
    for (int pass = 0; pass < 4; ++pass)
      for (int row = kPassStart[pass]; row < frame.Height; row += kPassStep[pass]) readRow(row);
  } else {
    for (int row = 0; row < frame.Height; ++row) readRow(row);
  }
  return picture;
}

}  // namespace quillo
