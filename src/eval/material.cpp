#include "eval/material.h"

#include "eval/material_scale.h"
#include "tables/memory.h"

MaterialEntry* MaterialTable = nullptr;

void SetMaterialRegion(uint32_t* region) { MaterialTable = reinterpret_cast<MaterialEntry*>(region); }

namespace {

// A quantity at the four phase points 0, 8, 24 and 32 (0 = no pieces left).
struct PhaseValues {
  int at[4];
  PhaseValues& operator+=(const PhaseValues& o) {
    for (int k = 0; k < 4; k++) at[k] += o.at[k];
    return *this;
  }
  PhaseValues& operator-=(const PhaseValues& o) {
    for (int k = 0; k < 4; k++) at[k] -= o.at[k];
    return *this;
  }
};
PhaseValues Times(const PhaseValues& p, int n) {
  return {{p.at[0] * n, p.at[1] * n, p.at[2] * n, p.at[3] * n}};
}
// option * number / base at each phase point.
PhaseValues ScaledBy(int option, int base, PhaseValues numbers) {
  for (int& x : numbers.at) x = option * x / base;
  return numbers;
}

constexpr PhaseValues PawnNumbers{{125, 110, 90, 80}};
constexpr PhaseValues KnightNumbers{{355, 320, 280, 265}};
constexpr PhaseValues BishopNumbers{{360, 325, 295, 280}};
constexpr PhaseValues RookNumbers{{610, 550, 450, 405}};
constexpr PhaseValues QueenNumbers{{1150, 1025, 875, 800}};
constexpr PhaseValues BishopPairNumbers{{55, 50, 40, 35}};

// Imbalance corrections.
constexpr PhaseValues RookPairPenalty{{32, 28, 20, 16}};
constexpr PhaseValues HeavyPairPenalty{{16, 14, 10, 8}};  // queens plus rooks at least two
constexpr PhaseValues RookPerPawn{{0, 2, 4, 5}};          // per own pawn beyond five, subtracted
constexpr PhaseValues KnightPerPawn{{5, 4, 2, 0}};        // per own pawn beyond five, added
constexpr PhaseValues BishopPairPerPawn{{3, 2, 1, 0}};    // per own pawn beyond five, subtracted
constexpr PhaseValues MoreMinorsBonus{{5, 10, 15, 20}};
constexpr PhaseValues PairAgainstNoMinorBonus{{5, 5, 5, 5}};

struct PieceValues {
  PhaseValues pawn, knight, lightBishop, darkBishop, rook, queen, bishopPair;
};

PhaseValues SideValue(const SideMaterial& s, const SideMaterial& o, const PieceValues& v) {
  PhaseValues sum{};
  sum += Times(v.pawn, s.pawns);
  sum += Times(v.knight, s.knights);
  sum += Times(v.lightBishop, s.lightBishops);
  sum += Times(v.darkBishop, s.darkBishops);
  sum += Times(v.rook, s.rooks);
  sum += Times(v.queen, s.queens);
  const int pair = s.BishopPair() ? 1 : 0;
  sum += Times(v.bishopPair, pair);

  const int pawnsBeyondFive = s.pawns - 5;
  if (s.rooks == 2) sum -= RookPairPenalty;
  if (s.queens + s.rooks >= 2) sum -= HeavyPairPenalty;
  sum -= Times(RookPerPawn, s.rooks * pawnsBeyondFive);
  sum += Times(KnightPerPawn, s.knights * pawnsBeyondFive);
  sum -= Times(BishopPairPerPawn, pair * pawnsBeyondFive);
  if (s.Minors() > o.Minors()) sum += MoreMinorsBonus;
  if (pair && o.Minors() == 0) sum += PairAgainstNoMinorBonus;
  return sum;
}

int Interpolate(const PhaseValues& p, int phase) {
  if (phase < 8) return (p.at[0] * (8 - phase) + p.at[1] * phase) / 8;
  if (phase < 24) return (p.at[1] * (24 - phase) + p.at[2] * (phase - 8)) / 16;
  return (p.at[2] * (32 - phase) + p.at[3] * (phase - 24)) / 8;
}

// Nothing but one piece of the kind the predicate accepts (pawns aside).
bool OnlyOneBishop(const SideMaterial& s) {
  return s.Bishops() == 1 && s.knights == 0 && s.rooks == 0 && s.queens == 0;
}
bool OnlyOneKnight(const SideMaterial& s) {
  return s.knights == 1 && s.Bishops() == 0 && s.rooks == 0 && s.queens == 0;
}
bool OnlyOneRook(const SideMaterial& s) {
  return s.rooks == 1 && s.Minors() == 0 && s.queens == 0;
}
bool OnlyOneQueen(const SideMaterial& s) {
  return s.queens == 1 && s.Minors() == 0 && s.rooks == 0;
}
bool OnlyRookAndBishop(const SideMaterial& s) {
  return s.rooks == 1 && s.Bishops() == 1 && s.knights == 0 && s.queens == 0;
}
bool SameBishopColour(const SideMaterial& a, const SideMaterial& b) {
  return (a.lightBishops && b.lightBishops) || (a.darkBishops && b.darkBishops);
}

int EvalScale(const SideMaterial& w, const SideMaterial& b) {
  const int m = w.pawns > b.pawns ? w.pawns : b.pawns;
  if (w.Weight() == 0 && b.Weight() == 0) return 192 - 8 * m;
  if (OnlyOneBishop(w) && OnlyOneBishop(b))
    return SameBishopColour(w, b) ? 120 + 2 * m : 48 + 4 * m;
  if (OnlyOneKnight(w) && OnlyOneKnight(b)) return 128 + m;
  if (OnlyOneQueen(w) && OnlyOneQueen(b)) return 112 + m;
  if (OnlyOneRook(w) && OnlyOneRook(b)) return 96 + 2 * m;
  if (OnlyRookAndBishop(w) && OnlyRookAndBishop(b) && !SameBishopColour(w, b)) return 112 + m;
  return 128;
}

EndingKind Ending(const SideMaterial& w, const SideMaterial& b) {
  if (OnlyOneQueen(w) && OnlyOneQueen(b)) return EndingQueens;
  if (OnlyOneRook(w) && OnlyOneRook(b)) return EndingRooks;
  if (OnlyOneBishop(w) && OnlyOneBishop(b))
    return SameBishopColour(w, b) ? EndingSameBishops : EndingOppositeBishops;
  if (OnlyOneKnight(w) && OnlyOneKnight(b)) return EndingKnights;
  if ((OnlyOneBishop(w) && OnlyOneKnight(b)) || (OnlyOneKnight(w) && OnlyOneBishop(b)))
    return EndingBishopKnight;
  if (w.Weight() == 0 && b.Weight() == 0 && w.pawns + b.pawns == 1) return EndingSinglePawn;
  return EndingOther;
}

bool HasPieces(const SideMaterial& s, const SideMaterial& o) {
  if (s.Weight() == 0) return false;
  const bool singleMinor = s.Weight() == 1;
  return !(singleMinor && s.pawns <= 4 && o.pawns <= 4);
}

bool BareAgainstBishopKnight(const SideMaterial& bare, const SideMaterial& strong) {
  return bare.Weight() == 0 && strong.knights == 1 && strong.Bishops() == 1 &&
         strong.rooks == 0 && strong.queens == 0;
}

uint8_t Flags(const SideMaterial& w, const SideMaterial& b) {
  uint8_t flags = EndingFlag(Ending(w, b));
  if (HasPieces(b, w)) flags |= BlackHasPieces;
  if (HasPieces(w, b)) flags |= WhiteHasPieces;
  if (w.Weight() == 1) flags |= WhiteLoneMinor;
  if (b.Weight() == 1) flags |= BlackLoneMinor;
  if (w.pawns == 0 && b.pawns == 0 &&
      (BareAgainstBishopKnight(w, b) || BareAgainstBishopKnight(b, w)))
    flags |= MateWithBishopKnight;
  return flags;
}

PieceValues ValuesFor(const MaterialOptions& o, bool white) {
  PieceValues v;
  v.pawn = ScaledBy(o.pawn, 100, PawnNumbers);
  v.knight = ScaledBy(o.knight, 300, KnightNumbers);
  v.lightBishop = ScaledBy(white ? o.whiteLightBishop : o.blackLightBishop, 310, BishopNumbers);
  v.darkBishop = ScaledBy(white ? o.whiteDarkBishop : o.blackDarkBishop, 310, BishopNumbers);
  v.rook = ScaledBy(o.rook, 500, RookNumbers);
  v.queen = ScaledBy(o.queen, 950, QueenNumbers);
  v.bishopPair = ScaledBy(o.bishopPair, 45, BishopPairNumbers);
  return v;
}

MaterialEntry EntryFor(const SideMaterial& w, const SideMaterial& b, const PhaseValues& balance,
                       int weighting) {
  const int v = Interpolate(balance, w.Phase() + b.Phase());
  const int factor = v > 0 ? ScaleFactor(w, b) : ScaleFactor(b, w);

  MaterialEntry e;
  e.value = int16_t(((v * factor) / 10 * weighting) >> 10);
  e.evalScale = uint8_t(EvalScale(w, b));
  e.flags = Flags(w, b);
  return e;
}

// A side's value depends only on its own counts and on the opponent's number of
// minors, so the full build sums each side once per combination. The sums are kept
// already interpolated, at each phase the opponent's pieces can add to the side's own:
// the weights of the four phase points in 16ths (Interpolate's eighths doubled where it
// divides by 8) give the same truncated quotient, and the value pass then only
// subtracts one side from the other.
constexpr int SidePieceCombinations = 2 * 3 * 2 * 2 * 3;  // without the pawns
constexpr int SideCombinations = SidePieceCombinations * 9;
constexpr int MaxMinors = 4;
constexpr int HeavyCombinations = 2 * 3;  // the opponent's queens and rooks
constexpr int SumsPerPawnCount = SidePieceCombinations * (MaxMinors + 1) * HeavyCombinations;
// Small, as a process forked from the engine copies every page a rebuild writes.
using WeightedSums = int32_t[SideCombinations][MaxMinors + 1][HeavyCombinations];

constexpr int SideKey(const SideMaterial& s) {
  return s.queens + 2 * (s.rooks + 3 * (s.lightBishops + 2 * (s.darkBishops + 2 * (s.knights + 3 * s.pawns))));
}

void PhaseWeights(int phase, int32_t weight[4]) {
  for (int k = 0; k < 4; k++) weight[k] = 0;
  if (phase < 8) {
    weight[0] = 2 * (8 - phase);
    weight[1] = 2 * phase;
  } else if (phase < 24) {
    weight[1] = 24 - phase;
    weight[2] = phase - 8;
  } else {
    weight[2] = 2 * (32 - phase);
    weight[3] = 2 * (phase - 24);
  }
}

void FillWeightedSums(WeightedSums& weighted, const PieceValues& values) {
  for (int key = 0; key < SideCombinations; key++) {
    SideMaterial s{};
    s.queens = key % 2;
    s.rooks = key / 2 % 3;
    s.lightBishops = key / 6 % 2;
    s.darkBishops = key / 12 % 2;
    s.knights = key / 24 % 3;
    s.pawns = key / 72;
    for (int minors = 0; minors <= MaxMinors; minors++) {
      SideMaterial opponent{};
      opponent.knights = minors;
      const PhaseValues sum = SideValue(s, opponent, values);
      for (int heavy = 0; heavy < HeavyCombinations; heavy++) {
        int32_t weight[4];
        PhaseWeights(s.Phase() + minors + 3 * (heavy % 3) + 6 * (heavy / 3), weight);
        weighted[key][minors][heavy] =
            sum.at[0] * weight[0] + sum.at[1] * weight[1] + sum.at[2] * weight[2] + sum.at[3] * weight[3];
      }
    }
  }
}

// Only the command loop builds, never during a search, so one set of sums serves.
WeightedSums WhiteWeighted, BlackWeighted;

// The pawn digits are the two most significant: an index is a pawn pair times this,
// plus the pieces of both sides.
constexpr int PieceMixes = MaterialDigitWeight[DigitWhitePawns];
static_assert(PieceMixes == SidePieceCombinations * SidePieceCombinations);

// Where the pieces of both sides (without their pawns) read their weighted sums, for
// no pawns; each pawn moves a side's place on by SumsPerPawnCount.
struct PieceMix {
  int32_t whiteAt, blackAt;
};

// What no option changes: the multiplier, the flags, and the scale factor for either
// side being the stronger.
struct EntryShape {
  uint8_t factor[2];  // [0] White ahead, [1] Black ahead (or even)
  uint8_t evalScale, flags;
};

PieceMix Mixes[PieceMixes];
EntryShape Shapes[MaterialEntries];
bool ShapesBuilt = false;

PieceMix MixOf(const SideMaterial& w, const SideMaterial& b) {
  const auto at = [](const SideMaterial& own, const SideMaterial& opponent) {
    const int heavy = opponent.rooks + 3 * opponent.queens;
    return int32_t((SideKey(own) * (MaxMinors + 1) + opponent.Minors()) * HeavyCombinations + heavy);
  };
  return {at(w, b), at(b, w)};
}

void BuildShapes() {
  for (int i = 0; i < MaterialEntries; i++) {
    const MaterialCounts c = DecodeMaterialIndex(i);
    const SideMaterial w = WhiteMaterial(c);
    const SideMaterial b = BlackMaterial(c);
    if (i < PieceMixes) Mixes[i] = MixOf(w, b);
    Shapes[i] = {{uint8_t(ScaleFactor(w, b)), uint8_t(ScaleFactor(b, w))}, uint8_t(EvalScale(w, b)), Flags(w, b)};
  }
  ShapesBuilt = true;
}

}  // namespace

