// The engine beside SQLite doing the same work in the same run:
// 100,000 records with an integer and a string key added under two extra
// indexes in batches of 1,000; an index built over 1,000,000 records; 1,000
// blobs of 200 KB written and read back, plain and packed (level 1); and,
// through the dataset as programs use it, 100,000 records walked with
// First/Next reading three fields, and the 1,000 blobs read through blob
// streams.
// Both sides work on files in a private scratch directory (a directory
// database for the engine, opened through its tables). Run from a
// Release build.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTables.h"
#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "brisa/dataset/BrisaTable.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"

namespace {

using namespace quillo;

constexpr int32_t kInsertRecords = 100000;
constexpr int32_t kBatch = 1000;
constexpr int32_t kIndexRecords = 1000000;
constexpr int32_t kBlobs = 1000;
constexpr size_t kBlobSize = 200 * 1024;

using namespace quillo::bench;

// An open table of the scratch directory database; closing it writes everything.
struct OpenTable {
  explicit OpenTable(const std::string& name) {
    table.SetDatabaseName(Scratch());
    table.SetTableName(name);
    table.Open();
  }
  TBrisaDataManager& Manager() { return *table.DataManager(); }
  TBrisaTable table;
};

const std::vector<TFieldDefinition> kKeyFields = {{"N", ftInteger, 0, false},
                                                  {"Name", ftString, 20, false}};
const std::vector<TIndexDefinition> kKeyIndexes = {{"ByName", "Name", "Name", "", 0},
                                                   {"ByN", "N", "", "", 0}};

void AddKeyRecords(TBrisaDataManager& table, int32_t count) {
  std::vector<uint8_t> image(static_cast<size_t>(table.RecordSize()), 0);
  for (int32_t i = 0; i < count; ++i) {
    if (i % kBatch == 0) table.BeginUpdate();
    std::fill(image.begin(), image.end(), 0);
    StoreLE<int32_t>(image.data() + table.State().geometry.FieldOffsets[0], KeyNumber(i));
    const std::string name = KeyName(i);
    std::memcpy(image.data() + table.State().geometry.FieldOffsets[1], name.data(), name.size());
    StoreLE<int32_t>(image.data() + table.State().geometry.AutoIncOffset(), i + 1);
    table.koAddRecord(image.data(), 0);
    if (i % kBatch == kBatch - 1) table.EndUpdate(true);
  }
}

// ---- SQLite

void AddSqliteKeyRows(sqlite3* db, int32_t count) {
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(n, name) VALUES(?, ?)", -1, &insert, nullptr);
  for (int32_t i = 0; i < count; ++i) {
    if (i % kBatch == 0) Exec(db, "BEGIN");
    const std::string name = KeyName(i);
    sqlite3_bind_int(insert, 1, KeyNumber(i));
    sqlite3_bind_text(insert, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) abort();
    sqlite3_reset(insert);
    if (i % kBatch == kBatch - 1) Exec(db, "COMMIT");
  }
  sqlite3_finalize(insert);
}

const char* const kSqliteKeyTable = "CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, name TEXT);";

// ---- inserting under two indexes

void BM_InsertBrisa(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CreateTable("ins", kKeyFields, kKeyIndexes);
    state.ResumeTiming();
    OpenTable table("ins");
    AddKeyRecords(table.Manager(), kInsertRecords);
  }
  state.SetItemsProcessed(state.iterations() * kInsertRecords);
}

void BM_InsertSqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = OpenSqlite("ins.sqlite");
    Exec(db, kSqliteKeyTable);
    Exec(db, "CREATE INDEX byname ON t(name COLLATE NOCASE); CREATE INDEX byn ON t(n);");
    state.ResumeTiming();
    AddSqliteKeyRows(db, kInsertRecords);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * kInsertRecords);
}

// ---- building an index over 1,000,000 records

// Index 1 is defined once and rebuilt from the records each pass.
void BuildIndexBrisa(benchmark::State& state, const char* field, const char* caseless) {
  static const bool made = [] {
    CreateTable("big", kKeyFields, {});
    OpenTable table("big");
    AddKeyRecords(table.Manager(), kIndexRecords);
    return true;
  }();
  benchmark::DoNotOptimize(made);
  OpenTable table("big");
  TIndexList& indexes = table.Manager().Indexes();
  indexes.AddIndex("Key", field, true, caseless, "", 0);
  for (auto _ : state) {
    indexes[1].Built = false;
    indexes[1].records.clear();
    indexes.BuildIndex(1, false);
  }
  if (indexes[1].records.size() != static_cast<size_t>(kIndexRecords)) abort();
  state.SetItemsProcessed(state.iterations() * kIndexRecords);
}

