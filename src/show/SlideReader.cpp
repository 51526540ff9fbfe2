#include "show/SlideReader.h"

#include <exception>

#include "base/Exception.h"
#include "base/MemoryStream.h"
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
  soleRecord_ = ended_;
  ended_ = false;
  return head;
}

std::optional<LoadedSlide> SlideReader::ReadSlide() {
  while (!ended_) {
    const int number = next_++;
    std::optional<LoadedSlide> slide;
    try {
      slide = ReadCurrent(number);
    } catch (const std::exception& e) {
      problem_(number, e.what());
    }
    if (soleRecord_) {
      soleRecord_ = false;
      ended_ = true;
    } else {
      MoveOn();
    }
    if (slide) return slide;
  }
  return std::nullopt;
}

LoadedSlide SlideReader::ReadCurrent(int number) {
  const std::string name = "slide " + std::to_string(number);
  Trace(name + " reading");
  LoadedSlide slide;
  slide.number = number;
  slide.options = BlobText(table_, "Options");
  slide.comment = table_.FieldByName("Comment").AsString();
  const std::unique_ptr<TStream> image = table_.FieldByName("Image").CreateBlobStream();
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
