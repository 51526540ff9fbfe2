#pragma once
// Reads the show table as the window needs it: record 1 (the show's options
// and playlist), then one slide after another with its picture decoded. A
// slide that cannot be read or decoded (a missing field, an unreadable blob,
// a damaged picture) is reported and skipped, so one bad value never ends
// the show. Not thread-aware: one thread at a time (SlideReaderThread runs
// it on a worker).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "codecs/JpegDecoder.h"
#include "show/RecordSource.h"

namespace quillo {

// Record 1: the show-wide options text and the playlist blob.
struct ShowHead {
  std::string options, music;
};

struct LoadedSlide {
  int number = 0;  // 1 for the first slide
  std::string options, comment;
  std::shared_ptr<const DecodedPicture> picture;
};

// Decodes a picture file for the view; raises on one it cannot read.
using PictureDecoder = std::function<DecodedPicture(const std::string& file)>;
// Told once for each slide skipped (number 0: the show record), with why.
using SlideProblem = std::function<void(int number, const std::string& why)>;

class SlideReader {
 public:
  SlideReader(IRecordSource& table, PictureDecoder decode, SlideProblem problem);

  // From the first record; what cannot be read of it is reported and left empty.
  ShowHead ReadHead();
  // The next slide that can be shown; none once the table is at its end.
  std::optional<LoadedSlide> ReadSlide();

 private:
  LoadedSlide ReadCurrent(int number);
  void MoveOn();

  IRecordSource& table_;
  PictureDecoder decode_;
  SlideProblem problem_;
  int next_ = 1;
  bool soleRecord_ = false;  // record 1 is the only one: it is the slide too
  bool ended_ = false;
};

}  // namespace quillo
