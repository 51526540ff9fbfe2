// Blobs of 200 KB, 1,000 and 10,000 of them, written and read back by the
// engine (plain and packed at level 1) beside SQLite's incremental blob
// writes and reads in the same run, plain and packed by zlib at the same
// level (compress2 on writing, uncompress on reading), and read through the
// dataset's blob streams as the player reads pictures. Both sides work on files in a
// private scratch directory. Run from a Release build.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchRecords.h"
#include "BenchTables.h"
#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "brisa/tables/FieldTypes.h"

namespace {

using namespace quillo;
using namespace quillo::bench;

// 200 KiB is 204,800 bytes per blob: a pass over 1,000 blobs moves 204,800,000 bytes, over 10,000
// ten times that.
constexpr size_t kBlobSize = 200 * 1024;
constexpr int32_t kBlobCounts[] = {1000, 10000};

// Text-like bytes that pack to about a third; each blob starts elsewhere.
const std::string& BlobSource() {
  // Built once with seed 1 and at least 2 * kBlobSize long, so a full blob fits after any start
  // below kBlobSize.
  static const std::string source = [] {
    static const char* const words[] = {"slide ", "show ",  "picture ", "quillo ", "frame ",
                                        "fade ",  "music ", "title ",   "caption "};
    std::mt19937 rng(1);
    std::string text;
    while (text.size() < 2 * kBlobSize) {
      text += words[rng() % 9];
      // About one word in four is followed by a digit.
      if (rng() % 4 == 0) text += static_cast<char>('0' + rng() % 10);
    }
    return text;
  }();
  return source;
}
const char* BlobBytes(int32_t i) {
  // Starts step by 977 bytes, wrapped at kBlobSize: blob 3 starts at 2,931 and blob 210 at 205,170
  // - 204,800 = 370; start plus kBlobSize stays within the source.
  return BlobSource().data() + (static_cast<size_t>(i) * 977) % kBlobSize;
}

// Bytes per second over every blob of a pass, and the number of blobs.
void ReportBlobs(benchmark::State& state, int32_t blobs) {
  state.SetBytesProcessed(state.iterations() * blobs * static_cast<int64_t>(kBlobSize));
  NoteRecords(state, blobs);
}

// Data sits at index 1 of this list; the blob calls below pass 1.
const std::vector<TFieldDefinition> kBlobFields = {{"N", ftInteger, 0, false},
                                                   {"Data", ftBlob, 0, false}};

void WriteBlobsBrisa(int32_t blobs, uint8_t compression, const std::string& name) {
  // Recreated empty on every call with the given compression level, so each write starts from no
  // records.
  CreateTable(name, kBlobFields, {}, compression);
  OpenTable table(name);
  TBrisaDataManager& m = table.Manager();
  // One zeroed record image is reused for every record; only the auto-increment field changes.
  std::vector<uint8_t> image(static_cast<size_t>(m.RecordSize()), 0);
  TMemoryStream value;
  // All adds go between BeginUpdate and EndUpdate(true), and since EndUpdate is inside this
  // function its cost falls in the timed pass.
  m.BeginUpdate();
  for (int32_t i = 0; i < blobs; ++i) {
    // Stores i + 1 little-endian at the auto-increment offset, so records are numbered 1 to blobs.
    StoreLE<int32_t>(image.data() + m.State().geometry.AutoIncOffset(), i + 1);
    m.koAddRecord(image.data(), 0);
    // The order is the record, then its blob record, then the value for record i.
    m.Blobs().koAddBLOBRecord();
    // The one stream is emptied and refilled with the 200 KiB slice for blob i.
    value.SetSize(0);
    value.WriteBuffer(BlobBytes(i), static_cast<int64_t>(kBlobSize));
    m.WriteBLOBValue(value, 1, i);
  }
  m.EndUpdate(true);
}

// Arguments: the number of blobs, the compression level.
void BM_WriteBlobsBrisa(benchmark::State& state) {
  const auto blobs = static_cast<int32_t>(state.range(0));
  // Each timed pass rebuilds the table, creation included.
  for (auto _ : state) WriteBlobsBrisa(blobs, static_cast<uint8_t>(state.range(1)), "blobs");
  ReportBlobs(state, blobs);
}

void BM_ReadBlobsBrisa(benchmark::State& state) {
  const auto blobs = static_cast<int32_t>(state.range(0));
  // Written once before timing, at the row's compression level, so the reads measure unpacking
  // where the level is 1.
  WriteBlobsBrisa(blobs, static_cast<uint8_t>(state.range(1)), "blobs");
  for (auto _ : state) {
    // Constructed inside the loop, so opening the table is timed on every pass.
    OpenTable table("blobs");
    TMemoryStream value;
    for (int32_t i = 0; i < blobs; ++i) {
      table.Manager().ReadBLOBValue(value, 1, i);
      // A value of the wrong size aborts the whole run rather than skipping the row.
      if (value.Size() != static_cast<int64_t>(kBlobSize)) abort();
    }
  }
  ReportBlobs(state, blobs);
}

void WriteBlobsSqlite(int32_t blobs) {
  // OpenSqlite deletes any earlier file, so each call starts from an empty database.
  sqlite3* db = OpenSqlite("blobs.sqlite");
  // All inserts share one transaction, committed at the end.
  Exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB); BEGIN");
  sqlite3_stmt* insert = nullptr;
  // zeroblob(?) reserves the blob's size first, since incremental writes cannot grow a blob.
  sqlite3_prepare_v2(db, "INSERT INTO t(id, b) VALUES(?, zeroblob(?))", -1, &insert, nullptr);
  for (int32_t i = 0; i < blobs; ++i) {
    sqlite3_bind_int(insert, 1, i + 1);
    sqlite3_bind_int(insert, 2, static_cast<int>(kBlobSize));
    if (sqlite3_step(insert) != SQLITE_DONE) abort();
    sqlite3_reset(insert);
    sqlite3_blob* blob = nullptr;
    // id is INTEGER PRIMARY KEY, so i + 1 is also the rowid that sqlite3_blob_open takes; flag 1
    // opens for writing.
    if (sqlite3_blob_open(db, "main", "t", "b", i + 1, 1, &blob) != SQLITE_OK) abort();
    sqlite3_blob_write(blob, BlobBytes(i), static_cast<int>(kBlobSize), 0);
    sqlite3_blob_close(blob);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// Argument: the number of blobs.
void BM_WriteBlobsSqlite(benchmark::State& state) {
  const auto blobs = static_cast<int32_t>(state.range(0));
  for (auto _ : state) WriteBlobsSqlite(blobs);
  ReportBlobs(state, blobs);
}

void BM_ReadBlobsSqlite(benchmark::State& state) {
  const auto blobs = static_cast<int32_t>(state.range(0));
  // Written once, untimed, before the loop.
  WriteBlobsSqlite(blobs);
  std::vector<char> buffer(kBlobSize);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    // The database is reopened on every pass, as the engine side reopens its table.
    if (sqlite3_open((Scratch() + "blobs.sqlite").c_str(), &db) != SQLITE_OK) abort();
    for (int32_t i = 0; i < blobs; ++i) {
      sqlite3_blob* blob = nullptr;
      if (sqlite3_blob_open(db, "main", "t", "b", i + 1, 0, &blob) != SQLITE_OK) abort();
      if (sqlite3_blob_read(blob, buffer.data(), static_cast<int>(kBlobSize), 0) != SQLITE_OK)
        abort();
      sqlite3_blob_close(blob);
    }
    sqlite3_close(db);
  }
  ReportBlobs(state, blobs);
}

// Each value packed by compress2 at level 1, stored as SQLite's blob.
void WriteBlobsSqliteZlib(int32_t blobs) {
  sqlite3* db = OpenSqlite("blobs-zlib.sqlite");
  Exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB); BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(id, b) VALUES(?, zeroblob(?))", -1, &insert, nullptr);
  // compressBound(kBlobSize) is zlib's worst-case packed size, so compress2 always has room.
  std::vector<Bytef> packed(compressBound(kBlobSize));
  for (int32_t i = 0; i < blobs; ++i) {
    // Reset for every blob: compress2 reads it as the buffer's room and writes back the packed
    // length.
    uLongf size = packed.size();
    if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(BlobBytes(i)), kBlobSize,
                  1) != Z_OK)
      abort();
    sqlite3_bind_int(insert, 1, i + 1);
    // The zeroblob is sized to the packed length, so the blob holds exactly the packed bytes.
    sqlite3_bind_int(insert, 2, static_cast<int>(size));
    if (sqlite3_step(insert) != SQLITE_DONE) abort();
    sqlite3_reset(insert);
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "t", "b", i + 1, 1, &blob) != SQLITE_OK) abort();
    sqlite3_blob_write(blob, packed.data(), static_cast<int>(size), 0);
    sqlite3_blob_close(blob);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// Argument: the number of blobs.
