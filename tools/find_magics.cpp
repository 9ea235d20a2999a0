// Offline search for the slider multipliers kept in src/board/magics.h.
// Build: g++ -O2 -std=c++20 tools/find_magics.cpp -o find_magics; run it and paste the output.
// The eight fixed multipliers are kept as they are; the rest are found by trial: a sparse random
// number is accepted when no two occupancies with different attack sets share an index.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Must not be zero, which the shifts and xors would map to zero for good. The fixed seed makes
// every run print the same tables.
uint64_t rngState = 0x9E3779B97F4A7C15ull;

uint64_t NextRandom() {  // xorshift64*
  rngState ^= rngState >> 12;
  rngState ^= rngState << 25;
  rngState ^= rngState >> 27;
  return rngState * 0x2545F4914F6CDD1Dull;
}

// Each bit survives three ANDs with a chance of 1/8, so about eight of the 64 are set.
uint64_t SparseRandom() { return NextRandom() & NextRandom() & NextRandom(); }

constexpr int BishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int RookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// With maskOnly, occ is ignored and each ray stops short of its last square, since a piece there
// cannot change the attacks: a rook on a1 gets 12 squares, not 14. Otherwise a ray runs up to and
// including its first blocker.
uint64_t RayWalk(int sq, uint64_t occ, const int (*dirs)[2], bool maskOnly) {
  uint64_t result = 0;
  for (int d = 0; d < 4; ++d) {
    int f = sq % 8 + dirs[d][0], r = sq / 8 + dirs[d][1];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      int nf = f + dirs[d][0], nr = r + dirs[d][1];
      if (maskOnly && !(nf >= 0 && nf < 8 && nr >= 0 && nr < 8)) break;
      result |= uint64_t(1) << (r * 8 + f);
      if (!maskOnly && (occ >> (r * 8 + f) & 1)) break;
      f = nf;
      r = nr;
    }
  }
  return result;
}

// Fills a trial table indexed by the top bits of the product. Two occupancies may share an index
// if their attacks agree, as when they differ only behind a blocker.
bool Works(uint64_t magic, int bits, const std::vector<uint64_t>& occs,
           const std::vector<uint64_t>& atts) {
  std::vector<uint64_t> table(size_t(1) << bits, 0);
  std::vector<bool> used(size_t(1) << bits, false);
  for (size_t i = 0; i < occs.size(); ++i) {
    size_t idx = (occs[i] * magic) >> (64 - bits);
    if (!used[idx]) {
      used[idx] = true;
      table[idx] = atts[i];
    } else if (table[idx] != atts[i]) {
      return false;
    }
  }
  return true;
}

uint64_t Find(int sq, bool rook, uint64_t fixed) {
  const int (*dirs)[2] = rook ? RookDirs : BishopDirs;
  uint64_t mask = RayWalk(sq, 0, dirs, true);
  int bits = __builtin_popcountll(mask);
  std::vector<int> squares;
  for (uint64_t m = mask; m; m &= m - 1) squares.push_back(__builtin_ctzll(m));
  std::vector<uint64_t> occs, atts;
  // Bit k of i puts a piece on squares[k], so i = 5 occupies squares[0] and squares[2]; a rook on
  // a1 has 4096 cases.
  for (uint64_t i = 0; i < (uint64_t(1) << bits); ++i) {
    uint64_t occ = 0;
    for (int k = 0; k < bits; ++k)
      if (i >> k & 1) occ |= uint64_t(1) << squares[k];
    occs.push_back(occ);
    atts.push_back(RayWalk(sq, occ, dirs, false));
  }
  // Zero means search. A failing fixed multiplier is reported on stderr, apart from the table on
  // stdout, and still returned.
  if (fixed) {
    if (!Works(fixed, bits, occs, atts)) std::fprintf(stderr, "fixed multiplier fails on %d\n", sq);
    return fixed;
  }
  for (;;) {
    uint64_t magic = SparseRandom();
    // A cheap filter before the full trial: candidates that leave fewer than six of the product's
    // top eight bits set are skipped.
    if (__builtin_popcountll((mask * magic) >> 56) < 6) continue;
    if (Works(magic, bits, occs, atts)) return magic;
  }
}

void Emit(const char* name, bool rook, const uint64_t (&fixed)[64]) {
  std::printf("constexpr Bitboard %s[64] = {\n", name);
  for (int sq = 0; sq < 64; ++sq) {
    std::printf("%s0x%016" PRIX64 "ull,%s", sq % 4 == 0 ? "    " : " ", Find(sq, rook, fixed[sq]),
                sq % 4 == 3 ? "\n" : "");
  }
  std::printf("};\n");
}

}  // namespace

int main() {
  uint64_t bishopFixed[64] = {}, rookFixed[64] = {};
  bishopFixed[0] = 0x26101008A48C0040ull;   // a1
  bishopFixed[1] = 0x5208021084290011ull;   // b1
  bishopFixed[27] = 0x0020080001004008ull;  // d4
  bishopFixed[63] = 0x1264043818010098ull;  // h8
  rookFixed[0] = 0x6C80104004208000ull;
  rookFixed[1] = 0x1080102004400080ull;
  rookFixed[27] = 0x0208100080080080ull;
  rookFixed[63] = 0x10810C0301402082ull;
  // Both tables draw on one random sequence, so swapping these calls would change the multipliers
  // found.
  Emit("BishopMultiplier", false, bishopFixed);
  Emit("RookMultiplier", true, rookFixed);
}
