/*
 * Fills the attack and line tables, including the hashed slider arrays that the caller supplies.
 * InitAttackTables runs the builders in order and keeps the two array pointers, so that
 * BuildSliderTables can later refill the same arrays. BuildSliderTables sets SlidersByExtract
 * before anything else, because the fill and the later lookups must compute the same index. Walked
 * results are kept per indexing, so going back to an earlier indexing costs a copy and not another
 * walk.
 */
#include "board/attacks.h"

#include <cstddef>
#include <cstring>

#include "board/eval_masks.h"
#include "board/keys.h"
#include "board/magics.h"
#include "platform/cpu.h"

Bitboard SquareBit[64];
Bitboard SquareClear[64];
Bitboard DiagLine[64];
Bitboard OrthoLine[64];
Bitboard NotDiagLine[64];
Bitboard NotOrthoLine[64];
Bitboard KnightAttacks[64];
Bitboard KingAttacks[64];
Bitboard PawnAttacksWhite[64];
Bitboard PawnAttacksBlack[64];
Bitboard Interpose[64][64];
Bitboard KingEvasion[64][64];
uint8_t LineClass[64][64];
MagicEntry BishopMagic[64];
MagicEntry RookMagic[64];
bool SlidersByExtract = false;

namespace {

Bitboard* RookArray = nullptr;
Bitboard* BishopArray = nullptr;

constexpr int BishopDirections[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int RookDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

constexpr bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The squares reached from sq along four directions, each ray ending on the first occupied
// square or at the edge. With relevantOnly each ray stops one square short of the edge.
Bitboard WalkRays(int sq, Bitboard occ, const int (*dirs)[2], bool relevantOnly) {
  Bitboard result = 0;
  for (int d = 0; d < 4; ++d) {
    int file = FileOf(sq) + dirs[d][0], rank = RankOf(sq) + dirs[d][1];
    while (OnBoard(file, rank)) {
      const int nextFile = file + dirs[d][0], nextRank = rank + dirs[d][1];
      if (relevantOnly && !OnBoard(nextFile, nextRank)) break;
      result |= Bit(MakeSquare(file, rank));
      // The occupied square joins the set before the ray stops, so a slider attacks the first
      // piece it meets, whatever its colour.
      if (!relevantOnly && (occ & Bit(MakeSquare(file, rank)))) break;
      file = nextFile;
      rank = nextRank;
    }
  }
  return result;
}

// The square at (file + df, rank + dr) from sq, or nothing when it is off the board.
Bitboard Offset(int sq, int df, int dr) {
  const int file = FileOf(sq) + df, rank = RankOf(sq) + dr;
  return OnBoard(file, rank) ? Bit(MakeSquare(file, rank)) : 0;
}

void BuildLeapers() {
  constexpr int KnightSteps[8][2] = {{-2, 1}, {2, 1}, {-1, 2}, {1, 2},
                                     {2, -1}, {-2, -1}, {1, -2}, {-1, -2}};
  for (int s = 0; s < 64; ++s) {
    SquareBit[s] = Bit(s);
    SquareClear[s] = ~Bit(s);
  }
  for (int s = 0; s < 64; ++s) {
    Bitboard knight = 0, king = 0;
    for (const auto& step : KnightSteps) knight |= Offset(s, step[0], step[1]);
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr)
        if (df || dr) king |= Offset(s, df, dr);
    KnightAttacks[s] = knight;
    KingAttacks[s] = king;
    PawnAttacksWhite[s] = Offset(s, -1, 1) | Offset(s, 1, 1);
    PawnAttacksBlack[s] = Offset(s, -1, -1) | Offset(s, 1, -1);
  }
}

int Sign(int x) { return (x > 0) - (x < 0); }

// Equal squares are tested first, since their zero differences would otherwise pass as LineRank.
// From a1 to h8 both differences are 7, which gives LineDiagUp.
uint8_t ClassifyLine(int a, int b) {
  const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
  if (a == b) return LineNone;
  if (dr == 0) return LineRank;
  if (df == 0) return LineFile;
  if (df == dr) return LineDiagUp;
  if (df == -dr) return LineDiagDown;
  return LineNone;
}

// Reads KingAttacks, so BuildLeapers must have run. For a = e1 and b = e8, Interpose gets e2 to e8
// and KingEvasion gets d1, f1, d2 and f2. For a pair on no common line, Interpose holds just b and
// KingEvasion keeps the king's full neighbourhood.
void BuildSquarePairs() {
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      const uint8_t kind = ClassifyLine(a, b);
      LineClass[a][b] = kind;
      Bitboard between = 0;
      Bitboard evasion = KingAttacks[a];
      if (kind != LineNone) {
        const int df = Sign(FileOf(b) - FileOf(a)), dr = Sign(RankOf(b) - RankOf(a));
        for (int s = a + df + 8 * dr; s != b; s += df + 8 * dr) between |= Bit(s);
        const Bitboard alongLine = Offset(a, df, dr) | Offset(a, -df, -dr);
        evasion &= ~alongLine;
        // A slider next to the king was removed together with its line; it goes back in, so that
        // the king may still capture it.
        evasion |= alongLine & Bit(b) & KingAttacks[a];
      }
      Interpose[a][b] = between | Bit(b);
      KingEvasion[a][b] = evasion;
    }
  }
}

