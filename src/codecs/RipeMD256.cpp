/*
 * Implements the starting state and block transform of a 256-bit RIPEMD digest. Each 64-byte block
 * is read as sixteen little-endian words and run through two parallel lines of four 16-step
 * rounds. Each line holds four of the eight chaining words. The tables choose each step's message
 * word and rotation, and each round's constant. The lines trade one register after every round so
 * the halves depend on each other. InitState sets state_ before the first Transform.
 */
#include <bit>
#include <cstring>
#include <utility>

#include "base/LittleEndian.h"
#include "codecs/MessageDigests.h"

namespace quillo {
namespace {

// Word order and rotation amounts of the four rounds: the left line, then the
// parallel right line.
constexpr int kWordLeft[64] = {0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 15,  //
                               7, 4,  13, 1,  10, 6,  15, 3, 12, 0, 9,  5,  2,  14, 11, 8,   //
                               3, 10, 14, 4,  9,  15, 8,  1, 2,  7, 0,  6,  13, 11, 5,  12,  //
                               1, 9,  11, 10, 0,  8,  12, 4, 13, 3, 7,  15, 14, 5,  6,  2};
constexpr int kWordRight[64] = {5,  14, 7, 0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,  //
                                6,  11, 3, 7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,   //
                                15, 5,  1, 3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,  //
                                8,  6,  4, 1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14};
constexpr int kShiftLeft[64] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,   //
                                7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,  //
                                11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,   //
                                11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12};
constexpr int kShiftRight[64] = {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,   //
                                 9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,  //
                                 9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,   //
                                 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8};
constexpr uint32_t kConstLeft[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
// Constants by round; the left line's first and the right line's last are zero.
constexpr uint32_t kConstRight[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};

// The boolean functions; the left line uses them in order 0..3, the right line 3..0.
uint32_t RoundFunction(int which, uint32_t x, uint32_t y, uint32_t z) {
  switch (which) {
    case 0:
      return x ^ y ^ z;
    case 1:
      return (x & y) | (~x & z);
    case 2:
      return (x | ~y) ^ z;
    default:
      return (x & z) | (y & ~z);
  }
}

struct Line {
  uint32_t a, b, c, d;
  // Adds the function of b, c and d, the message word and the constant to a, all wrapping modulo
  // 2^32. It rotates the sum left, then moves the registers along so the result becomes b and the
  // old d becomes a.
  void Step(int function, uint32_t word, uint32_t constant, int shift) {
    const uint32_t t = std::rotl(a + RoundFunction(function, b, c, d) + word + constant, shift);
    a = d, d = c, c = b, b = t;
  }
};

}  // namespace

void THash_RipeMD256::InitState() {
  const uint32_t initial[8] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                               0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567};
  std::memcpy(state_, initial, sizeof initial);
}

void THash_RipeMD256::Transform(const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE<uint32_t>(block + 4 * i);
  Line left{state_[0], state_[1], state_[2], state_[3]};
  Line right{state_[4], state_[5], state_[6], state_[7]};
  // After each round the lines trade one register: a, then b, c and d.
  uint32_t Line::*const traded[4] = {&Line::a, &Line::b, &Line::c, &Line::d};
  for (int round = 0; round < 4; ++round) {
    for (int i = 16 * round; i < 16 * (round + 1); ++i) {
      left.Step(round, x[kWordLeft[i]], kConstLeft[round], kShiftLeft[i]);
      // The right line runs the functions in reverse, so round 0 pairs function 0 on the left with
      // function 3 on the right.
      right.Step(3 - round, x[kWordRight[i]], kConstRight[round], kShiftRight[i]);
    }
    // Round 0 swaps a, round 3 swaps d. Without these swaps the two halves would be two digests
    // that never touch each other.
    std::swap(left.*traded[round], right.*traded[round]);
  }
  // Each line's final registers are added back only into the four chaining words it started from.
  state_[0] += left.a, state_[1] += left.b, state_[2] += left.c, state_[3] += left.d;
  state_[4] += right.a, state_[5] += right.b, state_[6] += right.c, state_[7] += right.d;
}

}  // namespace quillo
