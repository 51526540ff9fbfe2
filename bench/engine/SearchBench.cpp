// Searching 1,000,000 records (or QUILLO_BENCH_RECORDS) through the dataset beside SQLite answering
// the same WHERE, with and without indexes, in the same run: an equality and
// a range filter on an indexed integer, a prefix filter on an indexed
// string, a like filter on an unindexed string, and Locate on two fields.
// Each query's rows are read (the engine through its dataset, SQLite by
// stepping a prepared statement). Run from a Release build.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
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

int32_t Records() {
  return BenchRecords(1000000);
}
// Width of each range query: the range filter asks for N from Number(p) up to, but not including,
// Number(p) + 1000.
constexpr int32_t kRange = 1000;

// The index is widened to 64 bits before the multiply, because 999,999 * 7919 overflows 32 bits.
// With 1,000,000 records, i = 3 gives 23757 and so "Tag 0023757".
std::string Tag(int32_t i) {
  char text[24];
  std::snprintf(text, sizeof text, "Tag %07d",
                static_cast<int32_t>((int64_t{i} * 7919) % Records()));
  return text;
}
// The query values of pass p.
int32_t Number(int64_t p) {
  // p is 64-bit, so p * 7777 cannot overflow, and the modulo keeps the index inside the table.
  // Pass 2 with 1,000,000 records picks record 15554.
  return KeyNumber(static_cast<int32_t>(p * 7777 % Records()));
}
std::string Prefix(int64_t p) {
  // p % 800 runs from 0 to 799, so the suffix runs from 100 to 899. Pass 0 asks for "Name
  // 0000100", and pass 800 repeats it.
  return "Name 0000" + std::to_string(100 + p % 800);
}
std::string Digits(int64_t p) {
  // The modulo binds before the addition, so the result runs from 10000 to 99998 and is always
  // five digits. Pass 2 gives 10074.
  return std::to_string(10000 + p * 37 % 89999);
}

// ---- the engine's table: N and Name indexed, Tag not

TBrisaTable& BrisaTable() {
  // Built on first use and kept for the whole run. The inner block ends the writing table before
  // the table the benchmarks use is opened over the same files.
  static TBrisaTable* table = [] {
    {
      CreateTable("search", {{"N", ftInteger, 0}, {"Name", ftString, 20}, {"Tag", ftString, 20}},
                  {});
      TBrisaTable maker;
      maker.SetDatabaseName(Scratch());
      maker.SetTableName("search");
      maker.Open();
      TBrisaDataManager& m = *maker.DataManager();
      std::vector<uint8_t> image(static_cast<size_t>(m.RecordSize()), 0);
      for (int32_t i = 0; i < Records(); ++i) {
        // Records go in 1,000 to an update: updates open at i = 0, 1000, ... and close at i = 999,
        // 1999, ...
        if (i % 1000 == 0) m.BeginUpdate();
        // Zeroing each image keeps the previous record's bytes out of the fields and padding this
        // record leaves unwritten.
        std::fill(image.begin(), image.end(), 0);
        StoreLE<int32_t>(image.data() + m.State().geometry.FieldOffsets[0], KeyNumber(i));
        const std::string name = KeyName(i), tag = Tag(i);
        std::memcpy(image.data() + m.State().geometry.FieldOffsets[1], name.data(), name.size());
        std::memcpy(image.data() + m.State().geometry.FieldOffsets[2], tag.data(), tag.size());
        StoreLE<int32_t>(image.data() + m.State().geometry.AutoIncOffset(), i + 1);
        m.koAddRecord(image.data(), 0);
        if (i % 1000 == 999) m.EndUpdate(true);
      }
      // The two indexes are added only after every record is in, so they are made over the loaded
      // data.
      m.Indexes().AddIndex("ByN", "N", false, "", "", 0);
      m.Indexes().AddIndex("ByName", "Name", false, "", "", 0);
    }
    auto* open = new TBrisaTable;
    open->SetDatabaseName(Scratch());
    open->SetTableName("search");
    open->Open();
    // Filtering is switched on once here, and each query then only swaps the filter text.
    open->SetFiltered(true);
    return open;
  }();
  return *table;
}

// Rows of the filter, reading every field of each.
int64_t FilterRows(TBrisaTable& table, const std::string& filter) {
  table.SetFilterText(filter);
  int64_t rows = 0;
  TField& n = table.FieldByName("N");
  TField& name = table.FieldByName("Name");
  // N and Name are read for each row, and the number of rows walked is returned.
  for (table.First(); !table.Eof(); table.Next()) {
    benchmark::DoNotOptimize(n.AsInteger());
    benchmark::DoNotOptimize(name.AsString());
    ++rows;
  }
  return rows;
}

template <class Filter>
void RunFilter(benchmark::State& state, Filter filter) {
  TBrisaTable& table = BrisaTable();
  int64_t pass = 0, rows = 0;
  // The pass number feeds the filter, so each iteration asks for different values.
  for (auto _ : state) rows += FilterRows(table, filter(pass++));
  // The rows counter is the mean number of rows per query: total rows divided by passes.
  state.counters["rows"] =
      benchmark::Counter(static_cast<double>(rows) / static_cast<double>(pass));
  NoteRecords(state, Records());
}

// ---- SQLite: the same rows, with indexes on n and name, and without

