// Every record of a table (100,000 records unless QUILLO_BENCH_RECORDS says
// otherwise) read through the records cache from
// a data file on disk, beside the same rows read from SQLite with a prepared
// SELECT (rows stepped, every column read). Records hold an integer, a
// float, a 23-character string and an integer: 40 bytes of field data, 72
// bytes a slot. The cache runs cold (a new cache each pass, so the pass reads
// the file) and warm (one cache kept across passes), with a cache size that
// holds the whole table and with the default one, which cannot and keeps 25
// one-record pages, both writable and read-only (where one-record pages are
// filled from a read-ahead window). Run from a Release build.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../ScratchDirectory.h"
#include "BenchRecords.h"
#include "base/LittleEndian.h"
#include "brisa/container/DiskFile.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/RecordsCache.h"

namespace {

using namespace quillo;

constexpr int32_t kDataOffset = 1352;  // a table header and four field headers
constexpr int32_t kStringSize = 24;    // 23 characters and the terminator

using namespace quillo::bench;

int32_t Records() {
  return BenchRecords(100000);
}

std::string RowText(int32_t i) {
  char text[32];  // 23 characters for record numbers below 10^9
  std::snprintf(text, sizeof text, "record number %09d", i);
  return text;
}

double RowValue(int32_t i) {
  return i * 0.25;
}

// The table's state over its data file, written once.
struct DiskTable {
  DiskTable() : file("bench.dat", {.role = FileRole::Table, .directory = Scratch()}) {
    state.fieldHeaders = {{"Id", ftInteger, 4, 0},
                          {"Value", ftFloat, 8, 0},
                          {"Name", ftString, kStringSize, 0},
                          {"Count", ftInteger, 4, 0}};
    state.tableHeader.FieldCount = 4;
    state.tableHeader.RecordCount = Records();
    state.geometry = ComputeRecordGeometry(state.fieldHeaders, state.tableHeader.Version);
    state.DataOffset = kDataOffset;
    file.Open(true);
    state.dataFile = &file;
    const int32_t size = state.RecordSize();
    std::vector<uint8_t> bytes(kDataOffset + static_cast<size_t>(size) * Records(), 0);
    for (int32_t i = 0; i < Records(); ++i) {
      uint8_t* slot = bytes.data() + kDataOffset + static_cast<size_t>(i) * size;
      StoreLE<int32_t>(slot, i);
      StoreLE<double>(slot + 4, RowValue(i));
      const std::string text = RowText(i);
      std::memcpy(slot + 12, text.data(), text.size());
      StoreLE<int32_t>(slot + 36, i % 7);
      StoreLE<int32_t>(slot + 40, i + 1);  // autoinc
    }
    file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Flush();
  }

  DiskFile file;
  TTableState state;
};

DiskTable& Table() {
  static DiskTable table;
  return table;
}

// Reads every field of every record, as a dataset would.
int64_t ReadAll(RecordsArray& cache) {
  int64_t sum = 0;
  for (int32_t r = 0; r < Records(); ++r) {
    const uint8_t* record = cache.GetRecord(r);
    sum += LoadLE<int32_t>(record) + static_cast<int64_t>(LoadLE<double>(record + 4));
    sum += static_cast<int64_t>(strnlen(reinterpret_cast<const char*>(record + 12), kStringSize));
    sum += LoadLE<int32_t>(record + 36);
  }
  return sum;
}

void Report(benchmark::State& state) {
  ReportRecords(state, Records());
}

void CacheCold(benchmark::State& state, int32_t cacheSize, bool readOnly = false) {
  DiskTable& table = Table();
  table.state.RecordCacheSize = cacheSize;
  table.state.ReadOnly = readOnly;
  for (auto _ : state) {
    RecordsArray cache(table.state, false);
    benchmark::DoNotOptimize(ReadAll(cache));
  }
  Report(state);
}

void CacheWarm(benchmark::State& state, int32_t cacheSize) {
  DiskTable& table = Table();
  table.state.RecordCacheSize = cacheSize;
  table.state.ReadOnly = false;
  RecordsArray cache(table.state, false);
  ReadAll(cache);
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(cache));
  Report(state);
}

// A cache size whose 50 pages (of size / 3 + 1 records) hold the table.
int32_t WholeTableCacheSize() {
  return 3 * ((Records() + 49) / 50);
}
void BM_CacheWholeTableCold(benchmark::State& state) {
  CacheCold(state, WholeTableCacheSize());
}
void BM_CacheWholeTableWarm(benchmark::State& state) {
  CacheWarm(state, WholeTableCacheSize());
}
void BM_CacheDefaultSize(benchmark::State& state) {
  CacheCold(state, 1000);
}
// A read-only table (the player's): one-record pages served by read-ahead.
void BM_CacheDefaultSizeReadOnly(benchmark::State& state) {
  CacheCold(state, 1000, true);
}

// ---- SQLite

sqlite3* SqliteTable() {
  static sqlite3* db = [] {
    sqlite3* handle = nullptr;
    if (sqlite3_open((Scratch() + "bench.sqlite").c_str(), &handle) != SQLITE_OK) abort();
    sqlite3_exec(handle,
                 "CREATE TABLE t(id INTEGER, value REAL, name TEXT, count INTEGER);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle, "INSERT INTO t VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    for (int32_t i = 0; i < Records(); ++i) {
      const std::string text = RowText(i);
      sqlite3_bind_int(insert, 1, i);
      sqlite3_bind_double(insert, 2, RowValue(i));
      sqlite3_bind_text(insert, 3, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 4, i % 7);
      if (sqlite3_step(insert) != SQLITE_DONE) abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr);
    return handle;
  }();
  return db;
}

void BM_Sqlite(benchmark::State& state) {
  sqlite3* db = SqliteTable();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, value, name, count FROM t", -1, &select, nullptr);
  for (auto _ : state) {
    int64_t sum = 0;
    int32_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      sum += sqlite3_column_int(select, 0) + static_cast<int64_t>(sqlite3_column_double(select, 1));
      sqlite3_column_text(select, 2);
      sum += sqlite3_column_bytes(select, 2);
      sum += sqlite3_column_int(select, 3);
      ++rows;
    }
    sqlite3_reset(select);
    if (rows != Records()) abort();
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(select);
  Report(state);
}

BENCHMARK(BM_CacheWholeTableCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheWholeTableWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheDefaultSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheDefaultSizeReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace
