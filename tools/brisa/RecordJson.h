#pragma once
// Records of a dataset as JSON lines, as brisa dump prints them: one object
// per record, the field names as keys in field order. Text is UTF-8 (8-bit
// strings are Windows-1252 in the record); integers, floats (the shortest
// text that reads back the same double; "NaN", "Infinity" and "-Infinity" as
// strings) and Booleans are JSON values; dates and times are ISO 8601
// strings; byte fields are lowercase hexadecimal strings; a blob is
// {"size":n,"sha256":"hex"} of its bytes; NULL is null.

#include <functional>
#include <string>
#include <string_view>

#include "brisa/dataset/DataSet.h"

namespace quillo::brisa {

// Receives the bytes of a value piece by piece.
using ByteSink = std::function<void(std::string_view bytes)>;

// The current record as one JSON object (no line end). A value that cannot
// be read raises, naming the field.
std::string RecordToJson(TDataSet& dataset);

// Writes every record from the first, in the dataset's order, each as a
// JSON line ended by "\n"; a failure raises, naming the record number.
void DumpRecords(TDataSet& dataset, const ByteSink& write);

// Reads a blob field's value in the current record through the dataset's
// blob stream; returns its size.
int64_t ReadBlob(TDataSet& dataset, TField& field, const ByteSink& piece);

// A JSON string of UTF-8 text: '"' and '\' escaped, control characters as \u00XX.
std::string JsonString(std::string_view text);

}  // namespace quillo::brisa
