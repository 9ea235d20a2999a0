/*
 * Scores the queens, rooks, bishops and knights of both sides, then king danger and passed pawns,
 * all as differences from White's view. EvaluatePieces drives it: a PieceContext is first filled
 * from pawns and kings alone, then each piece adds its attacks, checks, blockers, mobility and
 * king pressure to it while returning its own score. Once both sides are done, the gathered attack
 * sets are copied to the ply state, and only then can the terms that ask who controls a square be
 * computed. The Body functions hold the logic and are inlined into that driver; the exported
 * single-piece functions wrap the same bodies and refresh the ply state after each call.
 */
#include "eval/pieces.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/eval_masks.h"
#include "board/side.h"
#include "eval/eval_options.h"
#include "eval/eval_tables.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/weights.h"
#include "platform/wide_clones.h"

namespace {

// Ranks beyond sq seen from Us's side, and the ranks behind it.
template <Color Us>
Bitboard Above(int sq) {
  return Us == White ? RanksAbove[RankOf(sq)] : RanksBelow[RankOf(sq)];
}
template <Color Us>
Bitboard Below(int sq) {
  return Us == White ? RanksBelow[RankOf(sq)] : RanksAbove[RankOf(sq)];
}

// The square of b nearest Us's home side ("lowest" for White), and the one
// farthest from it; Black's are the exact mirror images, also between squares of one rank.
template <Color Us>
int Rearmost(Bitboard b) {
  // The byte swap mirrors the board rank by rank and keeps files, and ^ 56 maps the result back.
  // For Black pawns on a7 and h7 the swap gives a2 and h2, the lowest is a2, and ^ 56 returns a7,
  // just as White gets a2 from a2 and h2. Taking the highest bit directly would give h7 and break
  // the symmetry between colours. Callers pass a non-empty set.
  return Us == White ? LowestSquare(b) : LowestSquare(__builtin_bswap64(b)) ^ 56;
}
template <Color Us>
int Foremost(Bitboard b) {
  return Us == White ? HighestSquare(b) : HighestSquare(__builtin_bswap64(b)) ^ 56;
}

// Squares from which an own pawn defends sq.
template <Color Us>
Bitboard DefenderSquares(int sq) {
  // The other colour's table is right here: a White pawn defends sq exactly when it stands where a
  // Black pawn on sq could capture. For e4 that gives d3 and f3.
  return Us == White ? PawnAttacksBlack[sq] : PawnAttacksWhite[sq];
}

// The single piece between a slider of Us on sq and the enemy king on its line (which it
// does not reach), if it stands there alone: recorded as a blocker with its pinner, and
// scored by its kind.
template <Color Us>
PackedPair RecordBlocker(Position* pos, PieceContext* ctx, int sq, PinLine line) {
  // Callers have already found that the slider is on the king's line without reaching the king, so
  // at least one piece stands between and the set is never empty at LowestSquare. Masking out sq
  // keeps the slider itself from being counted.
  const Bitboard between = Interpose[Side<Us>::EnemyKingSquare(pos)][sq] & pos->occupied & ~Bit(sq);
  if (MoreThanOne(between)) return {};
  const int blocker = LowestSquare(between);
  // Blockers are filed under the slider's side and may be of either colour. One pinner per blocker
  // is enough: a second slider farther out on the same line would have two pieces between itself
  // and the king and be turned away above.
  ctx->blockers[Us] |= between;
  (Us == White ? pos->pinnerOnBlack : pos->pinnerOnWhite)[blocker] = uint8_t(sq);
  // PinBonus is indexed as if the slider were White; for Black, bit 3 of the piece code is flipped
  // so that one table serves both sides.
  const int code = pos->board[blocker];
  return PinBonus[line][Us == White ? code : code ^ 8];
}

// x when c holds, else 0, without a branch: the piece terms that hold for about as many
// pieces as they miss are added this way, since a mispredicted branch costs more than
// the masked sum.
inline int32_t When(bool c, int32_t x) { return -int32_t(c) & x; }
// True becomes -1, a mask of all ones, so both packed halves pass together; false becomes 0. The
// value is computed in either case, so it must not depend on the condition.
inline PackedPair When(bool c, PackedPair p) { return PackedPair::FromWord(When(c, p.word)); }

// A piece whose attacks reach the king's zone counts once, with its kind's weight.
void AddKingAttack(PieceContext* ctx, Color kingSide, int weight, bool reaches) {
  // The index is the colour of the king under attack, not of the attacker. Callers pass an
  // intersection of bitboards, which becomes true for any non-zero set, so a piece hitting five
  // zone squares still adds one.
  ctx->kingAttackCount[kingSide] += reaches;
  ctx->kingAttackWeight[kingSide] += When(reaches, weight);
}

// Squares a bishop or knight may count: not own, not hit by an enemy pawn, or
// holding an enemy piece other than a pawn.
template <Color Us>
Bitboard MinorSafeSquares(const Position* pos, const PieceContext* ctx) {
  using S = Side<Us>;
  // Reads the enemy pawn attacks, so these must be in the context before the call.
  return (~S::OwnPieces(pos) & ~ctx->pawnAttacks[S::Them]) |
         (S::EnemyPieces(pos) & ~pos->pieceBB[S::EnemyPawn]);
}

// Us's outpost squares with no enemy pawn left on the adjacent files ahead to chase a
// piece away: the enemy pawns' attacks filled back towards Us's side.
template <Color Us>
Bitboard SafeOutposts(const PieceContext* ctx) {
  // A Black pawn on d7 attacks c6 and e6; filled towards White's side, these rule out c5 and e5 as
  // White outposts, since the pawn could still advance and hit a piece there.
  return OutpostSquares[Us] & ~Side<Us>::FillDown(ctx->pawnAttacks[Side<Us>::Them]);
}

template <Color Us>
bool OnOutpost(const PieceContext* ctx, int sq) {
  return Bit(sq) & ctx->outposts[Us];
}

// The undefended enemy pieces or the enemy king's zone in reach.
template <Color Us>
bool OutpostTarget(const Position* pos, const PieceContext* ctx, Bitboard reach) {
  using S = Side<Us>;
  // Undefended means only that no enemy pawn covers the piece; other defenders are ignored. The
  // caller narrows reach where needed: a rook passes just the squares on its rank.
  return (reach & S::EnemyPieces(pos) & ~ctx->pawnAttacks[S::Them]) || (reach & ctx->kingZone[S::Them]);
}

// Resets the whole context to what pawns and kings alone determine. Piece terms afterwards only
// add to the running fields, so this must run before the first piece of either side.
__attribute__((always_inline)) inline void StartPieceContextBody(const Position* pos, PieceContext* ctx) {
  const Bitboard whitePawns = pos->pieceBB[WhitePawn], blackPawns = pos->pieceBB[BlackPawn];
  const int whiteKing = pos->whiteKingSq, blackKing = pos->blackKingSq;

  // Pawn attacks come first because the minor squares, outposts and loose pawns below are derived
  // from them.
  ctx->pawnAttacks[White] = Side<White>::CaptureSeven(whitePawns) | Side<White>::CaptureNine(whitePawns);
  ctx->pawnAttacks[Black] = Side<Black>::CaptureSeven(blackPawns) | Side<Black>::CaptureNine(blackPawns);
  ctx->kingZone[White] = KingAttacks[whiteKing];
  ctx->kingZone[Black] = KingAttacks[blackKing];
  ctx->kingArea[White] = ctx->kingZone[White] | Bit(whiteKing);
  ctx->kingArea[Black] = ctx->kingZone[Black] | Bit(blackKing);
  ctx->minorSafe[White] = MinorSafeSquares<White>(pos, ctx);
  ctx->minorSafe[Black] = MinorSafeSquares<Black>(pos, ctx);
  ctx->outposts[White] = SafeOutposts<White>(ctx);
  ctx->outposts[Black] = SafeOutposts<Black>(ctx);
  // Loose means not defended by a pawn of its own side; a pawn guarded only by a piece still
  // counts.
  ctx->loosePawns[White] = whitePawns & ~ctx->pawnAttacks[White];
  ctx->loosePawns[Black] = blackPawns & ~ctx->pawnAttacks[Black];
  ctx->minors[White] = pos->pieceBB[WhiteKnight] | pos->pieceBB[WhiteLightBishop] | pos->pieceBB[WhiteDarkBishop];
  ctx->minors[Black] = pos->pieceBB[BlackKnight] | pos->pieceBB[BlackLightBishop] | pos->pieceBB[BlackDarkBishop];
  ctx->heavies[White] = pos->pieceBB[WhiteRook] | pos->pieceBB[WhiteQueen];
  ctx->heavies[Black] = pos->pieceBB[BlackRook] | pos->pieceBB[BlackQueen];

  // The running attack sets start with pawn captures. King moves are left out until EvaluatePieces
  // adds them after the pieces.
  ctx->attacks[White] = ctx->pawnAttacks[White];
  ctx->attacks[Black] = ctx->pawnAttacks[Black];
  // Filed under the side giving check: White pawns standing where a Black pawn on the Black king's
  // square could capture are the ones attacking that king.
  ctx->checkers[White] = PawnAttacksBlack[blackKing] & whitePawns;
  ctx->checkers[Black] = PawnAttacksWhite[whiteKing] & blackPawns;
  ctx->blockers[White] = ctx->blockers[Black] = 0;

  // However many pawns reach a king's zone, together they count as one attacker. They add no
  // weight, so they act only through the scale that KingDangerBody looks up by count.
  ctx->kingAttackCount[White] = (ctx->pawnAttacks[Black] & ctx->kingZone[White]) ? 1 : 0;
  ctx->kingAttackCount[Black] = (ctx->pawnAttacks[White] & ctx->kingZone[Black]) ? 1 : 0;
  ctx->kingAttackWeight[White] = ctx->kingAttackWeight[Black] = 0;
  // Indexed by the side whose pieces are hit. It counts attacks rather than pieces: a queen hit by
  // both a rook and a bishop adds two.
  ctx->hanging[White] = ctx->hanging[Black] = 0;

  // A pawn that cannot advance hampers its own side.
  constexpr PackedPair BlockedPawn(3, 10);
  // Any piece of either colour on the square ahead blocks the pawn. Mobility therefore starts at
  // or below zero: two blocked pawns give (-6, -20) before the first piece adds to it.
  ctx->mobility[White] = -(BlockedPawn * PopCount((whitePawns << 8) & pos->occupied));
  ctx->mobility[Black] = -(BlockedPawn * PopCount((blackPawns >> 8) & pos->occupied));
}

// Returns the queen's own score from the view of Us; mobility, king pressure, checks and hanging
// counts go into the context instead, where the caller picks them up after all pieces.
template <Color Us>
__attribute__((always_inline)) inline PackedPair QueenTermsBody(Position* pos, PieceContext* ctx, int sq) {
  using S = Side<Us>;
  constexpr Color Them = S::Them;
  const Bitboard occ = pos->occupied;
  const int enemyKing = S::EnemyKingSquare(pos);
  const Bitboard diagonal = BishopAttacks(sq, occ), straight = RookAttacks(sq, occ);
  const Bitboard a = diagonal | straight;
  const Bitboard enemyPawnAttacks = ctx->pawnAttacks[Them];
  PackedPair v;

  // A queen that does not reach the king but shares a line with it must have something in between,
  // which is what RecordBlocker requires.
  if (a & Bit(enemyKing))
    ctx->checkers[Us] |= Bit(sq);
  else if (DiagLine[sq] & Bit(enemyKing))
    v += RecordBlocker<Us>(pos, ctx, sq, PinQueenDiagonal);
  else if (OrthoLine[sq] & Bit(enemyKing))
    v += RecordBlocker<Us>(pos, ctx, sq, PinQueenStraight);

  ctx->attacks[Us] |= a;
  AddKingAttack(ctx, Them, QueenKingAttack, a & ctx->kingZone[Them]);
  // Own pieces and squares covered by enemy pawns do not count as mobility; enemy pieces that no
  // pawn covers do.
  ctx->mobility[Us] += PackedPair(2, 2) * PopCount(a & ~S::OwnPieces(pos) & ~enemyPawnAttacks);

  v += When(a & ctx->kingZone[Us], PackedPair(5, 2));
  v += When(a & S::EnemyPieces(pos) & ~enemyPawnAttacks, PackedPair(4, 4));
  if (Bit(sq) & enemyPawnAttacks) {
    ctx->hanging[Us]++;
    v -= PackedPair(8, 12);
  }
  // The seventh rank, 6 when counted from 0, pays only if there is something to attack there: an
  // enemy pawn or the king on the last two ranks.
  if (S::RelativeRankOf(sq) == 6 &&
      ((pos->pieceBB[S::EnemyPawn] | Bit(enemyKing)) & (S::RelativeRank(6) | S::RelativeRank(7)))) {
    // The rook must be on the same rank and in the queen's reach, with nothing between them. The
    // larger bonus also needs the enemy king on its last rank.
    const bool rookAlongside = a & pos->pieceBB[S::Rook] & S::RelativeRank(6);
    v += rookAlongside && (Bit(enemyKing) & S::RelativeRank(7)) ? PackedPair(15, 40) : PackedPair(5, 25);
  }
  return v;
}

template <Color Us>
__attribute__((always_inline)) inline PackedPair RookTermsBody(Position* pos, PieceContext* ctx, int sq) {
  using S = Side<Us>;
  constexpr Color Them = S::Them;
  const Bitboard occ = pos->occupied;
  const int enemyKing = S::EnemyKingSquare(pos);
  const Bitboard a = RookAttacks(sq, occ);
  const Bitboard enemyPawnAttacks = ctx->pawnAttacks[Them];
  const Bitboard ownPawns = pos->pieceBB[S::Pawn], enemyPawns = pos->pieceBB[S::EnemyPawn];
  const Bitboard enemyMinors = ctx->minors[Them];
  PackedPair v;

  if (a & Bit(enemyKing))
    ctx->checkers[Us] |= Bit(sq);
  else if (OrthoLine[sq] & Bit(enemyKing))
    v += RecordBlocker<Us>(pos, ctx, sq, PinRook);

  ctx->attacks[Us] |= a;
  AddKingAttack(ctx, Them, RookKingAttack, a & ctx->kingZone[Them]);
  // Unlike the queen's, this count leaves out only own pawns, so squares held by own pieces add to
  // a rook's mobility.
  ctx->mobility[Us] += PackedPair(2, 3) * PopCount(a & ~ownPawns & ~enemyPawnAttacks);

  v += When(a & ctx->kingZone[Us], PackedPair(3, 1));
  v += When(a & ctx->loosePawns[Them], PackedPair(2, 3));
  v += When(a & enemyMinors & ~enemyPawnAttacks, PackedPair(4, 5));
  // Hitting a queen counts even when a pawn defends it, since a rook is worth less; the minor
  // pieces above score only if no pawn covers them.
  const bool hitsQueen = a & pos->pieceBB[S::EnemyQueen];
  v += When(hitsQueen, PackedPair(5, 5));
  ctx->hanging[Them] += hitsQueen;
  if (Bit(sq) & enemyPawnAttacks) {
    ctx->hanging[Us]++;
    v -= PackedPair(7, 10);
  }

  // Files: no own pawn ahead.
  const Bitboard front = FrontFile[Us][sq];
  // Cases run from the strongest obstacle to none: an enemy pawn ahead, then an enemy minor held
  // by a pawn, then a file treated as open. An enemy pawn anywhere ahead hides the later cases.
  if (!(front & ownPawns)) {
    if (front & enemyPawns) {
      // The nearest enemy pawn is the target. Enemy pawns on adjacent files beyond it can support
      // it, so with a White rook on e1 and Black pawns on e6 and d7 the bonus is (3, 6); with no
      // such neighbour it is (8, 11).
      const int p = Rearmost<Us>(front & enemyPawns);
      v += (AdjacentFiles[FileOf(p)] & Above<Us>(p) & enemyPawns) ? PackedPair(3, 6) : PackedPair(8, 11);
    } else if (const Bitboard anchored = front & enemyMinors & enemyPawnAttacks) {
      // An own pawn on an adjacent file behind the minor may still advance and challenge it, which
      // raises the bonus from (13, 6) to (18, 11).
      const int n = Rearmost<Us>(anchored);
      v += (AdjacentFiles[FileOf(n)] & Below<Us>(n) & ownPawns) ? PackedPair(18, 11) : PackedPair(13, 6);
    } else {
      v += PackedPair(23, 16);
    }
    // Pieces standing between do not matter here; it is enough that no own pawn is ahead.
    if (front & Bit(enemyKing)) v += PackedPair(15, 0);
  }

  if (OnOutpost<Us>(ctx, sq) && (DefenderSquares<Us>(sq) & ownPawns))
    v += OutpostTarget<Us>(pos, ctx, a & RankMask[RankOf(sq)]) ? PackedPair(4, 6) : PackedPair(1, 2);

  // Ranks.
  const int rank = S::RelativeRankOf(sq);
  // Ranks count from 0, so 5 and 6 are the sixth and seventh. Their bonuses need an enemy pawn or
  // the king on the rook's rank or beyond, otherwise the rook has nothing to attack there.
  const Bitboard pawnsAndKing = enemyPawns | Bit(enemyKing);
  const bool kingOnLast = Bit(enemyKing) & S::RelativeRank(7);
  if (rank == 7) {
    if (kingOnLast) v += PackedPair(5, 10);
  } else if (rank == 5) {
    if (pawnsAndKing & (S::RelativeRank(5) | S::RelativeRank(6) | S::RelativeRank(7))) v += PackedPair(5, 15);
  } else if (rank == 6) {
    if (pawnsAndKing & (S::RelativeRank(6) | S::RelativeRank(7))) {
      // Doubled means that the rook sees another own rook or a queen along the seventh rank.
      const bool doubled = a & (pos->pieceBB[S::Queen] | pos->pieceBB[S::Rook]) & S::RelativeRank(6);
      v += kingOnLast && doubled ? PackedPair(20, 50) : PackedPair(10, 30);
    }
  }
  return v;
}

// Reads the pawn colour weights from the pawn entry, which must belong to the current position.
template <Color Us>
__attribute__((always_inline)) inline PackedPair BishopTermsBody(Position* pos, PieceContext* ctx, int sq, const PawnEntry& pawns) {
  using S = Side<Us>;
  constexpr Color Them = S::Them;
  const Bitboard occ = pos->occupied;
  const int enemyKing = S::EnemyKingSquare(pos);
  const Bitboard a = BishopAttacks(sq, occ);
  const Bitboard enemyPawnAttacks = ctx->pawnAttacks[Them];
  const Bitboard ownPawns = pos->pieceBB[S::Pawn], enemyPawns = pos->pieceBB[S::EnemyPawn];
  PackedPair v;

  if (a & Bit(enemyKing))
    ctx->checkers[Us] |= Bit(sq);
  else if (DiagLine[sq] & Bit(enemyKing))
    v += RecordBlocker<Us>(pos, ctx, sq, PinBishop);

  ctx->attacks[Us] |= a;
  AddKingAttack(ctx, Them, MinorKingAttack, a & ctx->kingZone[Them]);
  // Only squares on ranks ahead of the bishop count, so a retreat adds nothing to its mobility.
  ctx->mobility[Us] += PackedPair(5, 5) * PopCount(a & ctx->minorSafe[Us] & Above<Us>(sq));

  v += When(a & ctx->kingZone[Us], PackedPair(2, 1));
  v += When(a & ctx->loosePawns[Them], PackedPair(3, 4));
  v += When(a & pos->pieceBB[S::EnemyKnight] & ~enemyPawnAttacks, PackedPair(5, 5));
  const bool hitsHeavy = a & ctx->heavies[Them];
  v += When(hitsHeavy, PackedPair(7, 10));
  ctx->hanging[Them] += hitsHeavy;
  if (Bit(sq) & enemyPawnAttacks) {
    ctx->hanging[Us]++;
    v -= PackedPair(5, 7);
  }

  // Pawns on the bishop's colour: its own weigh fully, the enemy's half.
  const bool dark = IsDarkSquare(sq);
  const int ownWeight = Us == White ? (dark ? pawns.whiteOnDark : pawns.whiteOnLight)
                                    : (dark ? pawns.blackOnDark : pawns.blackOnLight);
  const int enemyWeight = Us == White ? (dark ? pawns.blackOnDark : pawns.blackOnLight)
                                      : (dark ? pawns.whiteOnDark : pawns.whiteOnLight);
  // The halving rounds down: own weight 6 and enemy weight 5 give 6 + 2 = 8, a penalty of (8, 8).
  const int colourWeight = ownWeight + enemyWeight / 2;
  v -= PackedPair(colourWeight, colourWeight);
  const Bitboard sameColour = dark ? DarkSquares : ~DarkSquares;
  // Counts loose enemy pawns of the bishop's colour that have already gone past it, worth 2 each
  // in the endgame half only.
  v += PackedPair(0, 2 * PopCount(ctx->loosePawns[Them] & sameColour & Below<Us>(sq)));

  if (OnOutpost<Us>(ctx, sq) && (DefenderSquares<Us>(sq) & ownPawns))
    v += OutpostTarget<Us>(pos, ctx, a) ? PackedPair(4, 6) : PackedPair(1, 2);

  const BishopTrapSquares& trap = BishopTrap.at[sq];
  // The second square is looked at only when an enemy pawn already stands on the first.
  if (trap.first & enemyPawns) v -= (trap.second & enemyPawns) ? BishopTrappedTwice : BishopTrapped;
  return v;
}

template <Color Us>
__attribute__((always_inline)) inline PackedPair KnightTermsBody(Position* pos, PieceContext* ctx, int sq) {
  using S = Side<Us>;
  constexpr Color Them = S::Them;
  const int enemyKing = S::EnemyKingSquare(pos);
  const Bitboard a = KnightAttacks[sq];
  const Bitboard enemyPawnAttacks = ctx->pawnAttacks[Them];
  const Bitboard ownPawns = pos->pieceBB[S::Pawn], enemyPawns = pos->pieceBB[S::EnemyPawn];
  PackedPair v;

  if (a & Bit(enemyKing)) ctx->checkers[Us] |= Bit(sq);
  ctx->attacks[Us] |= a;
  // Uses the area including the king's own square, unlike the sliders. A knight on b3 checks a
  // king on a1 yet hits none of a2, b1 and b2, and would otherwise not count as an attacker.
  AddKingAttack(ctx, Them, MinorKingAttack, a & ctx->kingArea[Them]);
  ctx->mobility[Us] += PackedPair(6, 8) * PopCount(a & ctx->minorSafe[Us] & Above<Us>(sq));

  v += When(a & ctx->kingArea[Us], PackedPair(4, 2));
  // The rank limit below also keeps the square three steps ahead on the board. The penalty fades
  // as the knight advances: rank 1 gives -3 in both halves, rank 3 gives -1.
  const int rank = S::RelativeRankOf(sq);
  // A pawn three squares ahead will soon drive a knight from its own half away.
  if (rank <= 3 && (enemyPawns & Bit(sq + 3 * S::Up))) v += PackedPair(rank - 4, rank - 4);

  v += When(a & ctx->loosePawns[Them], PackedPair(3, 4));
  const Bitboard enemyBishops = pos->pieceBB[S::EnemyLightBishop] | pos->pieceBB[S::EnemyDarkBishop];
  v += When(a & enemyBishops & ~enemyPawnAttacks, PackedPair(5, 5));
  const bool hitsHeavy = a & ctx->heavies[Them];
  v += When(hitsHeavy, PackedPair(7, 10));
  ctx->hanging[Them] += hitsHeavy;
  if (Bit(sq) & enemyPawnAttacks) {
    ctx->hanging[Us]++;
    v -= PackedPair(5, 7);
  }

  // A knight gets a little for an outpost even without a pawn behind it, which bishops and rooks
  // do not. With a pawn's support and a target, a White knight on d5 scores (11, 13) plus (3, 3)
  // for the central file, (14, 16) in all.
  if (OnOutpost<Us>(ctx, sq)) {
    if (DefenderSquares<Us>(sq) & ownPawns) {
      if (OutpostTarget<Us>(pos, ctx, a)) {
        v += rank == 4 ? PackedPair(11, 13) : PackedPair(9, 11);
        if (FileOf(sq) == 3 || FileOf(sq) == 4) v += PackedPair(3, 3);
      } else {
        v += PackedPair(4, 6);
      }
    } else {
      v += PackedPair(2, 3);
    }
  }
  return v;
}

// Us is the side whose king is in danger. The attack count and weight come from the other side's
// pieces, so all of these must have been scored first.
template <Color Us>
__attribute__((always_inline)) inline int KingDangerBody(Position* pos, const PieceContext* ctx, const PawnEntry& pawns) {
  using S = Side<Us>;
  // Attackers beyond 15 all use the last scale entry that can be reached.
  const int count = std::min(ctx->kingAttackCount[Us], 15);
  const int32_t shelter = Us == White ? pawns.whiteShelter : pawns.blackShelter;
  int danger = ctx->kingAttackWeight[Us] * KingAttackScale[count] / 8 + OpeningOf(shelter);
  // The weighting is in units of 1/1024, so 1024 would leave the danger unchanged.
  danger = (danger * KingSafetyWeighting) >> 10;
  if (!pos->pieceBB[S::EnemyQueen]) {
    // Without an enemy queen the danger shrinks with the number of remaining attackers: a rook and
    // two minors turn 40 into 3 * 40 / 8 = 15, and none at all gives 0.
    const int attackers = PopCount(pos->pieceBB[S::EnemyRook] | pos->pieceBB[S::EnemyLightBishop] |
                                   pos->pieceBB[S::EnemyDarkBishop] | pos->pieceBB[S::EnemyKnight]);
    danger = attackers * danger / 8;
  }
  const int phase = std::min<int>(pos->state->material & 0xFF, 32);
  // The stored byte is scaled by phase and the returned value is not. At the full phase of 32 a
  // danger of 100 is stored as 25; the clamp keeps the result within a byte.
  pos->state->kingSafety[Us] = uint8_t(std::clamp(phase * danger / 128, 0, 255));
  return danger;
}

template <Color Us>
__attribute__((always_inline)) inline PackedPair PassedPawnTermsBody(const Position* pos, const PawnEntry& pawns) {
  using S = Side<Us>;
  const PlyState* st = pos->state;
  const EndingKind ending = EndingKindOf(st->materialFlags);
  const Bitboard own = S::OwnPieces(pos), enemy = S::EnemyPieces(pos);
  const Bitboard ownPawns = pos->pieceBB[S::Pawn];
  // Taken from the ply state, so the attacks of both sides must have been written there first;
  // with stale sets the path terms would judge another position.
  const Bitboard contested = S::EnemyAttacks(st) & ~S::OwnAttacks(st);
  const int ownKing = S::KingSquare(pos);
  PackedPair v;

  for (unsigned files = Us == White ? pawns.whitePassedFiles : pawns.blackPassedFiles; files; files &= files - 1) {
    const Bitboard onFile = ownPawns & FileMask[__builtin_ctz(files)];
    if (!onFile) continue;
    // The pawn entry names only the file. A pawn scored as passed has no pawn of either colour
    // ahead of it, so it is the foremost own pawn on that file.
    const int sq = Foremost<Us>(onFile);
    const int rank = S::RelativeRankOf(sq);
    // Passed pawns short of the fourth rank, which is 3 counted from 0, get no terms here. The
    // upper limit keeps the stop square on the board.
    if (rank < 3 || rank > 6) continue;
    const Bitboard path = FrontFile[Us][sq];

    if (ending == EndingRooks) {
      if (path & pos->pieceBB[S::Rook]) {
        if (rank == 6) v -= PackedPair(100, 100);
        if (rank == 5) v -= PackedPair(25, 25);
      }
      // Own king in front of a rook pawn, cut off by the enemy rook on the knight file.
      const int kingFile = FileOf(ownKing);
      // The penalty doubles with each rank, from 4 on rank 3 to 32 on rank 6, and falls in the
      // endgame half only.
      if ((path & Bit(ownKing)) && (kingFile == 0 || kingFile == 7) &&
          (pos->pieceBB[S::EnemyRook] & FileMask[kingFile == 0 ? 1 : 6]))
        v -= PackedPair(0, 1 << (rank - 1));
    }
    // These four terms add up: a pawn whose path is empty and uncontested gets all of them.
    if (!(pos->occupied & Bit(sq + S::Up))) v += PassedFreeSquare[rank];
    if (!(path & own)) v += PassedNoOwnBlocker[rank];
    if (!(path & enemy)) v += PassedNoEnemyBlocker[rank];
    if (!(path & contested)) v += PassedSafePath[rank];
    if (ending == EndingQueens) {
      if (rank == 6 && (path & pos->pieceBB[S::Queen])) v -= PackedPair(10, 10);
      v += PassedQueenEnding[rank];
    }
  }
  return v;
}

// The sides cross over: the context files checkers and blockers under the attacking side, while
// the ply state names them after the king concerned. White's checkers thus become blackCheckers.
void WritePlyAttacks(PlyState* st, const PieceContext* ctx) {
  st->whiteAttacks = ctx->attacks[White];
  st->blackAttacks = ctx->attacks[Black];
  st->blackCheckers = ctx->checkers[White];
  st->whiteCheckers = ctx->checkers[Black];
  st->blackKingBlockers = ctx->blockers[White];
  st->whiteKingBlockers = ctx->blockers[Black];
}

// Every queen, rook, bishop and knight of Us, from Us's view.
template <Color Us>
__attribute__((always_inline)) inline PackedPair SideTerms(Position* pos, PieceContext* ctx, const PawnEntry& pawns) {
  using S = Side<Us>;
  PackedPair v;
  // The order of pieces and sides does not affect the result: the bodies read only context fields
  // fixed at the start and merely add to the running ones.
  for (Bitboard b = pos->pieceBB[S::Queen]; b;) v += QueenTermsBody<Us>(pos, ctx, PopLowest(b));
  for (Bitboard b = pos->pieceBB[S::Rook]; b;) v += RookTermsBody<Us>(pos, ctx, PopLowest(b));
  for (Bitboard b = pos->pieceBB[S::LightBishop] | pos->pieceBB[S::DarkBishop]; b;)
    v += BishopTermsBody<Us>(pos, ctx, PopLowest(b), pawns);
  for (Bitboard b = pos->pieceBB[S::Knight]; b;) v += KnightTermsBody<Us>(pos, ctx, PopLowest(b));
  return v;
}

// The terms that need every piece's attacks, from Us's view.
template <Color Us>
__attribute__((always_inline)) inline PackedPair AfterPieceTerms(const Position* pos, const PieceContext* ctx) {
  using S = Side<Us>;
  // Enemy attacks are read from the ply state and hanging counts from the context, so both sides'
  // pieces must be finished and written out.
  const PlyState* st = pos->state;
  const int ownKing = S::KingSquare(pos), enemyKing = S::EnemyKingSquare(pos);
  const Bitboard ownPawns = pos->pieceBB[S::Pawn];
  PackedPair v;

  // An undefended enemy pawn beside our king.
  if (pos->pieceBB[S::EnemyPawn] & ctx->kingZone[Us] & ~S::EnemyAttacks(st)) v += PackedPair(0, 5);

  // A rook shut in by its own king, worse while the pawn in front of it is unmoved.
  if (const Bitboard shutIn = KingRookTrap.at[ownKing] & pos->pieceBB[S::Rook]) {
    const Bitboard blockers = FrontFile[Us][Rearmost<Us>(shutIn)] & ownPawns;
    // The penalty eases as the nearest own pawn in front of the rook advances: unmoved on rank 1
    // it is 10 - 60 = -50, on rank 3 it is -30. With no own pawn ahead the rook can leave by the
    // file and nothing is charged.
    if (blockers) v += PackedPair(10 * S::RelativeRankOf(Rearmost<Us>(blockers)) - 60, 0);
  }

  if (ctx->hanging[S::Them] >= 2) v += PackedPair(15, 25);

  // The enemy king on a rook file, cut off by a heavy piece on the knight file.
  const int kingFile = FileOf(enemyKing);
  if (kingFile == 0 || kingFile == 7) {
    // For a king on the h-file this is the g-file, for one on the a-file the b-file. Pawns of
    // either colour on it reduce the bonus.
    const Bitboard knightFile = FileMask[kingFile == 0 ? 1 : 6];
    if ((pos->pieceBB[S::Rook] | pos->pieceBB[S::Queen]) & knightFile)
      v += (knightFile & (pos->pieceBB[WhitePawn] | pos->pieceBB[BlackPawn])) ? PackedPair(0, 5) : PackedPair(5, 20);
  }
  return v;
}

}  // namespace

