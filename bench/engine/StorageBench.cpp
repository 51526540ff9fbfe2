// The engine beside SQLite doing the same work in the same run:
// 100,000 records with an integer and a string key added under two extra
// indexes in batches of 1,000; an index built over 1,000,000 records; and,
// through the dataset as programs use it, 100,000 records walked with
// First/Next reading three fields. QUILLO_BENCH_RECORDS sets both sizes.
// Both sides work on files in a private scratch directory (a directory
// database for the engine, opened through its tables). Run from a
// Release build.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchRecords.h"
#include "BenchTables.h"
#include "base/LittleEndian.h"
#include "brisa/dataset/BrisaTable.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"

namespace {

using namespace quillo;
using namespace quillo::bench;

// Records per engine update and per SQLite transaction, so both sides commit in equal batches.
constexpr int32_t kBatch = 1000;

// Records inserted and walked; records an index is built over.
int32_t Records() {
  return BenchRecords(100000);
}
int32_t IndexRecords() {
  return BenchRecords(1000000);
}

const std::vector<TFieldDefinition> kKeyFields = {{"N", ftInteger, 0, false},
                                                  {"Name", ftString, 20, false}};
// Two extra indexes, on Name and on N. They are matched on the SQLite side by byname (COLLATE
// NOCASE) and byn.
const std::vector<TIndexDefinition> kKeyIndexes = {{"ByName", "Name", "Name", "", 0},
                                                   {"ByN", "N", "", "", 0}};

// Adds records 0..count-1, keyed by KeyNumber(i) and KeyName(i). Offsets come from the table's
// geometry, so the image follows the table's own layout.
void AddKeyRecords(TBrisaDataManager& table, int32_t count) {
  std::vector<uint8_t> image(static_cast<size_t>(table.RecordSize()), 0);
  for (int32_t i = 0; i < count; ++i) {
    // Updates open at i = 0, 1000, 2000, ... and close with EndUpdate(true) at i = 999, 1999, ...
    if (i % kBatch == 0) table.BeginUpdate();
    // Cleared for each record so that bytes past the name, and any field left unset, stay zero.
    std::fill(image.begin(), image.end(), 0);
    StoreLE<int32_t>(image.data() + table.State().geometry.FieldOffsets[0], KeyNumber(i));
    const std::string name = KeyName(i);
    std::memcpy(image.data() + table.State().geometry.FieldOffsets[1], name.data(), name.size());
    // The autoinc value is i + 1, so count records carry 1..count.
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
    // BEGIN at i = 0, 1000, ... and COMMIT at i = 999, 1999, ... mirror the engine's updates.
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

// id is the rowid alias, so SQLite numbers rows 1, 2, ... as they are inserted into the empty
// table.
const char* const kSqliteKeyTable = "CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, name TEXT);";

// ---- inserting under two indexes

void BM_InsertBrisa(benchmark::State& state) {
  for (auto _ : state) {
    // Making the table is kept out of the timing. Opening it, adding the records, and closing it
    // when table leaves scope are timed.
    state.PauseTiming();
    CreateTable("ins", kKeyFields, kKeyIndexes);
    state.ResumeTiming();
    OpenTable table("ins");
    AddKeyRecords(table.Manager(), Records());
  }
  ReportRecords(state, Records());
}

void BM_InsertSqlite(benchmark::State& state) {
  for (auto _ : state) {
    // Opening the file and making the table and its two indexes are untimed. The inserts and
    // sqlite3_close are timed.
    state.PauseTiming();
    sqlite3* db = OpenSqlite("ins.sqlite");
    Exec(db, kSqliteKeyTable);
    Exec(db, "CREATE INDEX byname ON t(name COLLATE NOCASE); CREATE INDEX byn ON t(n);");
    state.ResumeTiming();
    AddSqliteKeyRows(db, Records());
    sqlite3_close(db);
  }
  ReportRecords(state, Records());
}

// ---- building an index over 1,000,000 records

// Index 1 is defined once and rebuilt from the records each pass.
void BuildIndexBrisa(benchmark::State& state, const char* field, const char* caseless) {
  // A function static, so the big table is filled once for both the Name and the N benchmark, by
  // whichever runs first.
  static const bool made = [] {
    CreateTable("big", kKeyFields, {});
    OpenTable table("big");
    AddKeyRecords(table.Manager(), IndexRecords());
    return true;
  }();
  benchmark::DoNotOptimize(made);
  OpenTable table("big");
  TIndexList& indexes = table.Manager().Indexes();
  // The new index sits at position 1. It is added once per benchmark, and the loop only rebuilds
  // it.
  indexes.AddIndex("Key", field, true, caseless, "", 0);
  for (auto _ : state) {
    // Clearing Built and the record list empties the index before each rebuild from the records.
    indexes[1].Built = false;
    indexes[1].records.clear();
    indexes.BuildIndex(1, false);
  }
  // After the passes the index must list every record, or the run aborts.
  if (indexes[1].records.size() != static_cast<size_t>(IndexRecords())) abort();
  ReportRecords(state, IndexRecords());
}

void BuildIndexSqlite(benchmark::State& state, const char* create) {
  // Shared by both SQLite index benchmarks and filled once.
  static sqlite3* db = [] {
    sqlite3* handle = OpenSqlite("big.sqlite");
    Exec(handle, kSqliteKeyTable);
    AddSqliteKeyRows(handle, IndexRecords());
    return handle;
  }();
  for (auto _ : state) {
    // Only CREATE INDEX is timed. Dropping k untimed lets the next pass create it again under the
    // same name.
    Exec(db, create);
    state.PauseTiming();
    Exec(db, "DROP INDEX k");
    state.ResumeTiming();
  }
  ReportRecords(state, IndexRecords());
}

void BM_BuildIndexOnNameBrisa(benchmark::State& state) {
  // Passes Name as the caseless argument, the counterpart of SQLite's COLLATE NOCASE index.
  BuildIndexBrisa(state, "Name", "Name");
}
void BM_BuildIndexOnNameSqlite(benchmark::State& state) {
  BuildIndexSqlite(state, "CREATE INDEX k ON t(name COLLATE NOCASE)");
}
void BM_BuildIndexOnIntegerBrisa(benchmark::State& state) {
  // The integer key gets an empty caseless argument, as the SQLite index on n has no collation.
  BuildIndexBrisa(state, "N", "");
}
void BM_BuildIndexOnIntegerSqlite(benchmark::State& state) {
  BuildIndexSqlite(state, "CREATE INDEX k ON t(n)");
}

// ---- through the dataset

const std::vector<TFieldDefinition> kWalkFields = {
    {"N", ftInteger, 0, false}, {"Name", ftString, 20, false}, {"Id", ftAutoInc, 0, false}};

void MakeWalkTable() {
  // Fills the walk table once per run; later calls skip straight past it.
  static const bool made = [] {
    CreateTable("walk", kWalkFields, {});
    OpenTable table("walk");
    AddKeyRecords(table.Manager(), Records());
    return true;
  }();
  benchmark::DoNotOptimize(made);
}

void BM_WalkDatasetBrisa(benchmark::State& state) {
  MakeWalkTable();
  TBrisaTable table;
  table.SetDatabaseName(Scratch());
  table.SetTableName("walk");
  // Opened read-only, which is why the memory benchmarks are registered before this one.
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
    // The walk must total 15 characters of name per record. If the walk misses rows or misreads a
    // name, the run aborts.
    if (length != static_cast<size_t>(Records()) * 15) abort();
    benchmark::DoNotOptimize(sum);
  }
  ReportRecords(state, Records());
}

void BM_WalkSelectSqlite(benchmark::State& state) {
  static sqlite3* db = [] {
    sqlite3* handle = OpenSqlite("walk.sqlite");
    Exec(handle, kSqliteKeyTable);
    AddSqliteKeyRows(handle, Records());
    return handle;
  }();
  sqlite3_stmt* select = nullptr;
  // ORDER BY id steps the rows in rowid order, which is the order they were inserted.
  sqlite3_prepare_v2(db, "SELECT id, n, name FROM t ORDER BY id", -1, &select, nullptr);
  for (auto _ : state) {
    int64_t sum = 0;
    size_t length = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      sum += sqlite3_column_int(select, 0) + sqlite3_column_int(select, 1);
      length += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)));
    }
    sqlite3_reset(select);
    if (length != static_cast<size_t>(Records()) * 15) abort();
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(select);
  ReportRecords(state, Records());
}

