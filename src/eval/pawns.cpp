#include "eval/pawns.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/eval_masks.h"
#include "eval/eval_options.h"
#include "eval/packed.h"
#include "eval/pawn_tables.h"

namespace {

// What one side's pawns score from the pawns of both sides alone, kings aside.
struct SideTerms {
  PackedPair score;
  Bitboard advancedPassed = 0;  // passed pawns from the fourth rank on: their terms need the kings
  uint8_t passedFiles = 0;
  uint8_t onLight = 0;
  uint8_t onDark = 0;
};

template <Color Us>
Bitboard PawnsOf(const Position* pos) {
  return pos->pieceBB[Own<Us>(WhitePawn)];
}
template <Color Us>
int KingOf(const Position* pos) {
  return Us == White ? pos->whiteKingSq : pos->blackKingSq;
}

// A pawn that cannot advance to its stop square without being taken there. The
// stop square is the first one from which a neighbour's capture square could back
// it up; nothing is scored when that square is on the last rank or off the board.
template <Color Us>
bool Backward(int s, Bitboard own, Bitboard enemy) {
  int steps = 3;
  if (own & PawnCaptures<Us>(s))
    steps = 1;
  else if (own & PawnCaptures<Us>(s + Forward<Us>()))
    steps = 2;
  if (RelativeRank<Us>(s) + steps >= 7) return false;
  return enemy & PawnCaptures<Us>(s + steps * Forward<Us>());
}

// The structure terms of one side's pawns, from that side's point of view, without the
// king distances of its advanced passed pawns.
template <Color Us>
SideTerms ScorePawns(Bitboard own, Bitboard enemy) {
  constexpr Color Them = ~Us;
  const Bitboard all = own | enemy;
  SideTerms t;
  Bitboard scoredPassed = 0;

  // Rearmost pawns first, so that a passed pawn meets its connected partners already scored.
  for (Bitboard order = RelativeOrder<Us>(own); order;) {
    const int s = PopLowest(order) ^ RelativeFlip<Us>();
    const int f = FileOf(s), r = RelativeRank<Us>(s);

    int weight = PawnSquareWeight[s];
    if (enemy & Bit(s + Forward<Us>())) weight *= 2;
    if (IsDarkSquare(s))
      t.onDark += weight;
    else
      t.onLight += weight;

    if ((StepWest2[s] & own) && !(own & FileMask[f - 1] & RelativeRanksFrom<Us>(r)))
      t.score -= PackedPair(1, 2);

    const bool doubled = own & SameFile[s];
    const bool isolated = !(own & AdjacentFiles[f]);
    const bool supported = own & Support[Us][s];

    if (all & FrontFile[Us][s]) {
      if (doubled) t.score -= PackedPair(2, 4);
      if (isolated) {
        t.score -= PackedPair(5, 8);
        if (doubled) t.score -= PackedPair(2, 4);
      } else if (!supported && Backward<Us>(s, own, enemy)) {
        t.score -= PackedPair(5, 5);
      }
      continue;
    }

    if (doubled) t.score -= PackedPair(4, 8);
    if (isolated) {
      if (doubled) t.score -= PackedPair(6, 10);
      t.score -= PackedPair(15, 20);
    } else if (!supported && Backward<Us>(s, own, enemy)) {
      t.score -= PackedPair(10, 15);
    }

    const Bitboard captures = PawnCaptures<Us>(s), defenders = PawnCaptures<Them>(s);
    const Bitboard span = enemy & PassedSpan[Us][s];
    // Sentries only on the capture squares, no more of them than defenders, cannot stop it.
    const bool passed =
        !span || (!(span & ~captures) && PopCount(own & defenders) >= PopCount(enemy & captures));
    if (!passed) {
      t.score += OpenPawnBonus[r];
      continue;
    }

    PackedPair value = PassedBase[r];
    if (own & defenders) value += PassedProtected[r];
    if (!(enemy & FilesWest[f]) || !(enemy & FilesEast[f])) value += PassedOneWing[r];
    Bitboard partners = scoredPassed & ConnectedZone[s];
    for (int i = 0; i < 2 && partners; i++) {
      const int p = RearmostSquare<Us>(partners);
      partners &= ~Bit(p);
      value += PassedConnected[r] + PassedConnected[RelativeRank<Us>(p)];
    }
    t.score += value;
    t.passedFiles |= uint8_t(1 << f);
    scoredPassed |= Bit(s);
    if (r >= 3) t.advancedPassed |= Bit(s);
  }

  // Islands: maximal runs of adjacent files holding own pawns.
  Bitboard files = own;
  files |= files >> 32;
  files |= files >> 16;
  files |= files >> 8;
  const unsigned fileSet = unsigned(files & 0xFF);
  const int islands = __builtin_popcount(fileSet & ~(fileSet << 1));
  t.score -= PackedPair(0, 3) * islands;
  return t;
}

// The advanced passed pawns of Us: nearer the enemy king and farther from its own, better.
template <Color Us>
PackedPair KingDistanceTerms(Bitboard advancedPassed, int ownKing, int enemyKing) {
  PackedPair v;
  for (Bitboard b = advancedPassed; b;) {
    const int s = PopLowest(b), r = RelativeRank<Us>(s), stop = s + Forward<Us>();
    v += PackedPair(0, PawnKingDistance<Us>(enemyKing, stop) * PassedEnemyKingFactor[r] -
                           PawnKingDistance<Us>(ownKing, stop) * PassedOwnKingFactor[r]);
  }
  return v;
}

// The pawn terms of both sides for one pair of pawn sets. A king move changes the pawn key
// but not these, so each thread keeps the latest ones by pawn sets; the sets themselves are
// the key, so an entry found is the entry computed.
struct PawnShape {
  Bitboard white = 0, black = ~Bitboard(0);  // no position has these
  SideTerms terms[2];
};
constexpr int PawnShapeBits = 10;
constinit thread_local PawnShape PawnShapes[1 << PawnShapeBits];

const PawnShape& ShapeOf(Bitboard white, Bitboard black) {
  const uint64_t h = (white * 0x9E3779B97F4A7C15ull) ^ (black * 0xC2B2AE3D27D4EB4Full);
  PawnShape& shape = PawnShapes[h >> (64 - PawnShapeBits)];
  if (shape.white != white || shape.black != black) {
    shape.white = white;
    shape.black = black;
    shape.terms[White] = ScorePawns<White>(white, black);
    shape.terms[Black] = ScorePawns<Black>(black, white);
  }
  return shape;
}

// Distance of king k to the nearest pawn of either colour, each measured for its own colour.
int NearestPawn(int k, Bitboard white, Bitboard black) {
  for (int j = 0; j < PawnDistanceSteps; j++)
    if ((PawnKingReach[White][k][j] & white) | (PawnKingReach[Black][k][j] & black)) return 3 * j;
  return 1 << 20;
}

template <Color Us>
Bitboard PawnAttackSet(Bitboard pawns) {
  return Us == White ? ((pawns & NotFileA) << 7) | ((pawns & NotFileH) << 9)
                     : ((pawns & NotFileA) >> 9) | ((pawns & NotFileH) >> 7);
}

// Penalty for the shelter in front of a king of colour Us standing on k.
template <Color Us>
int ShelterPenalty(int k, const KingShelterRecord& rec, Bitboard own, Bitboard enemy) {
  const int kr = RelativeRank<Us>(k);
  const Bitboard ahead = RelativeRanksFrom<Us>(kr);
  int shelter = 0, storm = 0;
  for (int x = 0; x < 3; x++) {
    const Bitboard mine = own & rec.files[x] & ahead;
    const Bitboard theirs = enemy & rec.files[x];
    const int p = mine ? RelativeRank<Us>(RearmostSquare<Us>(mine)) : 0;
    const int q = theirs ? RelativeRank<Us>(RearmostSquare<Us>(theirs)) : 0;
    shelter += rec.shelter[x][p];
    // An enemy pawn right in front of the own pawn is stuck there: half the threat.
    storm += q == p + 1 ? rec.storm[x][q] / 2 : rec.storm[x][q];
  }
  if (shelter == 0) shelter = 10;  // an unmoved wall still counts a little
  const Bitboard diagonal = own & KingDiagonal[k] & ahead;
  const int d = diagonal ? RelativeRank<Us>(RearmostSquare<Us>(diagonal)) : 0;
  return shelter + rec.diagonal[d] + storm;
}

// The best shelter the king has or can still castle into.
template <Color Us>
int32_t Shelter(const Position* pos) {
  const Bitboard own = PawnsOf<Us>(pos), enemy = PawnsOf<~Us>(pos);
  const int k = KingOf<Us>(pos);
  const uint8_t castling = pos->state->castling;
  constexpr uint8_t KingSide = Us == White ? 1 : 4, QueenSide = Us == White ? 2 : 8;
  constexpr int G = Us == White ? G1 : G8, C = Us == White ? C1 : C8;
  int best = ShelterPenalty<Us>(k, KingShelter[FileOf(k)], own, enemy);
  if (castling & KingSide) {
    int alt = ShelterPenalty<Us>(G, KingShelter[6], own, enemy) + 5;
    if (alt < best) best = alt;
  }
  if (castling & QueenSide) {
    int alt = ShelterPenalty<Us>(C, KingShelter[2], own, enemy) + 5;
    if (alt < best) best = alt;
  }
  return PackWord(best, 0);
}

uint8_t FileSet(Bitboard b) {
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return uint8_t(b);
}

}  // namespace

