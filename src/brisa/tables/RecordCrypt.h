#pragma once
// The record CRC and the encipherment of record data in encrypted tables.
//
// CRC: the CRC-32 digest of the first DataSize bytes of a record (the field
// values only) as base-64 text, cut to 12 characters and stored as a
// ShortString in the 13 bytes at CrcOffset().
// Encipherment: the first DataSize bytes, in place, by a fresh
// TCipher_Rijndael keyed with the table password; the autoinc value, the null
// bitmap and the CRC stay plain. Stored images are enciphered; cached
// records are plain.

#include <cstddef>
#include <cstdint>
#include <string>

#include "brisa/tables/TableState.h"

namespace quillo {

// The CRC-32 of a buffer as base-64 text cut to 12 characters: the check
// value of records and of blob values.
std::string CrcText(const void* buffer, size_t count);

// Stores the CRC of the record's data in its slot.
void CountBufferCrc(const TTableState& table, uint8_t* record);

// True when the stored CRC is not empty and each of its characters equals
// the computed text's character at the same place.
bool CheckBufferCrc(const TTableState& table, const uint8_t* record);

enum class TCryptDirection { Encode, Decode };

// Encode: store the CRC of the plain data, then encipher it. Decode:
// decipher, then check the CRC. Raises with the table's messages.
void ChangeBufferEncryption(const TTableState& table, uint8_t* record, TCryptDirection direction);

}  // namespace quillo
