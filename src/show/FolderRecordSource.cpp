#include "show/FolderRecordSource.h"

#include "base/Exception.h"
#include "brisa/dataset/BrisaTable.h"
#include "show/InputFiles.h"

namespace quillo {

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
    throw Exception(why.starts_with(folder_ + ": ") ? why.substr(folder_.size() + 2) : why);
  }
  show_ = std::make_unique<ShowDatabaseWriter>("", tableName_, kShowRecordFields);
  std::vector<MemoryTable::Value> head;
  try {
    head = ShowRecordFor(plan_);
  } catch (const std::exception& e) {
    problem_(std::string(e.what()) + "; the show plays without music");
    plan_.music.clear();
    head = ShowRecordFor(plan_);
  }
  show_->Add(head);
  records_ = 1;
  First();
}

void FolderRecordSource::First() {
  show_->Table().First();
  at_ = 0;
}

void FolderRecordSource::Next() {
  // A record not built yet is built on the way: adding leaves the cursor on it.
  if (at_ + 1 == records_ && !show_->Table().Eof() && AddNextSlide()) {
    ++at_;
    return;
  }
  show_->Table().Next();
  if (!show_->Table().Eof()) ++at_;
}

bool FolderRecordSource::AddNextSlide() {
  while (planned_ < plan_.slides.size()) {
    const SlidePlan& slide = plan_.slides[planned_++];
    std::string picture;
    try {
      picture = LoadPicture(slide.picture);
    } catch (const std::exception& e) {
      problem_(e.what());
      continue;
    }
    show_->Add(SlideRecordFor(slide, std::move(picture)));
    ++records_;
    return true;
  }
  return false;
}

bool FolderRecordSource::Eof() const {
  return !show_ || show_->Table().Eof();
}

IRecordField& FolderRecordSource::FieldByName(const std::string& name) {
  return fields_.Get(show_->Table(), name);
}

}  // namespace quillo
