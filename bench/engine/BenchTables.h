#pragma once
// What the engine benchmarks share: keys in no order made from a record's
// number, engine tables and SQLite databases made afresh in the scratch
// directory.

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../ScratchDirectory.h"
#include "brisa/dataset/BrisaTable.h"
#include "brisa/tables/DataManager.h"

namespace quillo::bench {

// A number and a 15-character name, both from i, in no order.
inline int32_t KeyNumber(int32_t i) {
  return static_cast<int32_t>((static_cast<uint32_t>(i) * 2654435761u) % 1000003u);
}
inline std::string KeyName(int32_t i) {
  char text[16];
  std::snprintf(text, sizeof text, "Name %010d", KeyNumber(i) ^ 0x5a5a5);
  return text;
}

// Makes table name of the scratch directory database anew (closed).
inline void CreateTable(const std::string& name, const std::vector<TFieldDefinition>& fields,
                        const std::vector<TIndexDefinition>& indexes, uint8_t compression = 0) {
  for (const char* ext : {".dat", ".idx", ".bif", ".bdf"})
    std::filesystem::remove(Scratch() + name + ext);
  TBrisaTable maker;
  maker.SetDatabaseName(Scratch());
  maker.SetTableName(name);
  maker.SetBLOBCompression(compression);
  maker.CreateTable(fields, indexes);
}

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

// A new, empty SQLite database of the scratch directory.
inline sqlite3* OpenSqlite(const std::string& name) {
  std::filesystem::remove(Scratch() + name);
  sqlite3* db = nullptr;
  if (sqlite3_open((Scratch() + name).c_str(), &db) != SQLITE_OK) abort();
  return db;
}

// Runs SQL that must succeed.
inline void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    abort();
  }
}

}  // namespace quillo::bench
