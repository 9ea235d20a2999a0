/*
 * Plays and takes back moves by touching just the squares involved. A make copies the head of the
 * current PlyState into the next record, edits the keys, material and pst there, changes the board
 * and bitboards in place, and logs the finished key in keyHistory. An unmake rebuilds the board
 * from the move word and the record's captured piece, then steps back one record, which brings the
 * old keys and sums back without computing them. Makes and unmakes must therefore pair in last-in,
 * first-out order, with the same move word and the same UCI_Chess960 setting.
 */
#include "board/make.h"

#include <cassert>
#include <cstring>

#include "board/board_options.h"
#include "board/castling.h"
#include "board/keys.h"
#include "board/material_word.h"
#include "board/pst_table.h"
#include "board/side.h"
#include "board/state_check.h"
#include "board/upcalls.h"
#include "tables/memory.h"
#include "tables/tt.h"

uint64_t PollCounter = 0;

namespace {

// The part of a ply record that make carries forward: key through captured.
constexpr size_t CarriedBytes = offsetof(PlyState, whiteAttacks);
static_assert(CarriedBytes == 32);

// Indexed by move kind, 4 to 7. The bishop entry is the light-squared one; the make swaps it when
// the target square is dark.
template <Color Us>
constexpr uint8_t PromotionPiece[8] = {
    0, 0, 0, 0, Own<Us>(WhiteKnight), Own<Us>(WhiteLightBishop), Own<Us>(WhiteRook), Own<Us>(WhiteQueen)};

// Squares beside a pawn that has just made a double step, by its file: an enemy
// pawn there could take en passant.
template <Color Us>
constexpr Bitboard EpAdjacent(int file) {
  // Ranks count from 0: White's double step ends on index 3, Black's on index 4.
  constexpr int rank = Us == White ? 3 : 4;
  Bitboard b = 0;
  // The file tests stop the edge pawns from wrapping round the board: file 0 yields only the
  // square on file 1.
  if (file > 0) b |= Bit(MakeSquare(file - 1, rank));
  if (file < 7) b |= Bit(MakeSquare(file + 1, rank));
  return b;
}

// Must run once the key is final. It increments first, so keyCount stays the index of the newest
// entry and an unmake drops that entry by decrementing alone.
inline void PushKey(Position* pos) {
  ++pos->keyCount;
  assert(pos->keyCount < KeyHistorySize);
  pos->keyHistory[pos->keyCount] = pos->state->key;
}

// XOR with both bits moves the rook in one step, because just one of the two is set. That needs a
// rook on rookFrom and an empty rookTo, which Chess960 castling cannot promise.
template <Color Us>
inline void CastleRookShift(Position* pos, PlyState* st, int rookFrom, int rookTo) {
  using S = Side<Us>;
  const Bitboard both = Bit(rookFrom) | Bit(rookTo);
  pos->pieceBB[S::OwnOcc] ^= both;
  pos->pieceBB[S::Rook] ^= both;
  pos->occupied ^= both;
  st->pst += PstValue(S::Rook, rookTo) - PstValue(S::Rook, rookFrom);
  st->key ^= PieceKey[S::Rook][rookTo] ^ PieceKey[S::Rook][rookFrom];
  pos->board[rookTo] = S::Rook;
  pos->board[rookFrom] = NoPiece;
}

template <Color Us>
__attribute__((always_inline)) inline void MakeMoveBody(Position* pos, Move m) {
  using S = Side<Us>;
  const int to = MoveTo(m), from = MoveFrom(m), kind = MoveKindOf(m);
  // Tested before anything else: in Chess960 the target square holds the mover's own rook, which
  // the code below would treat as a captured enemy piece.
  if (kind == KindCastle && UCI_Chess960) {
    MakeCastle960<Us>(pos, m);
    return;
  }
  PlyState* st = pos->state + 1;
  // The fields from whiteAttacks on are not copied and, apart from move, hold stale values until
  // they are computed for this ply.
  std::memcpy(st, pos->state, CarriedBytes);
  pos->state = st;
  const uint8_t piece = pos->board[from];
  const Bitboard fromBB = Bit(from), toBB = Bit(to);
  st->fifty += st->fifty < 255;  // saturates: a long game without captures must not wrap to 0
  st->move = uint16_t(m);

  // The target is masked as well as the origin, so capturing a rook on its home square can drop
  // the opponent's right too.
  const uint8_t rights = st->castling & CastleMask[from] & CastleMask[to];
  if (rights != st->castling) {
    // Old ^ new leaves the lost bits, and one lookup removes them all: going from 15 to 12 XORs
    // CastleKey[3].
    st->key ^= CastleKey[st->castling ^ rights];
    st->pawnKey ^= CastleKey[st->castling ^ rights];
    st->castling = rights;
  }
  // An en passant right lasts one ply. Its file key goes out here, before a double step below may
  // put in a new one.
  if (st->epSquare) {
    st->key ^= EpKey[st->epSquare & 7];
    st->epSquare = 0;
  }

  pos->board[from] = NoPiece;
  pos->pieceBB[S::OwnOcc] &= ~fromBB;
  pos->pieceBB[piece] &= ~fromBB;
  pos->occupied &= ~fromBB;
  st->pst += PstValue(piece, to) - PstValue(piece, from);

  // Read before the mover is written to this square. In an en passant capture the square is empty,
  // so captured does not record the pawn and the unmake relies on the kind.
  const uint8_t captured = pos->board[to];
  st->captured = captured;
  const uint64_t moveKey = PieceKey[piece][from] ^ PieceKey[piece][to];
  st->key ^= moveKey;
  if (piece == S::Pawn) st->pawnKey ^= moveKey;
  pos->whiteToMove = Us == White ? 0 : 1;
  ++pos->height;
  st->key ^= SideToMoveKey;
  // pawnKey covers the kings and castling rights besides the pawns, so king moves change it as
  // well.
  if (piece == S::King) {
    st->pawnKey ^= moveKey;
    if constexpr (Us == White)
      pos->whiteKingSq = uint8_t(to);
    else
      pos->blackKingSq = uint8_t(to);
  }

  // occupied needs no change on the target here: the captured piece's bit now stands for the
  // mover.
  if (captured) {
    pos->pieceBB[S::EnemyOcc] &= ~toBB;
    pos->pieceBB[captured] &= ~toBB;
    st->material -= MaterialIncrement[captured];
    st->pst -= PstValue(captured, to);
    st->key ^= PieceKey[captured][to];
    if (captured == S::EnemyPawn) st->pawnKey ^= PieceKey[captured][to];
    st->fifty = 0;
  } else {
    pos->occupied |= toBB;
    if (kind == KindCastle) {
      st->fifty = 0;
      // The rook follows from the king's target: king to file 6 takes it from 7 to 5, king to file
      // 2 from 0 to 3.
      if (to == S::HomeRankBase + 6)
        CastleRookShift<Us>(pos, st, S::HomeRankBase + 7, S::HomeRankBase + 5);
      else if (to == S::HomeRankBase + 2)
        CastleRookShift<Us>(pos, st, S::HomeRankBase + 0, S::HomeRankBase + 3);
    }
  }

  pos->board[to] = piece;
  pos->pieceBB[S::OwnOcc] |= toBB;
  pos->pieceBB[piece] |= toBB;

  if (piece == S::Pawn) {
    st->fifty = 0;
    if (kind == KindEnPassant) {
      // Flipping bit 3 gives the square of the pawn being taken, for both colours: target 43 (d6)
      // gives 35 (d5), target 19 (d3) gives 27 (d4).
      const int c = to ^ 8;
      const Bitboard cBB = Bit(c);
      pos->pieceBB[S::EnemyOcc] &= ~cBB;
      pos->pieceBB[S::EnemyPawn] &= ~cBB;
      pos->occupied &= ~cBB;
      st->material -= MaterialIncrement[S::EnemyPawn];
      st->pst -= PstValue(S::EnemyPawn, c);
      st->key ^= PieceKey[S::EnemyPawn][c];
      st->pawnKey ^= PieceKey[S::EnemyPawn][c];
      pos->board[c] = NoPiece;
    } else if (kind >= KindPromoKnight) {
      uint8_t q = PromotionPiece<Us>[kind];
      // The kind says only bishop, while light and dark bishops have separate piece codes and
      // bitboards.
      if (q == S::LightBishop && IsDarkSquare(to)) q = S::DarkBishop;
      pos->board[to] = q;
      // Tested before the new piece is added, so the flag means that one of its kind was already
      // there. It is copied forward with the material word and disappears when this ply is unmade.
      if (pos->pieceBB[q]) st->material |= IrregularMaterial;
      // The common code above has put a pawn on the target; exchange it for the new piece and
      // cancel the pawn's share in the sums and keys.
      pos->pieceBB[S::Pawn] &= ~toBB;
      pos->pieceBB[q] |= toBB;
      st->material += MaterialIncrement[q] - MaterialIncrement[S::Pawn];
      st->pst += PstValue(q, to) - PstValue(S::Pawn, to);
      st->key ^= PieceKey[q][to] ^ PieceKey[S::Pawn][to];
      st->pawnKey ^= PieceKey[S::Pawn][to];
    } else if ((to ^ from) == 16 && (pos->pieceBB[S::EnemyPawn] & EpAdjacent<Us>(to & 7))) {
      st->epSquare = uint8_t((from + to) / 2);
      st->key ^= EpKey[st->epSquare & 7];
    }
  }
  PushKey(pos);
}

template <Color Us>
__attribute__((always_inline)) inline void UnmakeMoveBody(Position* pos, Move m) {
  using S = Side<Us>;
  const int to = MoveTo(m), from = MoveFrom(m), kind = MoveKindOf(m);
  if (kind == KindCastle && UCI_Chess960) {
    UnmakeCastle960<Us>(pos, m);
    return;
  }
  const PlyState* st = pos->state;
  const Bitboard fromBB = Bit(from), toBB = Bit(to);
  pos->whiteToMove = Us == White ? 1 : 0;
  --pos->height;
  uint8_t piece = pos->board[to];
  // A promoted piece leaves its own bitboard here, and a pawn goes back to the origin.
  if (kind >= KindPromoKnight) {
    pos->pieceBB[piece] &= ~toBB;
    piece = S::Pawn;
  }
  const uint8_t captured = st->captured;
  pos->board[from] = piece;
  // For a move without a capture this stores the empty code, which clears the square.
  pos->board[to] = captured;
  if (piece == S::King) {
    if constexpr (Us == White)
      pos->whiteKingSq = uint8_t(from);
    else
      pos->blackKingSq = uint8_t(from);
  }
  pos->pieceBB[S::OwnOcc] = (pos->pieceBB[S::OwnOcc] | fromBB) & ~toBB;
  pos->pieceBB[piece] = (pos->pieceBB[piece] | fromBB) & ~toBB;
  pos->occupied |= fromBB;

  if (captured) {
    pos->pieceBB[S::EnemyOcc] |= toBB;
    pos->pieceBB[captured] |= toBB;
  } else {
    pos->occupied &= ~toBB;
    if (kind == KindCastle) {
      // The same two-bit mask as in CastleRookShift, so a second XOR undoes the first.
      const Bitboard rooks = to == S::HomeRankBase + 6   ? Bit(S::HomeRankBase + 5) | Bit(S::HomeRankBase + 7)
                             : to == S::HomeRankBase + 2 ? Bit(S::HomeRankBase + 3) | Bit(S::HomeRankBase + 0)
                                                         : 0;
      if (rooks) {
        pos->pieceBB[S::OwnOcc] ^= rooks;
        pos->pieceBB[S::Rook] ^= rooks;
        pos->occupied ^= rooks;
        const bool kingSide = to == S::HomeRankBase + 6;
        pos->board[S::HomeRankBase + (kingSide ? 5 : 3)] = NoPiece;
        pos->board[S::HomeRankBase + (kingSide ? 7 : 0)] = S::Rook;
      }
    } else if (kind == KindEnPassant) {
      // captured is empty for this kind, so the pawn is put back from the move alone, on the
      // square the make derived.
      const int c = to ^ 8;
      pos->board[c] = S::EnemyPawn;
      pos->pieceBB[S::EnemyOcc] |= Bit(c);
      pos->pieceBB[S::EnemyPawn] |= Bit(c);
      pos->occupied |= Bit(c);
    }
  }
  // Stepping back restores keys, material, pst, castling, epSquare and fifty together, as the make
  // left the older record untouched.
  --pos->state;
  --pos->keyCount;
}

// The current record lies in the position's own stack: a make too deep or an unmake
// too many would write past it.
inline bool StateInStack(const Position* pos) {
  return pos->state >= pos->stateBase && pos->state < pos->stateBase + StateStackSize;
}

// The move is the side's own: a piece of Us stands on its origin square.
template <Color Us>
inline bool MoverIsOwn(const Position* pos, Move m) {
  const uint8_t piece = pos->board[MoveFrom(m)];
  return Us == White ? IsWhitePiece(piece) : IsBlackPiece(piece);
}

}  // namespace