void BuildIndexSqlite(benchmark::State& state, const char* create) {
  static sqlite3* db = [] {
    sqlite3* handle = OpenSqlite("big.sqlite");
    Exec(handle, kSqliteKeyTable);
    AddSqliteKeyRows(handle, kIndexRecords);
    return handle;
  }();
  for (auto _ : state) {
    Exec(db, create);
    state.PauseTiming();
    Exec(db, "DROP INDEX k");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kIndexRecords);
}

void BM_BuildIndexOnNameBrisa(benchmark::State& state) {
  BuildIndexBrisa(state, "Name", "Name");
}
void BM_BuildIndexOnNameSqlite(benchmark::State& state) {
  BuildIndexSqlite(state, "CREATE INDEX k ON t(name COLLATE NOCASE)");
}
void BM_BuildIndexOnIntegerBrisa(benchmark::State& state) {
  BuildIndexBrisa(state, "N", "");
}
void BM_BuildIndexOnIntegerSqlite(benchmark::State& state) {
  BuildIndexSqlite(state, "CREATE INDEX k ON t(n)");
}

// ---- 1,000 blobs of 200 KB

// Text-like bytes that pack to about a third; each blob starts elsewhere.
const std::string& BlobSource() {
  static const std::string source = [] {
    static const char* const words[] = {"slide ", "show ",  "picture ", "quillo ", "frame ",
                                        "fade ",  "music ", "title ",   "caption "};
    std::mt19937 rng(1);
    std::string text;
    while (text.size() < 2 * kBlobSize) {
      text += words[rng() % 9];
      if (rng() % 4 == 0) text += static_cast<char>('0' + rng() % 10);
    }
    return text;
  }();
  return source;
}
const char* BlobBytes(int32_t i) {
  return BlobSource().data() + (static_cast<size_t>(i) * 977) % kBlobSize;
}

const std::vector<TFieldDefinition> kBlobFields = {{"N", ftInteger, 0, false},
                                                   {"Data", ftBlob, 0, false}};

void WriteBlobsBrisa(uint8_t compression, const std::string& name = "blobs") {
  CreateTable(name, kBlobFields, {}, compression);
  OpenTable table(name);
  TBrisaDataManager& m = table.Manager();
  std::vector<uint8_t> image(static_cast<size_t>(m.RecordSize()), 0);
  TMemoryStream value;
  m.BeginUpdate();
  for (int32_t i = 0; i < kBlobs; ++i) {
    StoreLE<int32_t>(image.data() + m.State().geometry.AutoIncOffset(), i + 1);
    m.koAddRecord(image.data(), 0);
    m.Blobs().koAddBLOBRecord();
    value.SetSize(0);
    value.WriteBuffer(BlobBytes(i), static_cast<int64_t>(kBlobSize));
    m.WriteBLOBValue(value, 1, i);
  }
  m.EndUpdate(true);
}

void BM_WriteBlobsBrisa(benchmark::State& state) {
  for (auto _ : state) WriteBlobsBrisa(static_cast<uint8_t>(state.range(0)));
  state.SetBytesProcessed(state.iterations() * kBlobs * static_cast<int64_t>(kBlobSize));
}

void BM_ReadBlobsBrisa(benchmark::State& state) {
  WriteBlobsBrisa(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    OpenTable table("blobs");
    TMemoryStream value;
    for (int32_t i = 0; i < kBlobs; ++i) {
      table.Manager().ReadBLOBValue(value, 1, i);
      if (value.Size() != static_cast<int64_t>(kBlobSize)) abort();
    }
  }
  state.SetBytesProcessed(state.iterations() * kBlobs * static_cast<int64_t>(kBlobSize));
}

void WriteBlobsSqlite() {
  sqlite3* db = OpenSqlite("blobs.sqlite");
  Exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB); BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(id, b) VALUES(?, zeroblob(?))", -1, &insert, nullptr);
  for (int32_t i = 0; i < kBlobs; ++i) {
    sqlite3_bind_int(insert, 1, i + 1);
    sqlite3_bind_int(insert, 2, static_cast<int>(kBlobSize));
    if (sqlite3_step(insert) != SQLITE_DONE) abort();
    sqlite3_reset(insert);
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "t", "b", i + 1, 1, &blob) != SQLITE_OK) abort();
    sqlite3_blob_write(blob, BlobBytes(i), static_cast<int>(kBlobSize), 0);
    sqlite3_blob_close(blob);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

