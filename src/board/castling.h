// Castling rights masks and the Chess960 castling files.
#pragma once

#include <cstdint>

// Files (0..7) of the king's start square and of the two castling rooks, read from
// a FEN castling field in file-letter form (or from the outermost rooks); 255 = unset.
constexpr uint8_t UnsetFile = 255;
extern uint8_t Chess960KingFile;
extern uint8_t Chess960QueenRookFile;
extern uint8_t Chess960KingRookFile;

// Rights kept when a move starts or ends on the square (castling bits 1 K, 2 Q, 4 k, 8 q).
extern uint8_t CastleMask[64];

// Sets CastleMask for the current UCI_Chess960 mode and castling files.
void SetCastleMasks();
