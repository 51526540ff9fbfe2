#pragma once
// A walk over every structure of an open table that reports what is wrong,
// one line per problem: the headers, the data file's size, every record
// (autoinc values, and the CRC of each record of an encrypted table), the
// index file as stored (every list complete and in key order), and the blob
// index (every value's blocks inside the blob data file, no block used
// twice, every value reading back with its CRC).
//
// Nothing is written. Open the table read-only to check it as it lies on
// disk: a writable open repairs some things first.

#include <string>
#include <vector>

namespace quillo {

class TBrisaDataManager;

std::vector<std::string> CheckTable(TBrisaDataManager& table);

}  // namespace quillo