void BuildEmptyBoardLines() {
  for (int s = 0; s < 64; ++s) {
    DiagLine[s] = WalkRays(s, 0, BishopDirections, false);
    OrthoLine[s] = WalkRays(s, 0, RookDirections, false);
    NotDiagLine[s] = ~DiagLine[s];
    NotOrthoLine[s] = ~OrthoLine[s];
  }
}

// Walking every ray of every occupancy costs far more than copying the result, so each
// indexing is walked once, into its own copy, which every later slab takes.
struct WalkedSliders {
  bool walked;
  Bitboard rook[RookAttackEntries];
  Bitboard bishop[BishopAttackEntries];
};
WalkedSliders Walked[2];  // by multiply, by extract

// Sets up each square's record, pointing into array, and fills walked at the same offsets.
void BuildSliders(MagicEntry* entries, const Bitboard* multipliers, const int (*dirs)[2],
                  Bitboard* array, Bitboard* walked, bool walk) {
  size_t offset = 0;
  for (int s = 0; s < 64; ++s) {
    MagicEntry& e = entries[s];
    // The last square of each ray is left out, as the ray ends there whether it is occupied or
    // not. A rook on a1 keeps a2 to a7 and b1 to g1: 12 bits, so a shift of 52 and 4096 entries.
    e.mask = WalkRays(s, 0, dirs, true);
    const int bits = __builtin_popcountll(e.mask);
    e.multiplier = multipliers[s];
    e.shift = 64 - bits;
    e.attacks = array + offset;
    if (walk) {
      int maskSquares[12];
      int count = 0;
      for (Bitboard m = e.mask; m;) maskSquares[count++] = PopLowest(m);
      // The bits of i choose which mask squares are occupied, so the loop meets each subset of the
      // mask once.
      for (uint32_t i = 0; i < (1u << bits); ++i) {
        Bitboard occ = 0;
        for (int k = 0; k < bits; ++k)
          if (i >> k & 1) occ |= Bit(maskSquares[k]);
        walked[offset + SliderIndex(e, occ)] = WalkRays(s, occ, dirs, false);
      }
    }
    // Advances with or without a walk, so the records fit the layout of results copied from an
    // earlier walk.
    offset += size_t(1) << bits;
  }
}

}  // namespace

void InitAttackTables(Bitboard* rookArray, Bitboard* bishopArray) {
  BuildLeapers();
  InitEvalMasks();
  BuildSquarePairs();
  BuildEmptyBoardLines();
  RandomState = 1;
  InitHashKeys();
  RookArray = rookArray;
  BishopArray = bishopArray;
  BuildSliderTables(CpuHasFastBitExtract());
}

// Records and array contents change in steps here, so no slider lookup may run until both copies
// are done. The array pointers must already be set by InitAttackTables.
void BuildSliderTables(bool byExtract) {
  SlidersByExtract = byExtract;
  WalkedSliders& walked = Walked[byExtract];
  BuildSliders(BishopMagic, BishopMultiplier, BishopDirections, BishopArray, walked.bishop, !walked.walked);
  BuildSliders(RookMagic, RookMultiplier, RookDirections, RookArray, walked.rook, !walked.walked);
  walked.walked = true;
  std::memcpy(BishopArray, walked.bishop, sizeof walked.bishop);
  std::memcpy(RookArray, walked.rook, sizeof walked.rook);
}