template <Color Us>
void MakeCastle960(Position* pos, Move m) {
  using S = Side<Us>;
  const int rookFrom = MoveTo(m), kingFrom = MoveFrom(m);
  // The rook's side of the king decides the final squares, whatever the start: king on file 5 and
  // rook on 7 end on 6 and 5, the rook landing where the king stood.
  const bool kingSide = kingFrom < rookFrom;
  const int kingTo = S::HomeRankBase + (kingSide ? 6 : 2);
  const int rookTo = S::HomeRankBase + (kingSide ? 5 : 3);

  PlyState* st = pos->state + 1;
  std::memcpy(st, pos->state, CarriedBytes);
  pos->state = st;
  st->fifty = 0;
  // The copy brought along the previous ply's captured piece, and the rook on the target square is
  // not a capture.
  st->captured = NoPiece;
  st->move = uint16_t(m);

  // Keeps just the opponent's two bits: White castling with rights 15 leaves 12.
  const uint8_t rights = st->castling & (Us == White ? 12 : 3);
  st->key ^= CastleKey[st->castling ^ rights] ^ SideToMoveKey;
  st->pawnKey ^= CastleKey[st->castling ^ rights];
  st->castling = rights;
  if (st->epSquare) {
    st->key ^= EpKey[st->epSquare & 7];
    st->epSquare = 0;
  }

  // Lift both before placing either: the king or rook may land on the other's square.
  const Bitboard lifted = Bit(kingFrom) | Bit(rookFrom);
  pos->board[rookFrom] = NoPiece;
  pos->board[kingFrom] = NoPiece;
  pos->pieceBB[S::King] &= ~Bit(kingFrom);
  pos->pieceBB[S::Rook] &= ~Bit(rookFrom);
  pos->pieceBB[S::OwnOcc] &= ~lifted;
  pos->whiteToMove = Us == White ? 0 : 1;
  ++pos->height;
  st->key ^= PieceKey[S::King][kingFrom] ^ PieceKey[S::Rook][rookFrom];
  st->pawnKey ^= PieceKey[S::King][kingFrom];
  st->pst -= PstValue(S::Rook, rookFrom) + PstValue(S::King, kingFrom);

  pos->board[rookTo] = S::Rook;
  pos->board[kingTo] = S::King;
  pos->pieceBB[S::King] |= Bit(kingTo);
  pos->pieceBB[S::Rook] |= Bit(rookTo);
  pos->pieceBB[S::OwnOcc] |= Bit(kingTo) | Bit(rookTo);
  // A king or rook that ends where it began has the same key XORed out and in again, so it
  // cancels.
  st->key ^= PieceKey[S::King][kingTo] ^ PieceKey[S::Rook][rookTo];
  st->pawnKey ^= PieceKey[S::King][kingTo];
  if constexpr (Us == White)
    pos->whiteKingSq = uint8_t(kingTo);
  else
    pos->blackKingSq = uint8_t(kingTo);
  st->pst += PstValue(S::King, kingTo) + PstValue(S::Rook, rookTo);

  // Rebuilt from both occupancies instead of patched, since start and final squares may overlap.
  pos->occupied = pos->pieceBB[0] | pos->pieceBB[8];
  PushKey(pos);
}

