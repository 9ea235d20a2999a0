// Setting up a position: FEN records, the start position, the derivation of
// every incremental field from the board array, and the validation that
// decides whether a search may start.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/upcalls.h"

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Set by the last derivation only when every check passed; go searches nothing without it.
extern uint8_t PositionValid;
// Set by StartPosition, cleared by the search driver when a search starts; while set,
// every position command also clears the gain table.
extern uint8_t NewGameFlag;

// A new game also clears the tables above the board and resets what the search carries
// over, through NewGameTableClear and NewPositionReset (board/upcalls.h).

// Parses a FEN record into pos and derives it. Returns the text just after the last field
// read. Syntax errors are fatal; rule violations leave PositionValid clear.
const char* ParseFen(Position* pos, const char* text);

// Rebuilds bitboards, keys, material and the piece-square sum of the current record from
// board, castling, epSquare and whiteToMove, then validates.
void DerivePosition(Position* pos);

// After a change of UCI_Chess960: the castling files of the position in force, derived
// again (each right keeps its rook while it stands on its file, else takes the outermost
// rook on its side), and its rights, less those the new mode cannot castle with; the
// keys follow the rights, and the rights masks the mode.
void RederiveCastling(Position* pos);

// The initial array. With newGame, also clears the tables.
void StartPosition(Position* pos, bool newGame);

// Prints "info string errore posizionale: <message>".
void ReportPositionError(const char* message);

// Fatal input: a marker line, the message, exit status 1.
[[noreturn]] void FatalFen(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FatalInput(const char* format, ...) __attribute__((format(printf, 1, 2)));