sqlite3* SqliteTable(bool indexed) {
  sqlite3* db = OpenSqlite(indexed ? "search_idx.sqlite" : "search_plain.sqlite");
  // id is the rowid alias, so the insert leaves it for SQLite to assign.
  Exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, name TEXT, tag TEXT); BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(n, name, tag) VALUES(?, ?, ?)", -1, &insert, nullptr);
  for (int32_t i = 0; i < Records(); ++i) {
    const std::string name = KeyName(i), tag = Tag(i);
    sqlite3_bind_int(insert, 1, KeyNumber(i));
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, tag.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) abort();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  // The indexes are made only after the rows are committed. ANALYZE then gives the planner
  // statistics for both databases.
  if (indexed) Exec(db, "CREATE INDEX byn ON t(n); CREATE INDEX byname ON t(name)");
  Exec(db, "ANALYZE");
  return db;
}

sqlite3* Sqlite(bool indexed) {
  // Both databases are built on the first call, whichever one is asked for.
  static sqlite3* withIndexes = SqliteTable(true);
  static sqlite3* without = SqliteTable(false);
  return indexed ? withIndexes : without;
}

// bind(statement, pass) binds the pass's values; every row is read.
template <class Bind>
void RunSqlite(benchmark::State& state, const char* where, Bind bind) {
  // Arg 1 picks the indexed database and arg 0 the plain one.
  sqlite3* db = Sqlite(state.range(0) != 0);
  sqlite3_stmt* select = nullptr;
  const std::string sql = std::string("SELECT n, name FROM t WHERE ") + where;
  // Prepared once. Each pass rebinds, steps every row and resets, so only the bindings change
  // between passes.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) abort();
  int64_t pass = 0, rows = 0;
  for (auto _ : state) {
    bind(select, pass++);
    while (sqlite3_step(select) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(select, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(select, 1));
      ++rows;
    }
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  state.counters["rows"] =
      benchmark::Counter(static_cast<double>(rows) / static_cast<double>(pass));
  NoteRecords(state, Records());
}

void BindText(sqlite3_stmt* select, int at, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text. This is needed because callers pass temporaries,
  // such as Prefix(p) + "*", that die after the call.
  sqlite3_bind_text(select, at, text.c_str(), -1, SQLITE_TRANSIENT);
}

// ---- the rows

void BM_EqualityBrisa(benchmark::State& state) {
  RunFilter(state, [](int64_t p) { return "[N] = " + std::to_string(Number(p)); });
}
void BM_EqualitySqlite(benchmark::State& state) {
  RunSqlite(state, "n = ?", [](sqlite3_stmt* s, int64_t p) { sqlite3_bind_int(s, 1, Number(p)); });
}

void BM_RangeBrisa(benchmark::State& state) {
  RunFilter(state, [](int64_t p) {
    return "[N] >= " + std::to_string(Number(p)) + " and [N] < " +
           std::to_string(Number(p) + kRange);
  });
}
void BM_RangeSqlite(benchmark::State& state) {
  RunSqlite(state, "n >= ? AND n < ?", [](sqlite3_stmt* s, int64_t p) {
    sqlite3_bind_int(s, 1, Number(p));
    sqlite3_bind_int(s, 2, Number(p) + kRange);
  });
}

void BM_PrefixBrisa(benchmark::State& state) {
  // The engine's prefix filter ends in '*', and the SQLite side sends the same pattern through
  // GLOB.
  RunFilter(state, [](int64_t p) { return "[Name] = '" + Prefix(p) + "*'"; });
}
void BM_PrefixSqlite(benchmark::State& state) {
  RunSqlite(state, "name GLOB ?",
            [](sqlite3_stmt* s, int64_t p) { BindText(s, 1, Prefix(p) + "*"); });
}

void BM_LikeUnindexedBrisa(benchmark::State& state) {
  // Tag has no index on either side, and the pattern wraps the digits in '%' at both ends.
  RunFilter(state, [](int64_t p) { return "[Tag] like '%" + Digits(p) + "%'"; });
}
void BM_LikeUnindexedSqlite(benchmark::State& state) {
  RunSqlite(state, "tag LIKE ?",
            [](sqlite3_stmt* s, int64_t p) { BindText(s, 1, "%" + Digits(p) + "%"); });
}

void BM_LocateTwoFieldsBrisa(benchmark::State& state) {
  TBrisaTable& table = BrisaTable();
  // The filter is cleared so Locate searches every record. i is always below Records(), and every
  // such record was added with KeyNumber(i) and KeyName(i), so a miss aborts.
  table.SetFilterText("");
  int64_t pass = 0;
  for (auto _ : state) {
    const auto i = static_cast<int32_t>(pass++ * 7777 % Records());
    if (!table.Locate("N;Name", TVariant(std::vector<TVariant>{KeyNumber(i), KeyName(i)}), 0))
      abort();
    benchmark::DoNotOptimize(table.FieldByName("Name").AsString());
  }
  NoteRecords(state, Records());
}
void BM_LocateTwoFieldsSqlite(benchmark::State& state) {
  // LIMIT 1 stops stepping after the first matching row.
  RunSqlite(state, "n = ? AND name = ? LIMIT 1", [](sqlite3_stmt* s, int64_t p) {
    const auto i = static_cast<int32_t>(p * 7777 % Records());
    sqlite3_bind_int(s, 1, KeyNumber(i));
    BindText(s, 2, KeyName(i));
  });
}

}  // namespace

// Arg 1: SQLite with indexes on n and name; arg 0: without.
BENCHMARK(BM_EqualityBrisa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EqualitySqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeBrisa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeSqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefixBrisa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefixSqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LikeUnindexedBrisa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LikeUnindexedSqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateTwoFieldsBrisa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateTwoFieldsSqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
