/*
 * Tests that TBrisaDataManager::CreateTable writes table files that a later open accepts. A maker
 * manager writes the files into the fixture's directory through store_. The test then reads the
 * raw bytes with ReadWholeFile and reopens the table with the fixture's Open to inspect the
 * manager's headers, indexes and blob store. The last test feeds invalid field and index
 * definitions and checks each exception message.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestTableStore.h"
#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/EngineError.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo {
namespace {

using testing::ReadWholeFile;

using CreateTableTest = testing::OpenTableTest;

// Three of these four fields count as blob fields (BlobFieldCount is 3 below); the string is
// declared with 255 characters.
const std::vector<TFieldDefinition> kShowFields = {
    {"Options", ftMemo, 0, false},
    {"Music", ftBlob, 0, false},
    {"Comment", ftString, 255, false},
    {"Image", ftGraphic, 0, false},
};

TEST_F(CreateTableTest, WritesTheHeadersOfLayoutB) {
  TBrisaDataManager maker("Show", store_);
  maker.CreateTable(kShowFields, {}, 1000, false);
  const std::string dat = ReadWholeFile(dir_ / "Show.dat");
  // 284 header bytes plus one 267-byte header per field, and no records yet.
  ASSERT_EQ(dat.size(), 284u + 4 * 267);
  const auto* b = reinterpret_cast<const uint8_t*>(dat.data());
  EXPECT_EQ(LoadLE<int32_t>(b), 0);  // LastAutoIncValue
  // The autoinc name is a length byte at offset 4 followed by its characters; only its first two
  // characters are checked.
  const std::string autoInc(dat.data() + 5, b[4]);
  EXPECT_EQ(autoInc.substr(0, 2), "id");
  EXPECT_EQ(LoadLE<int32_t>(b + 260), 4);   // FieldCount
  EXPECT_EQ(LoadLE<int32_t>(b + 264), 0);   // RecordCount
  EXPECT_EQ(LoadLE<double>(b + 268), 4.5);  // Version
  EXPECT_EQ(b[276], 0xFC);                  // hidden autoinc column
  // Field headers start at 284 and are 267 bytes apart, so Comment, the third field, starts at 284
  // + 534; inside it come a length byte and the name, the type at 256 and the size at 259.
  const uint8_t* comment = b + 284 + 2 * 267;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(comment + 1), comment[0]), "Comment");
  EXPECT_EQ(comment[256], ftString);
  // The declared size of 255 is stored as 256.
  EXPECT_EQ(LoadLE<int32_t>(comment + 259), 256);
  // Blob index: ImageSize 24, then the compressed 24-byte header.
  EXPECT_EQ(LoadLE<int32_t>(ReadWholeFile(dir_ / "Show.bif").data()), 24);
  // The blob data file is created empty.
  EXPECT_EQ(ReadWholeFile(dir_ / "Show.bdf"), "");

  ASSERT_EQ(Open("Show"), kConnectOk);
  EXPECT_EQ(manager_->State().fieldHeaders.size(), 4u);
  // 288 bytes per record, as in the show table: 256 data bytes and a 32-byte trailer.
  EXPECT_EQ(manager_->RecordSize(), 288);
  ASSERT_EQ(manager_->Indexes().Count(), 1u);
  // The autoinc column gets its own index, named "@" plus its name, and it is the only index.
  EXPECT_EQ(manager_->Indexes()[0].header.Name, "@" + autoInc);
  EXPECT_EQ(manager_->Blobs().blobFileHeader.BlobFieldCount, 3);
  EXPECT_EQ(manager_->Blobs().blobFileHeader.BlockSize, 512);
}

TEST_F(CreateTableTest, AutoIncIndexesAndDefinedIndexes) {
  const std::vector<TFieldDefinition> fields = {{"Key", ftAutoInc, 0, false},
                                                {"Name", ftString, 20, true},
                                                {"Wide", ftWideString, 10, false},
                                                {"Raw", ftBytes, 3, false},
                                                {"Id2", ftAutoInc, 0, false}};
  TBrisaDataManager maker("T", store_);
  maker.CreateTable(fields, {{"ByName", "Name; Key", "name", "", 0}}, 1000, true);
  // This table has no blob fields, and neither a blob index file nor a blob data file is made.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "T.bif"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "T.bdf"));
  ASSERT_EQ(Open("T"), kConnectOk);
  const TBrisaDataManager& m = *manager_;
  EXPECT_EQ(m.State().tableHeader.AutoIncName, "Key");
  EXPECT_EQ(m.State().tableHeader.AutoIncKind, 0xF0);
  // Five definitions give four field headers: the first autoinc, Key, becomes the table's autoinc
  // column, while Id2 stays as an ftInteger field at index 3.
  ASSERT_EQ(m.State().fieldHeaders.size(), 4u);
  // Header 1 is Wide.
  EXPECT_EQ(m.State().fieldHeaders[1].Size, 22);  // 10 characters and a zero unit
  EXPECT_EQ(m.State().fieldHeaders[3].FieldType, ftInteger);
  std::vector<std::string> names;
  for (size_t i = 0; i < manager_->Indexes().Count(); ++i)
    names.push_back(manager_->Indexes()[i].header.Name);
  // Each string field gets two indexes, "@@" and "@" plus its name, and each autoinc field gets
  // one "@" index, in field order, with the defined index last.
  EXPECT_EQ(names, (std::vector<std::string>{"@Key", "@@Name", "@Name", "@@Wide", "@Wide", "@Id2",
                                             "ByName"}));
  const IndexHeaderType& byName = manager_->Indexes()[6].header;
  // Name is field 0; Key, the table's autoinc column, has number -1, the same value
  // InternalGetFieldNo gives for an autoinc name.
  EXPECT_EQ(byName.FieldNumbers, (std::vector<int32_t>{0, -1}));
  // Only Name, which the definition's third part lists, compares without case.
  EXPECT_TRUE(byName.IsCaseInsensitive(0));
  EXPECT_FALSE(byName.IsCaseInsensitive(1));
}

TEST_F(CreateTableTest, RefusesBadDefinitions) {
  // An empty message means only that CreateTable must throw; the names with a period or brackets
  // are checked that way.
  struct Case {
    std::vector<TFieldDefinition> fields;
    std::vector<TIndexDefinition> indexes;
    std::string message;
  } cases[] = {
      {{{std::string(254, 'f'), ftInteger, 0, false}},
       {},
       "Field name must have <= 253 chars. Please shorten field name \"" + std::string(254, 'f') +
           "\""},
      {{{" Lead", ftInteger, 0, false}},
       {},
       "Invalid field name \" Lead\". Make sure that the name doen't contain a period (.),"
       "bracket ([]) leading or trailing space, or non-printable character such as a carriage "
       "return"},
      {{{"a.b", ftInteger, 0, false}}, {}, ""},
      {{{"a[1]", ftInteger, 0, false}}, {}, ""},
      {{{"N", ftInteger, 0, false}},
       {{"", "N", "", "", 0}},
       "Index name cannot be not blank. Please set non-blank index name."},
      {{{"S", ftString, -1, false}},
       {},
       "Error in TBrisaDataManager.CreateTable - illegal string size !"},
      {{{"B", ftBytes, 0, false}},
       {},
       "Error in TBrisaDataManager.CreateTable - illegal ftBytes size !"},
      {{{"V", ftVarBytes, 4, false}},
       {},
       "Error in TBrisaDataManager.CreateTable - Unsupported DB type!"},
      {{{"", ftInteger, 0, false}}, {}, "TBrisaDataManager.CreateTable - field name is empty."},
      {{{"N", ftInteger, 0, false}},
       {{"ix", "N;Nope", "", "", 0}},
       "Cannot add index. Field 'Nope' not found - Native error: 01067"},
  };
  for (const Case& c : cases) {
    TBrisaDataManager maker("Bad", store_);
    try {
      maker.CreateTable(c.fields, c.indexes, 1000, false);
      // Reaching this line means the bad definition was accepted.
      ADD_FAILURE() << "made " << c.message;
    } catch (const Exception& e) {
      if (!c.message.empty()) {
        EXPECT_EQ(e.Message(), c.message);
      }
    }
  }
  // 253 characters is accepted, one less than the first refused case.
  TBrisaDataManager maker("Ok", store_);
  EXPECT_NO_THROW(
      maker.CreateTable({{std::string(253, 'f'), ftInteger, 0, false}}, {}, 1000, false));
}

}  // namespace
}  // namespace quillo