void BM_WriteBlobsSqliteZlib(benchmark::State& state) {
  const auto blobs = static_cast<int32_t>(state.range(0));
  for (auto _ : state) WriteBlobsSqliteZlib(blobs);
  ReportBlobs(state, blobs);
}

void BM_ReadBlobsSqliteZlib(benchmark::State& state) {
  const auto blobs = static_cast<int32_t>(state.range(0));
  WriteBlobsSqliteZlib(blobs);
  std::vector<Bytef> packed(compressBound(kBlobSize));
  std::vector<Bytef> plain(kBlobSize);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open((Scratch() + "blobs-zlib.sqlite").c_str(), &db) != SQLITE_OK) abort();
    for (int32_t i = 0; i < blobs; ++i) {
      sqlite3_blob* blob = nullptr;
      if (sqlite3_blob_open(db, "main", "t", "b", i + 1, 0, &blob) != SQLITE_OK) abort();
      // Packed sizes differ per blob; the stored size is what is read and handed to uncompress.
      const int size = sqlite3_blob_bytes(blob);
      if (size > static_cast<int>(packed.size()) ||
          sqlite3_blob_read(blob, packed.data(), size, 0) != SQLITE_OK)
        abort();
      sqlite3_blob_close(blob);
      uLongf plainSize = plain.size();
      // Any zlib error or a size other than 204,800 aborts the run.
      if (uncompress(plain.data(), &plainSize, packed.data(), static_cast<uLong>(size)) != Z_OK ||
          plainSize != kBlobSize)
        abort();
    }
    sqlite3_close(db);
  }
  ReportBlobs(state, blobs);
}

