#include "eval/pawn_ending.h"

#include "board/attacks.h"
#include "board/eval_masks.h"
#include "eval/kpk.h"
#include "eval/packed.h"
#include "eval/pawn_tables.h"
#include "eval/pawns.h"

namespace {

template <Color Us>
Bitboard PawnsOf(const Position* pos) {
  return pos->pieceBB[Own<Us>(WhitePawn)];
}
template <Color Us>
int KingOf(const Position* pos) {
  return Us == White ? pos->whiteKingSq : pos->blackKingSq;
}
template <Color Us>
Bitboard PawnAttackSet(Bitboard pawns) {
  return Us == White ? ((pawns & NotFileA) << 7) | ((pawns & NotFileH) << 9)
                     : ((pawns & NotFileA) >> 9) | ((pawns & NotFileH) >> 7);
}
template <Color Us>
Bitboard PushSquares(Bitboard pawns) {
  return Us == White ? pawns << 8 : pawns >> 8;
}

int KingDistance(int a, int b) {
  int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
  if (df < 0) df = -df;
  if (dr < 0) dr = -dr;
  return df > dr ? df : dr;
}

// The relative rank of Us's most advanced passed pawn that the enemy king can no
// longer stop: either escorted by its own king, or with a free file and the enemy
// king outside the pawn's square. 0 when there is none.
template <Color Us>
int BestUnstoppable(const Position* pos, uint8_t passedFiles, bool usToMove) {
  const Bitboard pawns = PawnsOf<Us>(pos), ownPieces = pos->pieceBB[OccupancyIndex<Us>()];
  const int ownKing = KingOf<Us>(pos), enemyKing = KingOf<~Us>(pos);
  int best = 0;
  for (unsigned files = passedFiles; files; files &= files - 1) {
    const Bitboard onFile = pawns & FileMask[__builtin_ctz(files)];
    if (!onFile) continue;
    const int p = FrontmostSquare<Us>(onFile), r = RelativeRank<Us>(p);
    bool unstoppable = EscortRegion[Us][p] & Bit(ownKing);
    if (!unstoppable && !(FrontFile[Us][p] & ownPieces)) {
      const int queening = Us == White ? MakeSquare(FileOf(p), 7) : MakeSquare(FileOf(p), 0);
      const int moves = r == 1 ? 5 : 7 - r;  // the double step saves one
      unstoppable = KingDistance(enemyKing, queening) > (usToMove ? moves : moves + 1);
    }
    if (unstoppable && r > best) best = r;
  }
  return best;
}

bool KingOnOrNext(int king, int corner) { return king == corner || (KingAttacks[corner] & Bit(king)); }

// The fortresses in which the stronger side's extra pawns cannot win: a rook pawn
// with the defender in its corner, and a knight pawn blocked on the sixth rank.
// Strong is the side standing better; squares are written for White.
template <Color Strong>
bool FortressDraw(const Position* pos) {
  constexpr Color Weak = ~Strong;
  constexpr int flip = Strong == White ? 0 : 56;
  const Bitboard strong = PawnsOf<Strong>(pos), weak = PawnsOf<Weak>(pos);
  const int defender = KingOf<Weak>(pos);
  if (!strong) return true;
  auto has = [&](Bitboard set, int sq) { return (set >> (sq ^ flip)) & 1; };
  auto only = [&](int file) { return !(strong & ~FileMask[file]); };
  if (only(7) && KingOnOrNext(defender, H8 ^ flip)) return true;
  if (only(0) && KingOnOrNext(defender, A8 ^ flip)) return true;
  if (has(strong, B6) && has(weak, B7) && only(1) && KingOnOrNext(defender, A8 ^ flip)) return true;
  if (has(strong, G6) && has(weak, G7) && only(6) && KingOnOrNext(defender, H8 ^ flip)) return true;
  return false;
}

// King and pawn against king from the bitbase, White's point of view.
int SinglePawnScore(const Position* pos) {
  const Bitboard white = PawnsOf<White>(pos);
  const int endgamePst = EndgameOf(pos->state->pst);
  if (white) {
    const int pawn = LowestSquare(white);
    if (!KpkWin(pos->whiteKingSq, pos->blackKingSq, pawn, pos->whiteToMove)) return 0;
    return endgamePst + 75 * RelativeRank<White>(pawn) + 250;
  }
  // A Black pawn is looked up in the colour-reversed position.
  const int pawn = LowestSquare(PawnsOf<Black>(pos));
  if (!KpkWin(63 - pos->blackKingSq, 63 - pos->whiteKingSq, 63 - pawn, !pos->whiteToMove)) return 0;
  return endgamePst - (75 * RelativeRank<Black>(pawn) + 250);
}

}  // namespace

