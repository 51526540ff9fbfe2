/*
 * Turns a dataset's current record into a JSON object, and a whole dataset into JSON lines.
 * FieldJson picks each value's text by field type, RecordToJson joins them, and DumpRecords moves
 * from First to Eof. Blobs are streamed through ReadBlob into SHA-256 piece by piece rather than
 * read whole. A failure is rewrapped with the field name, then with the record number: record 3,
 * field "x": ...
 */
#include "RecordJson.h"

#include <cmath>
#include <memory>

#include "base/Exception.h"
#include "base/Windows1252.h"
#include "brisa/dataset/TextValues.h"
#include "codecs/Sha256.h"
#include "codecs/StringFormats.h"

namespace quillo::brisa {
namespace {


std::string Hex(std::string_view bytes) {
  return BinaryToText(bytes, kLowercaseHexFormat);
}

// JSON has no text for the non-finite doubles; they are given as strings.
std::string JsonNumber(double value) {
  if (std::isnan(value)) return JsonString("NaN");
  if (std::isinf(value)) return JsonString(value > 0 ? "Infinity" : "-Infinity");
  return FloatToText(value);
}

// Init, then Update for each piece, then Finish before the digest is read; the size is the byte
// count ReadBlob returns.
std::string BlobJson(TDataSet& dataset, TField& field) {
  THash_SHA256 hash;
  hash.Init();
  const int64_t size = ReadBlob(
      dataset, field, [&hash](std::string_view bytes) { hash.Update(bytes.data(), bytes.size()); });
  hash.Finish();
  return "{\"size\": " + std::to_string(size) + ", \"sha256\": \"" + Hex(hash.DigestBytes()) +
         "\"}";
}

// 8-bit strings are converted from Windows-1252; BCD text goes out unquoted, as a number. A type
// with no case here is shown as a blob when IsBlob says so, else raises.
std::string FieldJson(TDataSet& dataset, TField& field) {
  if (field.IsNull()) return "null";
  switch (field.DataType()) {
    case ftString:
      return JsonString(Windows1252ToUtf8(field.AsString()));
    case ftWideString:  // AsString is already UTF-8
    case ftDate:
    case ftTime:
    case ftDateTime:
      return JsonString(field.AsString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      return std::to_string(field.AsLargeInt());
    case ftBoolean:
      return field.AsBoolean() ? "true" : "false";
    case ftFloat:
    case ftCurrency:
      return JsonNumber(field.AsFloat());
    case ftBCD:  // exact decimal text, a JSON number
      return field.AsString();
    case ftBytes:
      return JsonString(Hex(field.AsString()));
    default:
      if (field.IsBlob()) return BlobJson(dataset, field);
      throw Exception("type code " + std::to_string(field.DataType()) + " cannot be shown");
  }
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (b < 0x20) {
      json += "\\u00" + Hex(std::string_view(&c, 1));
    } else {
      json += c;
    }
  }
  return json + '"';
}

int64_t ReadBlob(TDataSet& dataset, TField& field, const ByteSink& piece) {
  const std::unique_ptr<TStream> stream = dataset.CreateBlobStream(field, TBlobStreamMode::bmRead);
  // One 64 KiB buffer serves every read, so each view given to piece is valid only during that
  // call. A read of zero or less ends the loop.
  std::string chunk(1 << 16, '\0');
  int64_t size = 0;
  for (;;) {
    const int64_t got = stream->Read(chunk.data(), static_cast<int64_t>(chunk.size()));
    if (got <= 0) return size;
    piece(std::string_view(chunk.data(), static_cast<size_t>(got)));
    size += got;
  }
}

std::string RecordToJson(TDataSet& dataset) {
  std::string json = "{";
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    TField& field = dataset.Fields(i);
    const std::string name = Windows1252ToUtf8(field.FieldName());
    std::string value;
    try {
      value = FieldJson(dataset, field);
    } catch (const std::exception& e) {
      throw Exception("field " + JsonString(name) + ": " + e.what());
    }
    json += (i > 0 ? ", " : "") + JsonString(name) + ": " + value;
  }
  return json + "}";
}

void DumpRecords(TDataSet& dataset, const ByteSink& write) {
  int record = 1;
  // record counts from 1 and advances with Next, so it names the record that failed.
  for (dataset.First(); !dataset.Eof(); dataset.Next(), ++record) {
    std::string line;
    try {
      line = RecordToJson(dataset);
    } catch (const std::exception& e) {
      throw Exception("record " + std::to_string(record) + ", " + e.what());
    }
    write(line + "\n");
  }
}

}  // namespace quillo::brisa
