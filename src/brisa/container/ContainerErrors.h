#pragma once
// The container's error results: what its calls return, or leave in
// LastError, when they fail without raising. Stored nowhere; callers and
// tools compare and print them.

#include <cstdint>

namespace quillo {

inline constexpr int32_t kHandleNotOpen = -6;         // no open file has this handle
inline constexpr int32_t kPageHeaderReadError = -7;   // a page header could not be read whole
inline constexpr int32_t kPageHeaderWriteError = -8;  // a page header could not be written whole
inline constexpr int32_t kPageDataReadError = -9;     // page data could not be read whole
inline constexpr int32_t kPageDataWriteError = -10;   // page data could not be written whole
inline constexpr int32_t kPageChecksumError = -11;    // a page's data does not match its checksum
inline constexpr int32_t kPageDecryptError = -12;     // unknown encryption, or decryption failed
inline constexpr int32_t kPageEncryptError = -13;     // encryption failed
inline constexpr int32_t kCannotReplaceFile = -16;    // the file to replace could not be deleted
inline constexpr int32_t kNoFreeSpace = -17;          // the container cannot grow any more
inline constexpr int32_t kContainerReadOnly = -18;    // a change asked of a read-only container

// What a failed page read means to a reader, or nullptr for another code.
constexpr const char* ContainerErrorText(int32_t code) {
  switch (code) {
    case kPageHeaderReadError:
    case kPageDataReadError:
      return "a page of the container is cut short";
    case kPageChecksumError:
      return "a page of the container does not match its checksum";
    case kPageDecryptError:
      return "a page of the container cannot be decrypted";
    default:
      return nullptr;
  }
}

}  // namespace quillo