template <Color Us>
void UnmakeCastle960(Position* pos, Move m) {
  using S = Side<Us>;
  const int rookFrom = MoveTo(m), kingFrom = MoveFrom(m);
  const bool kingSide = kingFrom < rookFrom;
  const int kingTo = S::HomeRankBase + (kingSide ? 6 : 2);
  const int rookTo = S::HomeRankBase + (kingSide ? 5 : 3);

  pos->whiteToMove = Us == White ? 1 : 0;
  --pos->height;
  if constexpr (Us == White)
    pos->whiteKingSq = uint8_t(kingFrom);
  else
    pos->blackKingSq = uint8_t(kingFrom);
  // Clear both final squares before restoring the start squares, for the same overlap as in the
  // make.
  const Bitboard placed = Bit(kingTo) | Bit(rookTo);
  pos->board[kingTo] = NoPiece;
  pos->board[rookTo] = NoPiece;
  pos->pieceBB[S::King] &= ~Bit(kingTo);
  pos->pieceBB[S::Rook] &= ~Bit(rookTo);
  pos->pieceBB[S::OwnOcc] &= ~placed;
  pos->board[kingFrom] = S::King;
  pos->board[rookFrom] = S::Rook;
  pos->pieceBB[S::King] |= Bit(kingFrom);
  pos->pieceBB[S::Rook] |= Bit(rookFrom);
  pos->pieceBB[S::OwnOcc] |= Bit(kingFrom) | Bit(rookFrom);
  pos->occupied = pos->pieceBB[0] | pos->pieceBB[8];
  --pos->state;
  --pos->keyCount;
}

