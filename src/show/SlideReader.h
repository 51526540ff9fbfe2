#pragma once
// Reads the show table as the window needs it: record 1 (the show's options
// and playlist), then the slides it asks for by number, each with its picture
// decoded. Played in order, the table is walked once, record after record;
// any other slide is found by walking from the first record. A slide that
// cannot be read or decoded (a missing field, an unreadable blob, a damaged
// picture) is reported, so one bad value never ends the show. Not
// thread-aware: one thread at a time (SlideReaderThread runs it on a worker).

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
  std::string options;
  std::string caption;  // UTF-8, as it is shown (see ReadSlideTexts)
  std::shared_ptr<const DecodedPicture> picture;
};

// What reading one slide gave.
struct SlideRead {
  enum class Outcome { Read, Unreadable, PastEnd };
  int number = 0;
  Outcome outcome = Outcome::PastEnd;
  std::optional<LoadedSlide> slide;  // when Read
};

// Decodes a picture file for the view; raises on one it cannot read.
using PictureDecoder = std::function<DecodedPicture(const std::string& file)>;
// Told for each slide that cannot be read (number 0: the show record), with why.
using SlideProblem = std::function<void(int number, const std::string& why)>;

class SlideReader {
 public:
  SlideReader(IRecordSource& table, PictureDecoder decode, SlideProblem problem);

  // From the first record; what cannot be read of it is reported and left empty.
  ShowHead ReadHead();
  // Slide number (1 for the first): Read with the slide, Unreadable once
  // reported, or PastEnd when the show has fewer slides.
  SlideRead ReadSlide(int number);
  // How many slides the show has; walks the whole table.
  int CountSlides();

 private:
  LoadedSlide ReadCurrent(int number);
  // Puts the cursor on slide number's record; false past the end.
  bool Walk(int number);
  void MoveOn();

  IRecordSource& table_;
  PictureDecoder decode_;
  SlideProblem problem_;
  int next_ = 1;             // the slide under the cursor
  bool soleRecord_ = false;  // record 1 is the only one: it is the slide too
  bool ended_ = false;       // the cursor is past the last slide
};

}  // namespace quillo