// The pawn entry must match pos. Besides returning the sums, this fills the ply state's attacks,
// checkers, blockers and king safety, and the pinner arrays of pos.
WIDE_CLONES PieceSums EvaluatePieces(Position* pos, const PawnEntry& pawns) {
  PlyState* st = pos->state;
  PieceContext ctx;
  StartPieceContextBody(pos, &ctx);
  PieceSums sums;

  sums.pieces = SideTerms<White>(pos, &ctx, pawns) - SideTerms<Black>(pos, &ctx, pawns);

  // King moves join the attack sets only now, and must do so before the write below, so that
  // squares guarded just by a king count as defended in the later terms.
  ctx.attacks[White] |= ctx.kingZone[White];
  ctx.attacks[Black] |= ctx.kingZone[Black];
  // Touching kings (only in a position already lost to an illegal move) attack each other.
  if (ctx.kingZone[White] & Bit(pos->blackKingSq)) {
    ctx.checkers[White] |= Bit(pos->whiteKingSq);
    ctx.checkers[Black] |= Bit(pos->blackKingSq);
  }
  // Must come before the later terms: AfterPieceTerms and PassedPawnTermsBody read attacks from
  // the ply state, not from the context.
  WritePlyAttacks(st, &ctx);

  sums.mobility = (ctx.mobility[White] - ctx.mobility[Black]).Weighted(MobilityWeighting);
  sums.pieces += AfterPieceTerms<White>(pos, &ctx) - AfterPieceTerms<Black>(pos, &ctx);
  // Danger counts against the side whose king it concerns, so Black's is the positive part in
  // White's view. It enters the opening half only.
  sums.kingSafety = PackedPair(KingDangerBody<Black>(pos, &ctx, pawns), 0) - PackedPair(KingDangerBody<White>(pos, &ctx, pawns), 0);
  sums.passed = PassedPawnTermsBody<White>(pos, pawns) - PassedPawnTermsBody<Black>(pos, pawns);
  return sums;
}

