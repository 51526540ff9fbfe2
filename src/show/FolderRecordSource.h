#pragma once
// FolderRecordSource: a folder of pictures played without packing it. The
// folder is planned as quillo-pack plans it, and its show is built in the
// process's in-memory database through the engine as the cursor walks it:
// record 1 when it opens, each slide's record when the cursor first reaches
// it. So the first picture shows as soon as its own file is read, and a long
// folder costs no more than the slides shown. A picture or a track that
// cannot be read is told (problem) and left out; the show goes on.
//
// Opened on one thread and walked on one thread at a time, as any record
// source; one folder may be open at a time in a process (its table has a
// fixed name in the in-memory database).

#include <functional>
#include <memory>
#include <string>

#include "show/RecordSource.h"
#include "show/ShowDatabase.h"
#include "show/ShowPlan.h"
#include "show/TableFields.h"

namespace quillo {

class FolderRecordSource : public IRecordSource {
 public:
  using Problem = std::function<void(const std::string& what)>;
  explicit FolderRecordSource(Problem problem) : problem_(std::move(problem)) {}
  ~FolderRecordSource() override;

  // The folder to play.
  void SetDatabaseFileName(const std::string& folder) override { folder_ = folder; }
  void SetTableName(const std::string& tableName) override { tableName_ = tableName; }
  // Plans the folder and builds record 1; raises with why the folder cannot
  // be played ("no pictures (...) in the folder").
  void Open() override;
  void First() override;
  void Next() override;
  bool Eof() const override;
  IRecordField& FieldByName(const std::string& name) override;

 private:
  // Adds the record of the next planned slide whose picture can be read;
  // false when none is left.
  bool AddNextSlide();

  Problem problem_;
  std::string folder_, tableName_;
  ShowPlan plan_;
  std::unique_ptr<ShowDatabaseWriter> show_;
  TableFields fields_;
  size_t planned_ = 0;  // slides of the plan tried so far
  int records_ = 0;     // records built
  int at_ = 0;          // the record under the cursor, 0 for record 1
};

}  // namespace quillo
