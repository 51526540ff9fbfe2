#pragma once
// Plain checksum functions over byte buffers: CRC-32 (the zip CRC), CRC-16
// with the CRC-16/ARC parameters, Adler-32 (the zlib stream's check) and the
// XOR of little-endian 32-bit words that guards container pages.

#include <cstddef>
#include <cstdint>

namespace quillo {

// Continues a CRC-32 register (reflected polynomial 0xEDB88320) over the
// bytes. The register is kept uncomplemented: start from 0xFFFFFFFF and
// complement the result yourself.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t count);

// CRC-32 of a whole buffer: initial all ones, final complement.
uint32_t Crc32(const void* data, size_t count);

// CRC-16/ARC: reflected polynomial 0x8005 (table value 0xA001), initial 0, no final XOR.
uint16_t Crc16Arc(const void* data, size_t count);

// Continues an Adler-32 value over the bytes; a whole buffer's starts from 1.
uint32_t Adler32Update(uint32_t adler, const void* data, size_t count);

// XOR of the count / 4 little-endian 32-bit words; trailing bytes are not covered.
uint32_t Xor32Words(const void* data, size_t count);

}  // namespace quillo
