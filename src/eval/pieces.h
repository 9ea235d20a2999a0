// The terms the full evaluation adds for the pieces: attacks, mobility, threats,
// safety from pawns, outposts, files and ranks, pins and discovered-check
// candidates, king danger and the dynamic passed-pawn terms. While they run they
// fill the attack, checker and blocker fields of the current PlyState and the
// pinner squares, so the searches need no separate attack computation.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "eval/packed.h"

struct PawnEntry;

// What the piece loops collect, by colour.
struct PieceContext {
  Bitboard pawnAttacks[2];
  Bitboard kingZone[2];       // squares around each king
  Bitboard kingArea[2];       // the zone and the king's own square
  Bitboard minorSafe[2];      // squares that colour's bishops and knights may count
  Bitboard outposts[2];       // that colour's outpost squares no enemy pawn can ever attack
  Bitboard loosePawns[2];     // that colour's pawns no pawn of its own defends
  Bitboard minors[2];         // that colour's knights and bishops
  Bitboard heavies[2];        // that colour's rooks and queens
  int kingAttackCount[2];     // enemy pieces reaching the zone of that colour's king
  int kingAttackWeight[2];
  int hanging[2];             // that colour's pieces hit by enemy pawns or lighter enemy pieces
  PackedPair mobility[2];     // from that colour's own view, not yet weighted
  // The ply record's attack sets, gathered here and written once: stores to the record
  // would make every later board read of the piece loops a reload.
  Bitboard attacks[2];
  Bitboard checkers[2];  // that colour's pieces checking the enemy king
  Bitboard blockers[2];  // single pieces between that colour's sliders and the enemy king
};

// The sums one full evaluation adds to its accumulator: White's view, weighted.
struct PieceSums {
  PackedPair pieces;      // everything but the three below
  PackedPair mobility;    // weighted by MobilityWeighting
  PackedPair kingSafety;  // king danger of both kings, weighted by KingSafetyWeighting
  PackedPair passed;      // dynamic passed-pawn terms
};

// Starts the attack sets with the pawn attacks, the checkers with the pawn checks,
// clears the blockers, and starts the counters (blocked pawns, pawn attacks on the zones).
void StartPieceContext(Position* pos, PieceContext* ctx);

// One piece of colour Us on sq: its terms from Us's view, excluding mobility
// (collected in ctx). Also adds its attacks, checks and blockers to ctx and the ply record.
template <Color Us>
PackedPair QueenTerms(Position* pos, PieceContext* ctx, int sq);
template <Color Us>
PackedPair RookTerms(Position* pos, PieceContext* ctx, int sq);
template <Color Us>
PackedPair BishopTerms(Position* pos, PieceContext* ctx, int sq, const PawnEntry& pawns);
template <Color Us>
PackedPair KnightTerms(Position* pos, PieceContext* ctx, int sq);

// Danger to Us's king (a positive penalty, weighted); also stores its kingSafety byte.
template <Color Us>
int KingDanger(Position* pos, const PieceContext* ctx, const PawnEntry& pawns);

// Us's passed pawns of the pawn entry, from Us's view. Needs the complete attack sets.
template <Color Us>
PackedPair PassedPawnTerms(const Position* pos, const PawnEntry& pawns);

// Every term of this file, for both colours, in the order the accumulator takes them.
PieceSums EvaluatePieces(Position* pos, const PawnEntry& pawns);
