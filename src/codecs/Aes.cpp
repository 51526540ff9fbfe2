/*
 * Implements AES with 32-bit column words and lookup tables built at compile time, the key
 * expansion whose round keys every implementation reads, and the run-time choice of
 * implementation. MakeTables derives the S-box and the tables that combine substitution with
 * column mixing into kTables. A block is XORed with the first round key, passed through rounds - 1
 * table rounds, and finished by a last round that only substitutes and shifts. ExpandAesKey fills
 * the forward schedule and the reversed inverse schedule of an AesKey. The mode-0 loops use these
 * to cipher block by block while carrying the feedback register.
 */
#include "codecs/Aes.h"

#include <array>
#include <bit>
#include <cstring>

#include "base/LittleEndian.h"

namespace quillo {
namespace {

// The tables are computed from the field arithmetic of GF(2^8) modulo
// x^8 + x^4 + x^3 + x + 1. A column of the state is a 32-bit word holding
// row 0 in its low byte, so words load straight from the byte order.

constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b; b >>= 1) {
    if (b & 1) product ^= a;
    // Doubles a in GF(2^8); a carried-out top bit is reduced by XORing 0x1B, so 0x80 doubles to
    // 0x1B.
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
  }
  return product;
}

constexpr uint8_t RotateByte(uint8_t b, int n) {
  return static_cast<uint8_t>((b << n) | (b >> (8 - n)));
}

struct Tables {
  uint8_t sbox[256];
  uint8_t inverseSbox[256];
  uint32_t encrypt[4][256];  // SubBytes and MixColumns for a byte of row 0..3
  uint32_t decrypt[4][256];  // InvSubBytes and InvMixColumns for a byte of row 0..3
};

constexpr uint32_t Column(uint8_t row0, uint8_t row1, uint8_t row2, uint8_t row3) {
  return uint32_t{row0} | uint32_t{row1} << 8 | uint32_t{row2} << 16 | uint32_t{row3} << 24;
}

constexpr Tables MakeTables() {
  Tables t{};
  // Powers of the generator 3 give every non-zero element; the inverse of
  // 3^i is 3^(255 - i), and 0 maps to 0.
  uint8_t power[255] = {};
  uint8_t logarithm[256] = {};
  uint8_t p = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = p;
    logarithm[p] = static_cast<uint8_t>(i);
    p = Multiply(p, 3);
  }
  for (int x = 0; x < 256; ++x) {
    // The modulo maps x = 1 (logarithm 0) to power[0] = 1 rather than to index 255, which lies
    // outside the array.
    const uint8_t inverse = x == 0 ? 0 : power[(255 - logarithm[x]) % 255];
    // The affine step XORs the inverse with its rotations by 1 to 4 bits and with 0x63, so sbox[0]
    // is 0x63.
    const uint8_t s = inverse ^ RotateByte(inverse, 1) ^ RotateByte(inverse, 2) ^
                      RotateByte(inverse, 3) ^ RotateByte(inverse, 4) ^ 0x63;
    t.sbox[x] = s;
    t.inverseSbox[s] = static_cast<uint8_t>(x);
  }
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = t.sbox[x];
    // The decrypt tables are indexed through the inverse S-box output, so InvSubBytes is folded
    // into them.
    const uint8_t v = t.inverseSbox[x];
    // MixColumns coefficients 2, 1, 1, 3 applied to S(x) give the column for a row-0 byte; each
    // further row is the same column rotated by one more byte.
    const uint32_t forward = Column(Multiply(s, 2), s, s, Multiply(s, 3));
    const uint32_t inverse =
        Column(Multiply(v, 14), Multiply(v, 9), Multiply(v, 13), Multiply(v, 11));
    for (int row = 0; row < 4; ++row) {
      t.encrypt[row][x] = std::rotl(forward, 8 * row);
      t.decrypt[row][x] = std::rotl(inverse, 8 * row);
    }
  }
  return t;
}

constexpr Tables kTables = MakeTables();

constexpr uint8_t Byte(uint32_t word, int row) {
  return static_cast<uint8_t>(word >> (8 * row));
}

uint32_t SubWord(uint32_t w) {
  return Column(kTables.sbox[Byte(w, 0)], kTables.sbox[Byte(w, 1)], kTables.sbox[Byte(w, 2)],
                kTables.sbox[Byte(w, 3)]);
}

uint32_t InvMixColumn(uint32_t w) {
  uint32_t mixed = 0;
  // Passing each byte through sbox cancels the inverse S-box built into the decrypt tables,
  // leaving InvMixColumns of w alone.
  for (int row = 0; row < 4; ++row) mixed ^= kTables.decrypt[row][kTables.sbox[Byte(w, row)]];
  return mixed;
}

void LoadState(const uint8_t* in, const uint8_t* roundKey, uint32_t s[4]) {
  for (int c = 0; c < 4; ++c)
    s[c] = LoadLE<uint32_t>(in + 4 * c) ^ LoadLE<uint32_t>(roundKey + 4 * c);
}

// One table round. Row r of output column c comes from input column c + r
// (forward, ShiftRows) or c - r (inverse, InvShiftRows).
template <int Direction>
void TableRound(const uint32_t (&table)[4][256], const uint8_t* roundKey, uint32_t s[4]) {
  uint32_t t[4];
  for (int c = 0; c < 4; ++c) {
    t[c] = LoadLE<uint32_t>(roundKey + 4 * c);
    for (int row = 0; row < 4; ++row)
      t[c] ^= table[row][Byte(s[(c + Direction * row + 4) & 3], row)];
  }
  for (int c = 0; c < 4; ++c) s[c] = t[c];
}