void BM_WriteBlobsSqlite(benchmark::State& state) {
  for (auto _ : state) WriteBlobsSqlite();
  state.SetBytesProcessed(state.iterations() * kBlobs * static_cast<int64_t>(kBlobSize));
}

void BM_ReadBlobsSqlite(benchmark::State& state) {
  WriteBlobsSqlite();
  std::vector<char> buffer(kBlobSize);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open((Scratch() + "blobs.sqlite").c_str(), &db) != SQLITE_OK) abort();
    for (int32_t i = 0; i < kBlobs; ++i) {
      sqlite3_blob* blob = nullptr;
      if (sqlite3_blob_open(db, "main", "t", "b", i + 1, 0, &blob) != SQLITE_OK) abort();
      if (sqlite3_blob_read(blob, buffer.data(), static_cast<int>(kBlobSize), 0) != SQLITE_OK)
        abort();
      sqlite3_blob_close(blob);
    }
    sqlite3_close(db);
  }
  state.SetBytesProcessed(state.iterations() * kBlobs * static_cast<int64_t>(kBlobSize));
}

// ---- through the dataset

const std::vector<TFieldDefinition> kWalkFields = {
    {"N", ftInteger, 0, false}, {"Name", ftString, 20, false}, {"Id", ftAutoInc, 0, false}};

// Both tables are made before either is opened read-only: a read-only
// table keeps its database read-only while the database stays open.
void MakeDatasetTables() {
  static const bool made = [] {
    CreateTable("walk", kWalkFields, {});
    OpenTable table("walk");
    AddKeyRecords(table.Manager(), kInsertRecords);
    WriteBlobsBrisa(0, "streams");
    return true;
  }();
  benchmark::DoNotOptimize(made);
}

void BM_WalkDatasetBrisa(benchmark::State& state) {
  MakeDatasetTables();
  TBrisaTable table;
  table.SetDatabaseName(Scratch());
  table.SetTableName("walk");
  table.SetReadOnly(true);
  table.Open();
  TField& id = table.FieldByName("Id");
  TField& n = table.FieldByName("N");
  TField& name = table.FieldByName("Name");
  for (auto _ : state) {
    int64_t sum = 0;
    size_t length = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      sum += id.AsInteger() + n.AsInteger();
      length += name.AsString().size();
    }
    if (length != static_cast<size_t>(kInsertRecords) * 15) abort();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kInsertRecords);
}

void BM_WalkSelectSqlite(benchmark::State& state) {
  static sqlite3* db = [] {
    sqlite3* handle = OpenSqlite("walk.sqlite");
    Exec(handle, kSqliteKeyTable);
    AddSqliteKeyRows(handle, kInsertRecords);
    return handle;
  }();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, n, name FROM t ORDER BY id", -1, &select, nullptr);
  for (auto _ : state) {
    int64_t sum = 0;
    size_t length = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      sum += sqlite3_column_int(select, 0) + sqlite3_column_int(select, 1);
      length += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)));
    }
    sqlite3_reset(select);
    if (length != static_cast<size_t>(kInsertRecords) * 15) abort();
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(select);
  state.SetItemsProcessed(state.iterations() * kInsertRecords);
}

void BM_ReadBlobStreamsBrisa(benchmark::State& state) {
  MakeDatasetTables();
  std::vector<char> buffer(kBlobSize);
  for (auto _ : state) {
    TBrisaTable table;
    table.SetDatabaseName(Scratch());
    table.SetTableName("streams");
    table.SetReadOnly(true);
    table.Open();
    TField& data = table.FieldByName("Data");
    for (table.First(); !table.Eof(); table.Next()) {
      std::unique_ptr<TStream> blob = table.CreateBlobStream(data, TBlobStreamMode::bmRead);
      if (blob->Read(buffer.data(), static_cast<int64_t>(kBlobSize)) !=
          static_cast<int64_t>(kBlobSize))
        abort();
    }
  }
  state.SetBytesProcessed(state.iterations() * kBlobs * static_cast<int64_t>(kBlobSize));
}

BENCHMARK(BM_InsertBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOnNameBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOnNameSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOnIntegerBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOnIntegerSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBlobsBrisa)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBlobsSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlobsBrisa)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlobsSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkDatasetBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkSelectSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlobStreamsBrisa)->Unit(benchmark::kMillisecond);

}  // namespace
