#pragma once
// FolderRecordSource: a folder of pictures played without packing it. The
// folder is planned as quillo-pack plans it, and its show table is built in
// the process's in-memory database through the engine: record 1 with the
// show's options and playlist, then one record per slide with its options
// and caption. The pictures stay in their files: a slide's "Image" is read
// from its file (and converted to JPEG where need be) when the player asks
// for it, so that memory does not grow with the folder and the first picture
// comes as soon as its own file is read. A picture that cannot be read then
// raises, naming its file, as a damaged value would; a playlist track that
// cannot be read is told (problem) and the show plays without music.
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
  explicit FolderRecordSource(Problem problem);
  ~FolderRecordSource() override;

  // The folder to play.
  void SetDatabaseFileName(const std::string& folder) override { folder_ = folder; }
  void SetTableName(const std::string& tableName) override { tableName_ = tableName; }
  // Plans the folder and builds its show table; raises with why the folder
  // cannot be played ("no pictures (...) in the folder").
  void Open() override;
  void First() override;
  void Next() override;
  bool Eof() const override;
  IRecordField& FieldByName(const std::string& name) override;

 private:
  // The picture of the slide under the cursor, read from its file.
  class PictureField : public IRecordField {
   public:
    explicit PictureField(const FolderRecordSource& source) : source_(source) {}
    std::string AsString() const override { return {}; }
    void SaveToStream(TStream& target) const override;
    std::unique_ptr<TStream> CreateBlobStream() const override;

   private:
    // The picture file's bytes as a JPEG; none on record 1.
    std::string Bytes() const;
    const FolderRecordSource& source_;
  };

  Problem problem_;
  std::string folder_, tableName_;
  ShowPlan plan_;
  std::unique_ptr<ShowDatabaseWriter> show_;
  TableFields fields_;
  PictureField picture_;
  int at_ = 0;  // the record under the cursor, 0 for record 1
};

}  // namespace quillo
