/*
 * Checks the record sources the player reads shows through: BrisaRecordSource over a database
 * container and FolderRecordSource over a folder of pictures. Walk reads every record with First
 * and Next until Eof, taking Comment as text and each blob twice, once appended to a stream and
 * once through a blob stream, and requires the two readings to agree. Each test runs on a fresh
 * engine and restarts it between writing and reading. The cases cover a written show, a
 * known-answer container compared with a JSON dump, the reason given for each show that fails to
 * open, field errors, and folders read as shows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/Exception.h"
#include "base/Files.h"
#include "base/MemoryStream.h"
#include "base/Windows1252.h"
#include "brisa/container/ContainerFileSystem.h"
#include "brisa/container/TestFiles.h"
#include "brisa/dataset/DatabaseManager.h"
#include "brisa/dataset/Engine.h"
#include "brisa/dataset/FreshEngineTest.h"
#include "codecs/Hash.h"
#include "codecs/Sha256.h"
#include "codecs/StringFormats.h"
#include "show/BrisaRecordSource.h"
#include "show/DemoShow.h"
#include "show/FolderRecordSource.h"
#include "show/ShowDatabase.h"

namespace quillo {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;

// Walk's rows and every expected table index fields in this order, so Comment is index 2 and Image
// index 3.
const std::vector<std::string> kShowFields = {"Options", "Music", "Comment", "Image"};

// Every value of every record as the player reads them (blobs both ways:
// appended to a stream and through a blob stream), walked with First and
// Next until Eof. Null values read as empty.
std::vector<std::vector<std::string>> Walk(IRecordSource& source) {
  std::vector<std::vector<std::string>> records;
  for (source.First(); !source.Eof(); source.Next()) {
    std::vector<std::string> values;
    for (const std::string& name : kShowFields) {
      IRecordField& field = source.FieldByName(name);
      // Comment is read only as text; the blob fields are read both ways below.
      if (name == "Comment") {
        values.push_back(field.AsString());
        continue;
      }
      // Two bytes already sit before the write position, so SaveToStream must write at the
      // position and leave ab in front.
      TMemoryStream appended("ab");
      appended.SetPosition(2);
      field.SaveToStream(appended);
      EXPECT_EQ(appended.Bytes().substr(0, 2), "ab");
      const auto stream = field.CreateBlobStream();
      // A new blob stream starts at position 0.
      EXPECT_EQ(stream->Position(), 0);
      std::string streamed(static_cast<size_t>(stream->Size()), '\0');
      stream->ReadBuffer(streamed.data(), stream->Size());
      // Both readings must give the same bytes.
      EXPECT_EQ(streamed, appended.Bytes().substr(2)) << name;
      values.push_back(streamed);
    }
    records.push_back(std::move(values));
  }
  return records;
}

// Each test starts, and reads, on a fresh engine, as a new process would.
class BrisaRecordSourceTest : public testing::FreshEngineTest {
 protected:

  // Sets the file and table, then opens; any error from Open reaches the caller, which the failure
  // test relies on.
  std::unique_ptr<BrisaRecordSource> Opened(const std::string& file,
                                            const std::string& table = "Data") {
    auto source = std::make_unique<BrisaRecordSource>();
    source->SetDatabaseFileName(file);
    source->SetTableName(table);
    source->Open();
    return source;
  }

  // The demo show with a slide of full-length text and binary blobs after it.
  static MemoryTable SampleShow() {
    MemoryTable show = BuildDemoShow();
    // The comment mixes high single-byte characters and is padded with x to 255 bytes.
    std::string comment = "\xe9t\xe9 \x80 \xe4\xf6\xfc \x93q\x94";
    comment.resize(255, 'x');
    // The extra record holds options text, three raw Music bytes including 0 and 0xFF, and a
    // picture followed by 5000 zero bytes.
    show.records.push_back({std::string("<?xml version=\"1.0\"?>\r\n<Options/>\r\n"),
                            std::string("\0\x01\xff", 3), comment,
                            MakeDemoPicture(64, 48, 1) + std::string(5000, '\0')});
    return show;
  }

  // Holds each test's files; paths are built as dir / name.
  TempDir dir;
};

TEST_F(BrisaRecordSourceTest, WalksAShowWrittenByTheEngineValueForValue) {
  const MemoryTable show = SampleShow();
  const std::string file = dir / "show.db";
  ShowDatabaseWriter writer(file, show.name, show.fieldNames);
  for (const auto& record : show.records) writer.Add(record);
  writer.Close();
  // Restart drops the engine state left from writing, and stored keeps the file's bytes for the
  // check at the end.
  Restart();
  const std::string stored = ReadWholeFile(file);

  auto source = Opened(file);
  // The container itself is read-only: nothing, not even access times, is written.
  EXPECT_TRUE(source->Database().DatabaseManager()->ReadOnly());
  EXPECT_TRUE(source->Table().ReadOnly());
  EXPECT_TRUE(source->Table().CacheEnabled());
  // The table is read from the file through the cache, not loaded whole into memory.
  EXPECT_FALSE(source->Table().InMemory());
  const auto records = Walk(*source);
  ASSERT_EQ(records.size(), show.records.size());
  for (size_t r = 0; r < records.size(); ++r)
    for (size_t f = 0; f < kShowFields.size(); ++f)
      EXPECT_EQ(records[r][f], show.records[r][f].value_or("")) << "record " << r << " field " << f;

  // Past the last record the cursor stays on it; First goes back.
  source->Next();
  EXPECT_TRUE(source->Eof());
  // The cursor is still on the last record, so its comment can be read after Eof.
  EXPECT_EQ(source->FieldByName("Comment").AsString(), *show.records.back()[2]);
  source->First();
  EXPECT_FALSE(source->Eof());

  // The source is destroyed and the engine restarted before the comparison, so anything written at
  // close or shutdown would show up as a change.
  source.reset();
  Restart();
  EXPECT_TRUE(ReadWholeFile(file) == stored) << "reading changed the show file";
}

TEST_F(BrisaRecordSourceTest, ReadsTheKnownAnswerShowInAContainer) {
  // The four table files of the known-answer show, put into a new container.
  const std::string file = dir / "show-plain.db";
  {
    // The container uses the page size and extent count of one of the predefined geometries.
    const auto geometry = TPageFileManager::kPageGeometries[1];
    ContainerFileSystem fs(file, {.mode = TPageFileManager::kCreateMode,
                                  .pageSize = geometry.PageSize,
                                  .extentPageCount = geometry.ExtentPageCount});
    // The four files of table Data are copied in unchanged.
    for (const char* name : {"Data.dat", "Data.idx", "Data.bif", "Data.bdf"}) {
      const std::string bytes =
          ReadWholeFile(std::string(QUILLO_TEST_DATA) + "/tables/show-plain/" + name);
      // A negative handle means the file could not be made.
      const int32_t handle = fs.FileOpen(name, TPageFileManager::kCreateMode);
      ASSERT_GE(handle, 0);
      ASSERT_EQ(fs.FileWrite(handle, bytes.data(), static_cast<int64_t>(bytes.size())),
                static_cast<int64_t>(bytes.size()));
      fs.FileClose(handle);
    }
    // The container is written out before the block ends and the source opens it.
    fs.FileFlush();
  }
  auto source = Opened(file);
  const auto records = Walk(*source);

  // Each dump line is one record: null for a missing value, a string for text, or an object with
  // size and sha256 for a blob.
  std::ifstream dump(std::string(QUILLO_TEST_DATA) + "/tables/show-plain.dump.jsonl");
  std::string line;
  size_t r = 0;
  // The loop stops at the shorter of the dump and the walk; the counts checked after it catch any
  // difference.
  for (; std::getline(dump, line) && r < records.size(); ++r) {
    const auto want = nlohmann::json::parse(line);
    for (size_t f = 0; f < kShowFields.size(); ++f) {
      const auto& value = want[kShowFields[f]];
      const std::string& got = records[r][f];
      if (value.is_null()) {
        EXPECT_EQ(got, "") << r << " " << kShowFields[f];
      } else if (value.is_string()) {
        // Text in the table is single-byte Windows-1252 while the dump holds UTF-8, so the value
        // is converted before comparing.
        EXPECT_EQ(Windows1252ToUtf8(got), value.get<std::string>()) << r;
      } else {
        EXPECT_EQ(got.size(), value["size"].get<size_t>()) << r << " " << kShowFields[f];
        // Blobs are compared by length and lowercase hex SHA-256 rather than byte for byte.
        EXPECT_EQ(
            HashBufferToText(NewHash<THash_SHA256>, got.data(), got.size(), kLowercaseHexFormat),
            value["sha256"].get<std::string>())
            << r << " " << kShowFields[f];
      }
    }
  }
  // Both the dump and the walk must hold six records.
  EXPECT_EQ(r, 6u);
  EXPECT_EQ(records.size(), 6u);
}

TEST_F(BrisaRecordSourceTest, AShowThatDoesNotOpenSaysWhy) {
  // A show of one slide, written with storage, as the file name.
  const auto write = [this](const std::string& name, const std::string& table,
                            const ShowStorage& storage = {}) {
    ShowDatabaseWriter writer(dir / name, table, {"Comment"}, storage);
    writer.Add({std::string("one")});
    writer.Close();
    return ReadWholeFile(dir / name);
  };
  // A good one-slide show, kept to check afterwards that no failed open changed it.
  const std::string show = write("show.db", "Data");
  testing::WriteWholeFile(dir / "text.db", "not a show\n");
  testing::WriteWholeFile(dir / "empty.db", "");
  // Half of a good show, so a container is found but cannot be read through.
  testing::WriteWholeFile(dir / "truncated.db", show.substr(0, show.size() / 2));
  // The show's first 1000 bytes after 5000 bytes of other data are found but incomplete.
  testing::WriteWholeFile(dir / "host.exe", std::string(5000, 'M') + show.substr(0, 1000));
  // A good show whose only table is Slides, for the missing-table case.
  write("slides.db", "Slides");
  // locked protects the container and sealed only the table; both fail with the same reason.
  ShowStorage locked, sealed;
  locked.containerPassword = "secret";
  sealed.tablePassword = "secret";
  write("locked.db", "Data", locked);
  write("sealed.db", "Data", sealed);
  {
    // The show's table files with a blob index that is not zlib data.
    ContainerFileSystem fs(dir / "damaged.db", {.mode = TPageFileManager::kCreateMode});
    for (const char* name : {"Data.dat", "Data.idx", "Data.bif", "Data.bdf"}) {
      std::string bytes =
          ReadWholeFile(std::string(QUILLO_TEST_DATA) + "/tables/show-plain/" + name);
      // Overwrites 40 bytes of the blob index from offset 20 with 0x5A, so the table opens but its
      // blob headers do not load.
      if (std::string_view(name) == "Data.bif") bytes.replace(20, 40, 40, '\x5a');
      const int32_t handle = fs.FileOpen(name, TPageFileManager::kCreateMode);
      ASSERT_EQ(fs.FileWrite(handle, bytes.data(), static_cast<int64_t>(bytes.size())),
                static_cast<int64_t>(bytes.size()));
      fs.FileClose(handle);
    }
    fs.FileFlush();
  }
  Restart();

  // Each reason is a message prefix; the damaged cases add the underlying error after the colon.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.db", "no such file"},
      {"text.db", "the file is not a show (no container found)"},
      {"empty.db", "the file is not a show (no container found)"},
      {"host.exe", "the show is damaged or incomplete: "},
      {"truncated.db", "the show is damaged or incomplete: "},
      {"locked.db", "the show needs a password"},
      {"sealed.db", "the show needs a password"},
      {"slides.db", "the show has no table Data"},
      {"damaged.db", "table Data is damaged: Error in TBrisaDataManager.LoadBlobHeaders - "},
  };
  for (const auto& [name, reason] : cases) {
    try {
      Opened(dir / name);
      ADD_FAILURE() << name << " opened";
    } catch (const Exception& e) {
      EXPECT_TRUE(std::string_view(e.what()).starts_with(reason)) << name << ": " << e.what();
    }
  }
  EXPECT_FALSE(FileExists(dir / "missing.db"));  // reading never makes a database
  // Failed opens never write, so the good show is byte for byte as it was written.
  EXPECT_EQ(ReadWholeFile(dir / "show.db"), show);
}

TEST_F(BrisaRecordSourceTest, FieldFailuresRaise) {
  const std::string file = dir / "show.db";
  ShowDatabaseWriter writer(file, "Data", {"Comment"});
  writer.Add({std::string("one")});
  writer.Close();
  auto source = Opened(file);
  // An unknown field name raises; the only requirement is some std::exception.
  EXPECT_THROW(source->FieldByName("Sound"), std::exception);
  TMemoryStream target;
  // Comment is a text field, so saving it as a blob raises.
  EXPECT_THROW(source->FieldByName("Comment").SaveToStream(target), Exception);
  EXPECT_THROW(ShowDatabaseWriter(file, "Data", {"Comment"}), Exception);  // exists already
}

// A folder is read as the show it would be packed into; its pictures are
// read from their files when asked for, so a picture that cannot be read
// raises then, naming its file, as a damaged value would.
TEST_F(BrisaRecordSourceTest, AFolderIsReadAsTheShowItWouldBePackedInto) {
  const std::string photos = dir / "photos";
  std::filesystem::create_directories(photos + "/music");
  testing::WriteWholeFile(photos + "/b2.jpg", MakeDemoPicture(8, 8, 1));
  // A .txt beside a picture gives that slide's comment: the UTF-8 file reads back as single-byte
  // text with its line break trimmed.
  testing::WriteWholeFile(photos + "/b2.txt", "Two \xc3\xa9t\xc3\xa9\r\n");
  testing::WriteWholeFile(photos + "/b10.jpg", MakeDemoPicture(8, 8, 2));
  testing::WriteWholeFile(photos + "/music/t.wav", MakeToneWav(440, 20));
  {
    // The callback receives problems found while reading, and any call fails this test.
    FolderRecordSource source([](const std::string& what) { ADD_FAILURE() << what; });
    source.SetDatabaseFileName(photos);
    source.SetTableName("Data");
    source.Open();
    // A second walk, starting again from First, must give the same records.
    for (int pass = 0; pass < 2; ++pass) {
      const auto records = Walk(source);
      ASSERT_EQ(records.size(), 3u);
      // Record 0 comes from the music folder: its Options list names t.wav, its Music blob holds
      // the wav bytes, and it has no picture.
      EXPECT_NE(records[0][0].find("<Item>t.wav</Item>"), std::string::npos);
      EXPECT_NE(records[0][1].find(ReadWholeFile(photos + "/music/t.wav")), std::string::npos);
      EXPECT_EQ(records[0][3], "");
      EXPECT_EQ(records[1][2], "Two \xe9t\xe9");
      // Pictures follow in number order, b2 before b10, not in byte order.
      EXPECT_EQ(records[1][3], ReadWholeFile(photos + "/b2.jpg"));
      EXPECT_EQ(records[2][2], "");
      EXPECT_EQ(records[2][3], ReadWholeFile(photos + "/b10.jpg"));
    }
  }
  // The bad file sorts between b2 and b10 and is read only when its Image is asked for.
  testing::WriteWholeFile(photos + "/b3.jpg", "not a picture");
  {
    FolderRecordSource source([](const std::string& what) { ADD_FAILURE() << what; });
    source.SetDatabaseFileName(photos);
    source.SetTableName("Data");
    source.Open();
    // Open leaves the cursor on record 0, the music slide, so two steps reach b3.
    source.Next();
    source.Next();  // b3
    TMemoryStream target;
    try {
      source.FieldByName("Image").SaveToStream(target);
      ADD_FAILURE() << "b3.jpg was read";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                photos + "/b3.jpg: not a picture (JPEG, PNG, BMP, GIF, TIFF, WebP, PPM or PGM)");
    }
    // The failure does not stop the walk: the next record, b10, still reads.
    source.Next();
    const auto stream = source.FieldByName("Image").CreateBlobStream();
    std::string bytes(static_cast<size_t>(stream->Size()), '\0');
    stream->ReadBuffer(bytes.data(), stream->Size());
    EXPECT_EQ(bytes, ReadWholeFile(photos + "/b10.jpg"));
  }

  // A folder with a manifest is shown as the manifest says.
  testing::WriteWholeFile(photos + "/show.json",
                          R"({"slides": [{"picture": "b10.jpg", "caption": "Ten"}]})");
  FolderRecordSource planned([](const std::string&) {});
  planned.SetDatabaseFileName(photos);
  planned.SetTableName("Data");
  planned.Open();
  const auto records = Walk(planned);
  // Only the one slide the manifest lists follows record 0, with its caption as the comment.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1][2], "Ten");
  EXPECT_EQ(records[1][3], ReadWholeFile(photos + "/b10.jpg"));
}

TEST_F(BrisaRecordSourceTest, AFolderWithoutPicturesSaysSo) {
  std::filesystem::create_directories(dir / "empty");
  FolderRecordSource source([](const std::string&) {});
  source.SetDatabaseFileName(dir / "empty");
  source.SetTableName("Data");
  try {
    source.Open();
    ADD_FAILURE() << "an empty folder opened";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "no pictures (.jpg, .png, .bmp, .gif, .tif, .webp, ...) in the folder");
  }
  // After a failed Open the source reports Eof, so a walk would read nothing.
  EXPECT_TRUE(source.Eof());
}

}  // namespace
}  // namespace quillo