void EvaluatePawns(Position* pos, PawnEntry* entry) {
  const Bitboard white = PawnsOf<White>(pos), black = PawnsOf<Black>(pos);
  const int wk = pos->whiteKingSq, bk = pos->blackKingSq;
  const uint64_t pawnKey = pos->state->pawnKey;

  const PawnShape& shape = ShapeOf(white, black);
  const SideTerms& w = shape.terms[White];
  const SideTerms& b = shape.terms[Black];
  PackedPair score = w.score - b.score + KingDistanceTerms<White>(w.advancedPassed, wk, bk) -
                     KingDistanceTerms<Black>(b.advancedPassed, bk, wk);

  if (white | black)
    score += PackedPair(0, NearestPawn(bk, white, black) - NearestPawn(wk, white, black));
  if (KingAttacks[wk] & black & ~PawnAttackSet<Black>(black)) score += PackedPair(0, 5);
  if (KingAttacks[bk] & white & ~PawnAttackSet<White>(white)) score -= PackedPair(0, 5);

  const uint8_t castling = pos->state->castling;
  const int rights = ((castling & 1) ? 1 : 0) + ((castling & 2) ? 1 : 0) -
                     ((castling & 4) ? 1 : 0) - ((castling & 8) ? 1 : 0);
  score += PackedPair(5, 0) * rights;

  const uint8_t whiteFiles = FileSet(white), blackFiles = FileSet(black);
  entry->keyLock = pawnKey;
  entry->whitePawnFiles = uint8_t(__builtin_popcount(whiteFiles));
  entry->blackPawnFiles = uint8_t(__builtin_popcount(blackFiles));
  entry->openFiles = uint8_t(8 - __builtin_popcount(whiteFiles | blackFiles));
  entry->reserved = 0;
  entry->whiteShelter = Shelter<White>(pos);
  entry->blackShelter = Shelter<Black>(pos);
  entry->whiteOnLight = w.onLight;
  entry->whiteOnDark = w.onDark;
  entry->blackOnLight = b.onLight;
  entry->blackOnDark = b.onDark;
  entry->whitePassedFiles = w.passedFiles;
  entry->blackPassedFiles = b.passedFiles;
  const int whiteOnly = __builtin_popcount(whiteFiles & ~blackFiles);
  const int blackOnly = __builtin_popcount(blackFiles & ~whiteFiles);
  entry->whiteDrawFactor = uint8_t(DrawFactorStep[whiteOnly] * DrawFactorStep[entry->whitePawnFiles]);
  entry->blackDrawFactor = uint8_t(DrawFactorStep[blackOnly] * DrawFactorStep[entry->blackPawnFiles]);
  entry->score = score.Weighted(PawnsWeighting).word;

  if (!PawnHashTable) return;
  uint64_t words[4];
  std::memcpy(words, entry, sizeof(words));
  words[0] ^= words[1] ^ words[2] ^ words[3];
  uint64_t* slot = reinterpret_cast<uint64_t*>(PawnHashTable + (pawnKey & PawnHashMask));
  for (int i = 0; i < 4; i++) __atomic_store_n(slot + i, words[i], __ATOMIC_RELAXED);
}