template <int Direction>
void LastRound(const uint8_t (&box)[256], const uint8_t* roundKey, const uint32_t s[4],
               uint8_t* out) {
  for (int c = 0; c < 4; ++c) {
    uint32_t column = 0;
    for (int row = 0; row < 4; ++row)
      column |= uint32_t{box[Byte(s[(c + Direction * row + 4) & 3], row)]} << (8 * row);
    StoreLE<uint32_t>(out + 4 * c, column ^ LoadLE<uint32_t>(roundKey + 4 * c));
  }
}

void PortableEncryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out) {
  uint32_t s[4];
  LoadState(in, key.encrypt, s);
  // Inner rounds use the full table round; the last round has no column mixing, so it reads the
  // plain S-box.
  for (int r = 1; r < key.rounds; ++r) TableRound<1>(kTables.encrypt, key.encrypt + 16 * r, s);
  LastRound<1>(kTables.sbox, key.encrypt + 16 * key.rounds, s, out);
}

void PortableDecryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out) {
  uint32_t s[4];
  LoadState(in, key.decrypt, s);
  for (int r = 1; r < key.rounds; ++r) TableRound<-1>(kTables.decrypt, key.decrypt + 16 * r, s);
  LastRound<-1>(kTables.inverseSbox, key.decrypt + 16 * key.rounds, s, out);
}

// target ^= source for one 16-byte block.
void XorBlock(uint8_t* target, const uint8_t* source) {
  for (int half = 0; half < 16; half += 8)
    StoreLE<uint64_t>(target + half,
                      LoadLE<uint64_t>(target + half) ^ LoadLE<uint64_t>(source + half));
}

void PortableEncryptMode0(const AesKey& key, uint8_t* feedback, const uint8_t* in, uint8_t* out,
                          size_t blocks) {
  for (size_t b = 0; b < blocks; ++b, in += kAesBlockSize, out += kAesBlockSize) {
    uint8_t block[kAesBlockSize];
    std::memcpy(block, in, kAesBlockSize);
    XorBlock(block, feedback);
    PortableEncryptBlock(key, block, out);
    // After each block, feedback holds the starting F XORed with every cipher block produced so
    // far.
    XorBlock(feedback, out);
  }
}

void PortableDecryptMode0(const AesKey& key, uint8_t* feedback, const uint8_t* in, uint8_t* out,
                          size_t blocks) {
  for (size_t b = 0; b < blocks; ++b, in += kAesBlockSize, out += kAesBlockSize) {
    uint8_t cipherBlock[kAesBlockSize];
    // The cipher block is copied first because feedback needs it after out may have overwritten
    // in.
    std::memcpy(cipherBlock, in, kAesBlockSize);
    PortableDecryptBlock(key, cipherBlock, out);
    XorBlock(out, feedback);
    XorBlock(feedback, cipherBlock);
  }
}

}  // namespace

void ExpandAesKey(const uint8_t* key, size_t size, AesKey& out) {
  const int keyWords = static_cast<int>(size / 4);
  // Keys of 16, 24 or 32 bytes give 4, 6 or 8 words and 10, 12 or 14 rounds; for example, 16 bytes
  // expand to 4 * 11 = 44 words.
  out.rounds = keyWords + 6;
  const int totalWords = 4 * (out.rounds + 1);
  uint32_t w[4 * (kAesMaxRounds + 1)] = {};
  for (int i = 0; i < keyWords; ++i) w[i] = LoadLE<uint32_t>(key + 4 * i);
  uint8_t roundConstant = 1;
  for (int i = keyWords; i < totalWords; ++i) {
    uint32_t temp = w[i - 1];
    if (i % keyWords == 0) {
      // Because row 0 is the low byte, rotating right by 8 moves row 1 into row 0 (RotWord), and
      // the round constant is XORed into row 0.
      temp = SubWord(std::rotr(temp, 8)) ^ roundConstant;
      roundConstant = Multiply(roundConstant, 2);
    } else if (keyWords > 6 && i % keyWords == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - keyWords] ^ temp;
  }
  for (int r = 0; r <= out.rounds; ++r) {
    // Decrypt round r uses forward round rounds - r; the inner round keys pass through
    // InvMixColumn, while the first and last are stored unchanged.
    const int from = 4 * (out.rounds - r);
    for (int c = 0; c < 4; ++c) {
      const bool inner = r > 0 && r < out.rounds;
      StoreLE<uint32_t>(out.encrypt + 16 * r + 4 * c, w[4 * r + c]);
      StoreLE<uint32_t>(out.decrypt + 16 * r + 4 * c,
                        inner ? InvMixColumn(w[from + c]) : w[from + c]);
    }
  }
}

const AesImplementation& PortableAes() {
  static const AesImplementation portable{"portable", PortableEncryptBlock, PortableDecryptBlock,
                                          PortableEncryptMode0, PortableDecryptMode0};
  return portable;
}

const AesImplementation& BestAes() {
  // The choice is made once, on the first call: the wide hardware implementation is preferred,
  // then the AES-instruction one, then the portable one.
  static const AesImplementation& best = WideHardwareAes() ? *WideHardwareAes()
                                         : HardwareAes()   ? *HardwareAes()
                                                           : PortableAes();
  return best;
}

}  // namespace quillo