template <Color Us>
void EvaluatePawnEndingColor(Position* pos, int32_t material, int32_t scale, PawnEntry* entry) {
  constexpr Color Them = ~Us;
  PlyState* st = pos->state;
  EnsurePawnEntry(pos, entry);
  st->whiteKingBlockers = 0;
  st->blackKingBlockers = 0;

  const int e = (PackedPair::FromWord(entry->score) + PackedPair::FromWord(st->pst)).Endgame();
  const int v = scale * (material + e) / 128;  // White's view
  int eval = Us == White ? v : -v;

  // A race of unstoppable passed pawns is decided by who queens first.
  const uint8_t ownPassed = Us == White ? entry->whitePassedFiles : entry->blackPassedFiles;
  const uint8_t theirPassed = Us == White ? entry->blackPassedFiles : entry->whitePassedFiles;
  const int ours = BestUnstoppable<Us>(pos, ownPassed, true);
  const int theirs = BestUnstoppable<Them>(pos, theirPassed, false);
  if (ours + 1 < theirs && !(PawnsOf<Us>(pos) & RelativeRanksFrom<Us>(theirs - 1)))
    eval -= 50 * theirs + 150;
  else if (theirs < ours && !(PawnsOf<Them>(pos) & RelativeRanksFrom<Them>(ours)))
    eval += 50 * ours + 150;

  const Bitboard white = PawnsOf<White>(pos), black = PawnsOf<Black>(pos);
  const int wk = pos->whiteKingSq, bk = pos->blackKingSq;
  st->whiteAttacks = PawnAttackSet<White>(white) | KingAttacks[wk];
  st->blackAttacks = PawnAttackSet<Black>(black) | KingAttacks[bk];
  st->blackCheckers = white & PawnAttacksBlack[bk];
  st->whiteCheckers = black & PawnAttacksWhite[wk];
  if (KingAttacks[wk] & Bit(bk)) {
    st->whiteCheckers |= Bit(bk);
    st->blackCheckers |= Bit(wk);
  }

  if ((v > 0 && FortressDraw<White>(pos)) || (v < 0 && FortressDraw<Black>(pos))) eval = 0;
  if (!MoreThanOne(white | black) && (white | black)) {
    const int score = SinglePawnScore(pos);
    eval = Us == White ? score : -score;
  }

  // Stalemate: the side to move has only blocked, harmless pawns and a king with
  // no square to go to, while not in check.
  if (eval < 0) {
    const Bitboard own = PawnsOf<Us>(pos);
    const Bitboard theirPieces = pos->pieceBB[OccupancyIndex<Them>()];
    const Bitboard theirAttacks = Us == White ? st->blackAttacks : st->whiteAttacks;
    const Bitboard checkers = Us == White ? st->whiteCheckers : st->blackCheckers;
    if (!(PushSquares<Us>(own) & ~pos->occupied) && !(PawnAttackSet<Us>(own) & theirPieces) &&
        !st->epSquare && !(KingAttacks[KingOf<Us>(pos)] & ~theirAttacks) && !checkers)
      eval = 0;
  }
  st->eval = eval;
}

template void EvaluatePawnEndingColor<White>(Position*, int32_t, int32_t, PawnEntry*);
template void EvaluatePawnEndingColor<Black>(Position*, int32_t, int32_t, PawnEntry*);
