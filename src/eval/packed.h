// An opening and an endgame value packed into one 32-bit word, O * 65536 + E.
// E is the low 16 bits read as signed; O is (word - E) / 65536. Sums and
// differences of words are the words of the sums and differences, so running
// totals (the pst field, the evaluation's accumulators) are plain additions.
#pragma once

#include <cstdint>

// The word arithmetic wraps like the hardware does; going through uint32_t keeps
// it free of signed overflow.
constexpr int32_t PackWord(int opening, int endgame) {
  return int32_t(uint32_t(opening) * 65536u + uint32_t(endgame));
}
constexpr int EndgameOf(int32_t word) { return int16_t(uint16_t(uint32_t(word))); }
constexpr int OpeningOf(int32_t word) {
  return int32_t(uint32_t(word) - uint32_t(EndgameOf(word))) >> 16;
}

// The value at game phase p, 0 (bare kings and pawns) .. 32 (all pieces); larger
// phases count as 32. Truncates toward zero.
constexpr int InterpolateWord(int32_t word, int phase) {
  if (phase > 32) phase = 32;
  return (OpeningOf(word) * phase + EndgameOf(word) * (32 - phase)) / 32;
}

struct PackedPair {
  int32_t word = 0;

  constexpr PackedPair() = default;
  constexpr PackedPair(int opening, int endgame) : word(PackWord(opening, endgame)) {}
  static constexpr PackedPair FromWord(int32_t w) {
    PackedPair p;
    p.word = w;
    return p;
  }

  constexpr int Opening() const { return OpeningOf(word); }
  constexpr int Endgame() const { return EndgameOf(word); }
  constexpr int Interpolate(int phase) const { return InterpolateWord(word, phase); }
  // Both halves times a weight in 1024ths, each shifted right arithmetically by 10.
  constexpr PackedPair Weighted(int weight) const {
    return PackedPair((Opening() * weight) >> 10, (Endgame() * weight) >> 10);
  }

  constexpr PackedPair& operator+=(PackedPair o) {
    word = int32_t(uint32_t(word) + uint32_t(o.word));
    return *this;
  }
  constexpr PackedPair& operator-=(PackedPair o) {
    word = int32_t(uint32_t(word) - uint32_t(o.word));
    return *this;
  }
  friend constexpr PackedPair operator+(PackedPair a, PackedPair b) { return a += b; }
  friend constexpr PackedPair operator-(PackedPair a, PackedPair b) { return a -= b; }
  friend constexpr PackedPair operator-(PackedPair a) { return PackedPair() - a; }
  friend constexpr PackedPair operator*(PackedPair a, int n) {
    return FromWord(int32_t(uint32_t(a.word) * uint32_t(n)));
  }
  friend constexpr PackedPair operator*(int n, PackedPair a) { return a * n; }
  friend constexpr bool operator==(PackedPair a, PackedPair b) { return a.word == b.word; }
};
static_assert(sizeof(PackedPair) == 4);
static_assert(PackedPair(-23, -7).Opening() == -23 && PackedPair(-23, -7).Endgame() == -7);
static_assert((PackedPair(8, -8) + PackedPair(-3, 5)) == PackedPair(5, -3));