// Leaves the ply state with pawn attacks and pawn checks only; king moves are not included.
void StartPieceContext(Position* pos, PieceContext* ctx) {
  StartPieceContextBody(pos, ctx);
  WritePlyAttacks(pos->state, ctx);
}

// Scores one piece and writes the context out again, so the ply state reflects the pieces scored
// so far. StartPieceContext must have filled the context before the first call.
template <Color Us>
PackedPair QueenTerms(Position* pos, PieceContext* ctx, int sq) {
  const PackedPair v = QueenTermsBody<Us>(pos, ctx, sq);
  WritePlyAttacks(pos->state, ctx);
  return v;
}
template <Color Us>
PackedPair RookTerms(Position* pos, PieceContext* ctx, int sq) {
  const PackedPair v = RookTermsBody<Us>(pos, ctx, sq);
  WritePlyAttacks(pos->state, ctx);
  return v;
}
template <Color Us>
PackedPair BishopTerms(Position* pos, PieceContext* ctx, int sq, const PawnEntry& pawns) {
  const PackedPair v = BishopTermsBody<Us>(pos, ctx, sq, pawns);
  WritePlyAttacks(pos->state, ctx);
  return v;
}
template <Color Us>
PackedPair KnightTerms(Position* pos, PieceContext* ctx, int sq) {
  const PackedPair v = KnightTermsBody<Us>(pos, ctx, sq);
  WritePlyAttacks(pos->state, ctx);
  return v;
}
// Writes the king safety byte of the ply state but leaves the attack sets as they are.
template <Color Us>
int KingDanger(Position* pos, const PieceContext* ctx, const PawnEntry& pawns) {
  return KingDangerBody<Us>(pos, ctx, pawns);
}
template <Color Us>
PackedPair PassedPawnTerms(const Position* pos, const PawnEntry& pawns) {
  return PassedPawnTermsBody<Us>(pos, pawns);
}

// The templates are defined in a source file, so callers elsewhere can link only to the versions
// instantiated here. A new exported template needs its White and Black lines too.
template PackedPair QueenTerms<White>(Position*, PieceContext*, int);
template PackedPair QueenTerms<Black>(Position*, PieceContext*, int);
template PackedPair RookTerms<White>(Position*, PieceContext*, int);
template PackedPair RookTerms<Black>(Position*, PieceContext*, int);
template PackedPair BishopTerms<White>(Position*, PieceContext*, int, const PawnEntry&);
template PackedPair BishopTerms<Black>(Position*, PieceContext*, int, const PawnEntry&);
template PackedPair KnightTerms<White>(Position*, PieceContext*, int);
template PackedPair KnightTerms<Black>(Position*, PieceContext*, int);
template int KingDanger<White>(Position*, const PieceContext*, const PawnEntry&);
template int KingDanger<Black>(Position*, const PieceContext*, const PawnEntry&);
template PackedPair PassedPawnTerms<White>(const Position*, const PawnEntry&);
template PackedPair PassedPawnTerms<Black>(const Position*, const PawnEntry&);