MaterialEntry ComputeMaterialEntry(int index, const MaterialOptions& options) {
  const MaterialCounts c = DecodeMaterialIndex(index);
  const SideMaterial w = WhiteMaterial(c);
  const SideMaterial b = BlackMaterial(c);
  PhaseValues balance = SideValue(w, b, ValuesFor(options, true));
  balance -= SideValue(b, w, ValuesFor(options, false));
  return EntryFor(w, b, balance, options.weighting);
}

// The options reach only the values, so a rebuild is this one pass over the
// option-free shapes.
void FillMaterialTable(MaterialEntry* table, const MaterialOptions& options) {
  if (!ShapesBuilt) BuildShapes();
  FillWeightedSums(WhiteWeighted, ValuesFor(options, true));
  FillWeightedSums(BlackWeighted, ValuesFor(options, false));
  const int weighting = options.weighting;
  for (int pawns = 0; pawns < MaterialEntries / PieceMixes; pawns++) {
    const int32_t* white = &WhiteWeighted[0][0][0] + SumsPerPawnCount * (pawns % 9);
    const int32_t* black = &BlackWeighted[0][0][0] + SumsPerPawnCount * (pawns / 9);
    const EntryShape* shape = Shapes + pawns * PieceMixes;
    MaterialEntry* out = table + pawns * PieceMixes;
    for (int r = 0; r < PieceMixes; r++) {
      const int v = (white[Mixes[r].whiteAt] - black[Mixes[r].blackAt]) / 16;
      // Indexed rather than chosen: the sign of the balance follows no pattern a
      // branch predictor could learn.
      const int factor = shape[r].factor[v <= 0];
      out[r] = {int16_t(((v * factor) / 10 * weighting) >> 10), shape[r].evalScale, shape[r].flags};
    }
  }
}

namespace {
bool MaterialTableStale = false;  // a material option changed since the last build
}  // namespace

void BuildMaterialTable() {
  MaterialTableStale = false;
  if (MaterialTable) FillMaterialTable(MaterialTable, CurrentMaterialOptions());
}

int32_t DeferredMaterialOptionHandler(int32_t value) {
  MaterialTableStale = true;
  ClearEvalCache();
  return value;
}

void BuildStaleMaterialTable() {
  if (MaterialTableStale) BuildMaterialTable();
}

int32_t MaterialOptionHandler(int32_t value) {
  BuildMaterialTable();
  ClearEvalCache();
  return value;
}
