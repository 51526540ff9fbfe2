/*
 * Walks an IRecordSource cursor over the show table: record 1 is the show's own, and each later
 * record is a slide. ReadHead must run first, because it learns whether record 1 is the only
 * record and so doubles as slide 1. next_ and ended_ track the cursor, so slides read in order
 * cost one Next each, while any other number goes through Walk. Failures go to the problem
 * callback.
 */
#include "show/SlideReader.h"

#include <exception>

#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "show/Captions.h"
#include "show/Trace.h"

namespace quillo {

namespace {

std::string BlobText(IRecordSource& table, const char* field) {
  TMemoryStream bytes;
  table.FieldByName(field).SaveToStream(bytes);
  return std::string(bytes.Bytes());
}

}  // namespace

SlideReader::SlideReader(IRecordSource& table, PictureDecoder decode, SlideProblem problem)
    : table_(table), decode_(std::move(decode)), problem_(std::move(problem)) {}

ShowHead SlideReader::ReadHead() {
  ShowHead head;
  try {
    table_.First();
    head.options = BlobText(table_, "Options");
    head.music = BlobText(table_, "Music");
  } catch (const std::exception& e) {
    problem_(0, e.what());
  }
  MoveOn();
  // When Next already ran off the end, record 1 is the sole record and is also slide 1. ended_ is
  // cleared so that ReadSlide(1) can still read it.
  soleRecord_ = ended_;
  ended_ = false;
  return head;
}

SlideRead SlideReader::ReadSlide(int number) {
  SlideRead read{number, SlideRead::Outcome::PastEnd, std::nullopt};
  // After slide 3, next_ is 4. ReadSlide(4) reads where the cursor stands, while ReadSlide(2)
  // walks again from the first record.
  if (number < 1 || (number != next_ && !Walk(number)) || ended_) return read;
  try {
    read.slide = ReadCurrent(number);
    read.outcome = SlideRead::Outcome::Read;
  } catch (const std::exception& e) {
    problem_(number, e.what());
    read.outcome = SlideRead::Outcome::Unreadable;
  }
  // The cursor moves on even after an Unreadable slide, so the next slide in order still reads.
  next_ = number + 1;
  if (soleRecord_)
    ended_ = true;
  else
    MoveOn();
  return read;
}

int SlideReader::CountSlides() {
  if (soleRecord_) return 1;
  if (!Walk(1)) return 0;
  while (!ended_) {
    ++next_;
    MoveOn();
  }
  // With three slide records after the show's, next_ ends at 4 and 3 is returned.
  return next_ - 1;
}

bool SlideReader::Walk(int number) {
  try {
    table_.First();
  } catch (const std::exception& e) {
    problem_(number, std::string("the show cannot go on past here: ") + e.what());
    ended_ = true;
    return false;
  }
  next_ = 1;
  ended_ = false;
  if (soleRecord_) {
    ended_ = number != 1;
    return !ended_;
  }
  MoveOn();  // past record 1, the show's own
  while (!ended_ && next_ < number) {
    ++next_;
    MoveOn();
  }
  return !ended_;
}

LoadedSlide SlideReader::ReadCurrent(int number) {
  const std::string name = "slide " + std::to_string(number);
  Trace(name + " reading");
  LoadedSlide slide;
  slide.number = number;
  slide.options = BlobText(table_, "Options");
  slide.caption = ReadSlideTexts(slide.options, table_.FieldByName("Comment").AsString()).caption;
  const std::unique_ptr<TStream> image = table_.FieldByName("Image").CreateBlobStream();
  // The size is checked before the buffer of that size is allocated.
  if (image->Size() > kMaxPictureFileSize) throw Exception("The picture file is too large");
  std::string file(static_cast<size_t>(image->Size()), '\0');
  image->ReadBuffer(file.data(), static_cast<int64_t>(file.size()));
  Trace(name + " read, decoding its picture of " + std::to_string(file.size()) + " bytes");
  slide.picture = std::make_shared<const DecodedPicture>(decode_(file));
  Trace(name + " decoded");
  return slide;
}

// A record the table cannot move past ends the show there.
void SlideReader::MoveOn() {
  try {
    table_.Next();
    ended_ = table_.Eof();
  } catch (const std::exception& e) {
    problem_(next_, std::string("the show cannot go on past here: ") + e.what());
    ended_ = true;
  }
}

}  // namespace quillo