// ---- memory held by an open table

#if defined(__GLIBC__)
// Heap bytes in use by the process.
int64_t HeapInUse() {
  // uordblks counts bytes in use in the malloc arena and hblkhd counts bytes in mmap'd blocks.
  // Both are summed because large blocks are served outside the arena.
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// The heap an open table holds per record: its indexes' lists, the keys
// taken before its first change, its records cache and blob headers.
// SQLite's row holds the memory SQLite uses once open, after a walk over
// its string index.
void BM_OpenTableMemoryBrisa(benchmark::State& state) {
  // Made once, with both extra indexes, so every pass opens the same filled table.
  static const bool made = [] {
    CreateTable("memory", kKeyFields, kKeyIndexes);
    OpenTable table("memory");
    AddKeyRecords(table.Manager(), Records());
    return true;
  }();
  benchmark::DoNotOptimize(made);
  int64_t held = 0;
  for (auto _ : state) {
    const int64_t before = HeapInUse();
    OpenTable table("memory");
    // Keys are loaded so the measure includes them, and the table is still open when the heap is
    // read again. held keeps the last pass's value.
    table.Manager().Indexes().LoadKeys();
    held = HeapInUse() - before;
  }
  ReportRecords(state, Records());
  state.counters["bytes_per_record"] = static_cast<double>(held) / Records();
}

void BM_OpenTableMemorySqlite(benchmark::State& state) {
  static const bool made = [] {
    sqlite3* db = OpenSqlite("memory.sqlite");
    Exec(db, kSqliteKeyTable);
    Exec(db, "CREATE INDEX byname ON t(name COLLATE NOCASE); CREATE INDEX byn ON t(n);");
    AddSqliteKeyRows(db, Records());
    sqlite3_close(db);
    return true;
  }();
  benchmark::DoNotOptimize(made);
  int64_t held = 0;
  for (auto _ : state) {
    // sqlite3_memory_used counts only SQLite's own allocations, so this side measures SQLite
    // rather than the whole process heap.
    const int64_t before = sqlite3_memory_used();
    sqlite3* db = nullptr;
    if (sqlite3_open((Scratch() + "memory.sqlite").c_str(), &db) != SQLITE_OK) abort();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, n, name FROM t ORDER BY name COLLATE NOCASE", -1, &select,
                       nullptr);
    while (sqlite3_step(select) == SQLITE_ROW)
      benchmark::DoNotOptimize(sqlite3_column_int(select, 0));
    // Read while the statement and connection are still open, before finalize and close hand their
    // memory back.
    held = sqlite3_memory_used() - before;
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
  ReportRecords(state, Records());
  state.counters["bytes_per_record"] = static_cast<double>(held) / Records();
}
#endif

BENCHMARK(BM_InsertBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOnNameBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOnNameSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOnIntegerBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndexOnIntegerSqlite)->Unit(benchmark::kMillisecond);
// Before the walk, whose read-only open keeps the database read-only.
#if defined(__GLIBC__)
BENCHMARK(BM_OpenTableMemoryBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTableMemorySqlite)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_WalkDatasetBrisa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkSelectSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
