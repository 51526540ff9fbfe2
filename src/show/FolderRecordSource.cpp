/*
 * Serves a planned folder as a show table. Open plans the folder and writes record 1 and one
 * record per slide into an in-memory table from the plan alone. The cursor index at_ ties each
 * later record to its slide, so the picture field reads that slide's file only when asked.
 */
#include "show/FolderRecordSource.h"

#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "brisa/dataset/BrisaTable.h"
#include "show/InputFiles.h"

namespace quillo {

namespace {

constexpr const char* kPictureField = "Image";

}  // namespace

FolderRecordSource::FolderRecordSource(Problem problem)
    : problem_(std::move(problem)), picture_(*this) {}

FolderRecordSource::~FolderRecordSource() {
  if (!show_) return;
  // The in-memory database outlives this source: its files go with the table.
  show_->Close();
  show_->Table().DeleteTable();
}

void FolderRecordSource::Open() {
  fields_.Forget();
  try {
    plan_ = PlanFromFolder(folder_);
  } catch (const std::exception& e) {
    // The folder's name leads the report already.
    const std::string why = e.what();
    // For folder "/p", the message "/p: not a folder" becomes "not a folder".
    throw Exception(why.starts_with(folder_ + ": ") ? why.substr(folder_.size() + 2) : why);
  }
  show_ = std::make_unique<ShowDatabaseWriter>("", tableName_, kShowRecordFields);
  for (const std::string& problem : plan_.problems) problem_(problem);
  std::vector<std::string> problems;
  const std::vector<MusicTrack> tracks = LoadTracks(plan_.music, problems);
  for (const std::string& problem : problems) problem_(problem + "; the show plays without it");
  show_->Add(ShowRecordFor(plan_, tracks));
  // Each slide's record is written from its plan; its picture comes from PictureField when the
  // player asks for it.
  for (const SlidePlan& slide : plan_.slides) show_->Add(SlideRecordFor(slide, std::nullopt));
  First();
}

void FolderRecordSource::First() {
  show_->Table().First();
  at_ = 0;
}

void FolderRecordSource::Next() {
  show_->Table().Next();
  // At the end the index stays on the last record, so at_ is 0 on record 1 and k on slide k's
  // record.
  if (!show_->Table().Eof()) ++at_;
}

bool FolderRecordSource::Eof() const {
  // Before Open there is no table, and the source reads as empty.
  return !show_ || show_->Table().Eof();
}

IRecordField& FolderRecordSource::FieldByName(const std::string& name) {
  if (name == kPictureField) return picture_;
  return fields_.Get(show_->Table(), name);
}

std::string FolderRecordSource::PictureField::Bytes() const {
  if (source_.at_ == 0) return {};
  const SlidePlan& slide = source_.plan_.slides[static_cast<size_t>(source_.at_ - 1)];
  return LoadPicture(slide.picture, SlideBackground(source_.plan_, slide));
}

void FolderRecordSource::PictureField::SaveToStream(TStream& target) const {
  const std::string bytes = Bytes();
  target.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::unique_ptr<TStream> FolderRecordSource::PictureField::CreateBlobStream() const {
  auto stream = std::make_unique<TMemoryStream>(Bytes());
  // Rewound so that a reader starts from the first byte, wherever the constructor left the
  // position.
  stream->SetPosition(0);
  return stream;
}

}  // namespace quillo