// Through the dataset of a read-only table, as the player reads. Every
// size's table is written before the first is opened: a read-only table
// keeps its database read-only while the database stays open.
void BM_ReadBlobStreamsBrisa(benchmark::State& state) {
  // A function-local static, so both sizes' tables are written once, on the first call, outside
  // any timed loop.
  static const bool made = [] {
    for (const int32_t blobs : kBlobCounts)
      WriteBlobsBrisa(blobs, 0, "streams" + std::to_string(blobs));
    return true;
  }();
  benchmark::DoNotOptimize(made);
  const auto blobs = static_cast<int32_t>(state.range(0));
  const std::string name = "streams" + std::to_string(blobs);
  std::vector<char> buffer(kBlobSize);
  for (auto _ : state) {
    TBrisaTable table;
    table.SetDatabaseName(Scratch());
    table.SetTableName(name);
    table.SetReadOnly(true);
    table.Open();
    TField& data = table.FieldByName("Data");
    // Every record is visited, so each pass reads all blobs of the table.
    for (table.First(); !table.Eof(); table.Next()) {
      // A new read stream for each record, released at the end of each step by unique_ptr.
      std::unique_ptr<TStream> blob = table.CreateBlobStream(data, TBlobStreamMode::bmRead);
      if (blob->Read(buffer.data(), static_cast<int64_t>(kBlobSize)) !=
          static_cast<int64_t>(kBlobSize))
        abort();
    }
  }
  ReportBlobs(state, blobs);
}

}  // namespace

// Four rows: 1,000 and 10,000 blobs, each at compression 0 and 1.
BENCHMARK(BM_WriteBlobsBrisa)
    ->ArgsProduct({{kBlobCounts[0], kBlobCounts[1]}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
// The SQLite rows take only the blob count; whether the data is packed depends on which benchmark
// runs.
BENCHMARK(BM_WriteBlobsSqlite)
    ->Arg(kBlobCounts[0])
    ->Arg(kBlobCounts[1])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBlobsSqliteZlib)
    ->Arg(kBlobCounts[0])
    ->Arg(kBlobCounts[1])
    ->Unit(benchmark::kMillisecond);
// Read rows write their own table first, so they need no write row before them.
BENCHMARK(BM_ReadBlobsBrisa)
    ->ArgsProduct({{kBlobCounts[0], kBlobCounts[1]}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlobsSqlite)
    ->Arg(kBlobCounts[0])
    ->Arg(kBlobCounts[1])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlobsSqliteZlib)
    ->Arg(kBlobCounts[0])
    ->Arg(kBlobCounts[1])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlobStreamsBrisa)
    ->Arg(kBlobCounts[0])
    ->Arg(kBlobCounts[1])
    ->Unit(benchmark::kMillisecond);
