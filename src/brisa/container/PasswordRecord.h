#pragma once
// The password record that guards a container's (or a file's) page key, and
// encryption of buffers with a key string.
//
// Encrypting with key string K: a fresh TCipher_Rijndael keyed from K (no
// initialisation vector) over the whole buffer in place; every buffer gets a
// fresh cipher, so no chaining state carries over. An empty key cannot key
// the cipher and raises ECipherException.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "brisa/container/ContainerHeader.h"

namespace quillo {

inline constexpr size_t kMaxPasswordLength = 32;
inline constexpr size_t kMaxQuestionLength = 100;
// The fixed key string of the stored question.
inline constexpr std::string_view kQuestionKey = "Wq7!mR=kT2&zLp9^x";
// A password check takes at least this long, to slow down guessing.
inline constexpr std::chrono::milliseconds kPasswordCheckTime{256};

void EncryptWithKeyString(std::string_view key, uint8_t* data, size_t count);
void DecryptWithKeyString(std::string_view key, uint8_t* data, size_t count);

// Fills record for password with fresh random key bytes; question and answer
// are stored only when both are given. Raises when password or question is too long.
void MakePasswordRecord(TPasswordRecord& record, const std::string& password,
                        const std::string& question, const std::string& answer);

// True when password opens record. Key becomes the 33-byte page key (32 key
// bytes and a NUL) whether or not the check succeeds, except that an empty
// password fails at once and leaves key alone. Any other check spends at
// least minimumTime; only tests ask for less.
bool VerifyPasswordRecord(const TPasswordRecord& record, const std::string& password,
                          std::string& key,
                          std::chrono::milliseconds minimumTime = kPasswordCheckTime);

}  // namespace quillo
