// A recomputation of what make and unmake keep incrementally, for the assertions of
// the builds without NDEBUG: a wrong update shows at the move that made it, not
// hours later as a strange search.
#pragma once

struct Position;

// The board, the piece bitboards, the occupancy and the king squares agree, and the
// current record's key, pawn key, material word (the irregular-material bit aside)
// and piece-square sum are what a fresh count from the board gives.
bool StateAgreesWithBoard(const Position* pos);
