// The move word: what a move is in bits 0-14 (to, from, kind) and where the
// generators write its ordering score in bits 15-31. Comparing two whole words as
// unsigned numbers compares their scores first.
#pragma once

#include <cstdint>

using Move = uint32_t;

enum MoveKind : int {
  KindNormal = 0, KindCastle = 1, KindEnPassant = 3,  // kind 2 is never produced
  KindPromoKnight = 4, KindPromoBishop = 5, KindPromoRook = 6, KindPromoQueen = 7,
};
constexpr Move NoMove = 0;

// The identity fields.
constexpr Move MoveSquareMask = 63;
constexpr int MoveFromShift = 6;
constexpr int MoveKindShift = 12;
constexpr Move MoveKindMask = 7;
constexpr Move MoveIdentityMask = 0x7FFF;  // two words are the same move when these bits agree
// The 16 low bits that the state records keep (the move field, the killers): the
// identity and bit 15, the generator's mark.
constexpr Move StoredMoveMask = 0xFFFF;
// Kind bits: bit 14 is set for the promotions (kinds 4-7); bits 13-14 meet the pawn
// moves that are never quiet, en passant and the promotions (kinds 3-7).
constexpr Move PromotionKindBit = Move(KindPromoKnight) << MoveKindShift;
constexpr Move PawnSpecialKindBits = Move(KindPromoRook) << MoveKindShift;

// The score field, as the generators fill it.
constexpr int MoveScoreShift = 15;
// Quiet and positional-gain moves: the history value or the gain in bits 16-31.
constexpr int HistoryScoreShift = 16;
// Bit 15 in a quiet list: the move gives direct check (discovered checks are not marked).
constexpr Move DirectCheckBit = Move(1) << MoveScoreShift;
// Bit 15 in an evasion list: a non-king move to an empty square, a block.
constexpr Move InterpositionBit = DirectCheckBit;
// Captures: the top byte orders most valuable victim, least valuable attacker; bits
// 20-21 hold the capture class: 2 wins material, 1 even, 0 loses, 3 the king takes.
constexpr int CaptureOrderShift = 24;
constexpr int CaptureClassShift = 20;
constexpr Move CaptureClassMask = Move(3) << CaptureClassShift;
// Every capture scores above this and every non-capture of an evasion list below it.
constexpr Move CaptureScoreFloor = 0x80000000u;
// Quiet words that early pruning leaves alone: the pawn specials and direct checks.
constexpr Move UnprunableBits = PawnSpecialKindBits | DirectCheckBit;

static_assert((MoveSquareMask | MoveSquareMask << MoveFromShift | MoveKindMask << MoveKindShift) == MoveIdentityMask);
static_assert((MoveIdentityMask | DirectCheckBit) == StoredMoveMask);
static_assert(!(CaptureClassMask & (MoveIdentityMask | DirectCheckBit)));

constexpr int MoveTo(Move m) { return m & MoveSquareMask; }
constexpr int MoveFrom(Move m) { return (m >> MoveFromShift) & MoveSquareMask; }
constexpr int MoveKindOf(Move m) { return (m >> MoveKindShift) & MoveKindMask; }
constexpr bool IsPromotion(Move m) { return m & PromotionKindBit; }
constexpr int CaptureClassOf(Move m) { return (m & CaptureClassMask) >> CaptureClassShift; }
constexpr Move MakeMove(int from, int to, int kind = KindNormal) {
  return Move(to | (from << MoveFromShift) | (kind << MoveKindShift));
}
constexpr Move MoveIdentity(Move m) { return m & MoveIdentityMask; }
constexpr bool SameMove(Move a, Move b) { return ((a ^ b) & MoveIdentityMask) == 0; }
