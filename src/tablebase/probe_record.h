// The position as the tablebase library reads it: at most four men besides the
// kings, where a White pawn blocked by a Black pawn may stand for both.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "tablebase/yorvex_api.h"

enum class ProbeKind { Total, Triple };

using ProbeRecord = uint8_t[YorvexRecordBytes];

// White pawns that a Black pawn blocks, thinned along each rank: of two blocked
// neighbours only the left one stays a pair, of three the outer two, of four the
// first and third.
Bitboard BlockedPairs(const Position* pos);

// Men the tables count: every man on the board, a blocked White pawn and its
// blocker counting once.
int TablebaseMen(const Position* pos);

// Fills bytes 0..13 of the record and asks the library whether it covers them;
// failing that, turns blocked pairs into plain pawns one by one while there is
// room and asks again. False when the position has too many men or no base.
bool BuildProbeRecord(const Position* pos, uint8_t* record, ProbeKind kind);