template <Color Us>
void MakeColor(Position* pos, Move m) {
  assert(MoverIsOwn<Us>(pos, m) && bool(pos->whiteToMove) == (Us == White));
  // Counted ahead of the hook, so a make that the hook abandons is still in nodes.
  CountUp(pos->nodes);
  if constexpr (Us == White) {
    if (!RuzivurMode && (++PollCounter & 4095) == 0 && Installed(PeriodicCheckHook)) PeriodicCheckHook(pos, 0);
  }
  MakeMoveBody<Us>(pos, m);
  assert(StateInStack(pos) && StateAgreesWithBoard(pos));
  // The child's table probe comes after its evaluation: start the loads now.
  PrefetchTT(pos->state->key);
  PrefetchEvalTables(pos->threadIndex, pos->state->key, pos->state->pawnKey);
}

// Leaves nodes alone: it counts moves made, not the current depth.
template <Color Us>
void UnmakeColor(Position* pos, Move m) {
  UnmakeMoveBody<Us>(pos, m);
  assert(StateInStack(pos) && MoverIsOwn<Us>(pos, m) && StateAgreesWithBoard(pos));
}

void Make(Position* pos, Move m) {
  assert(pos->whiteToMove ? MoverIsOwn<White>(pos, m) : MoverIsOwn<Black>(pos, m));
  if (pos->whiteToMove)
    MakeMoveBody<White>(pos, m);
  else
    MakeMoveBody<Black>(pos, m);
  assert(StateInStack(pos) && StateAgreesWithBoard(pos));
}

void Unmake(Position* pos, Move m) {
  // The side that made the move is the one not to move now.
  if (pos->whiteToMove)
    UnmakeMoveBody<Black>(pos, m);
  else
    UnmakeMoveBody<White>(pos, m);
  assert(StateInStack(pos) && StateAgreesWithBoard(pos));
}

// The template bodies are visible only here, so callers elsewhere link against these
// instantiations.
template void MakeColor<White>(Position*, Move);
template void MakeColor<Black>(Position*, Move);
template void UnmakeColor<White>(Position*, Move);
template void UnmakeColor<Black>(Position*, Move);
template void MakeCastle960<White>(Position*, Move);
template void MakeCastle960<Black>(Position*, Move);
template void UnmakeCastle960<White>(Position*, Move);
template void UnmakeCastle960<Black>(Position*, Move);
