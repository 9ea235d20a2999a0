/*
 * Draws the Zobrist tables from one linear congruential stream, so the order of the draws fixes
 * every key: castling rights first, then pieces, then en passant files.
 */
#include "board/keys.h"

uint64_t PieceKey[16][64];
uint64_t CastleKey[16];
uint64_t EpKey[8];
uint64_t RandomState = 1;

namespace {

uint64_t Random16() {
  RandomState = RandomState * 0x79A51220A173D66Dull + 1234567891ull;
  return (RandomState >> 32) & 0xFFFF;
}

}  // namespace

uint64_t Random64() {
  uint64_t value = Random16() << 48;
  value |= Random16() << 32;
  value |= Random16() << 16;
  return value | Random16();
}

void InitHashKeys() {
  Random64();  // the first value has always been skipped
  CastleKey[0] = 0;
  for (int bit = 1; bit < 16; bit <<= 1) CastleKey[bit] = Random64();
  // Rights 5 becomes CastleKey[1] ^ CastleKey[4]; the single-bit entries are rewritten with their
  // own value.
  for (int rights = 1; rights < 16; ++rights) {
    uint64_t key = 0;
    for (int bit = 1; bit < 16; bit <<= 1)
      if (rights & bit) key ^= CastleKey[bit];
    CastleKey[rights] = key;
  }
  for (auto& row : PieceKey)
    for (uint64_t& key : row) key = Random64();
  for (uint64_t& key : EpKey) key = Random64();
}
