#pragma once
// Every multi-byte value in a stored format is little-endian. These helpers
// are the only way format code reads or writes one: never cast a struct over
// a buffer. They work byte by byte, so they are correct on any host and need
// no alignment; compilers turn them into single loads and stores.
//
//   uint32_t pageCount = LoadLE<uint32_t>(header + 16);
//   StoreLE<double>(header + 8, version);
//   AppendLE<int32_t>(out, nameLength);

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace quillo {

template <class T>
concept StoredScalar = (std::integral<T> && !std::same_as<T, bool>) || std::same_as<T, float> || std::same_as<T, double>;

namespace detail {
// The unsigned integer with the same width as T.
template <class T>
using StoredBits = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t,
                       std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
}  // namespace detail

template <StoredScalar T>
T LoadLE(const void* source) {
  using Bits = detail::StoredBits<T>;
  const auto* bytes = static_cast<const unsigned char*>(source);
  Bits bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<Bits>(Bits{bytes[i]} << (8 * i));
  return std::bit_cast<T>(bits);
}

template <StoredScalar T>
void StoreLE(void* target, T value) {
  using Bits = detail::StoredBits<T>;
  auto* bytes = static_cast<unsigned char*>(target);
  const Bits bits = std::bit_cast<Bits>(value);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

template <StoredScalar T>
void AppendLE(std::string& out, T value) {
  char bytes[sizeof(T)];
  StoreLE<T>(bytes, value);
  out.append(bytes, sizeof(T));
}

}  // namespace quillo
