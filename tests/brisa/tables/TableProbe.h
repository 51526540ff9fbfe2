#pragma once
// Writing and reading the records of a test table with an integer "N", a
// string "Name" and a blob "Data" field through the data manager, and a
// check that every index list holds each record once, in key order.

#include <cstdint>
#include <string>
#include <vector>

#include "brisa/tables/DataManager.h"
#include "brisa/tables/TableDefinitions.h"

namespace quillo::testing {

// N, Name (20 characters), Data.
const std::vector<TFieldDefinition>& ProbeFields();
// A case-insensitive index on Name and a descending one on N.
const std::vector<TIndexDefinition>& ProbeIndexes();

struct ProbeRecord {
  int32_t n = 0;
  std::string name;
  std::string blob;
  bool operator==(const ProbeRecord&) const = default;
};

// Adds a record with its blob; returns its record number.
int32_t AddProbeRecord(TBrisaDataManager& table, int32_t autoInc, const ProbeRecord& record);
void ModifyProbeRecord(TBrisaDataManager& table, int32_t recNo, int32_t autoInc,
                       const ProbeRecord& record);
// Deletes a record and its blob: the last record moves into its place.
void DeleteProbeRecord(TBrisaDataManager& table, int32_t recNo);

int32_t ProbeAutoInc(TBrisaDataManager& table, int32_t recNo);
ProbeRecord ReadProbeRecord(TBrisaDataManager& table, int32_t recNo);

// One line per index whose list is not a permutation of the records in key order.
std::vector<std::string> IndexOrderProblems(TBrisaDataManager& table);

}  // namespace quillo::testing
