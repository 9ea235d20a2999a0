// Zobrist keys and the deterministic generator that fills them.
#pragma once

#include <cstdint>

extern uint64_t PieceKey[16][64];
extern uint64_t CastleKey[16];  // CastleKey[a] ^ CastleKey[b] == CastleKey[a ^ b]
extern uint64_t EpKey[8];       // by file of the en passant square

constexpr uint64_t SideToMoveKey = 0x1220AB8C00000004ull;  // in key when White is to move
constexpr uint64_t PawnKeyConstant = 0x74D3C012A8BF965Eull;  // in every pawnKey

// The generator's state; set to 1 before the keys are drawn so every run has the same keys.
extern uint64_t RandomState;
uint64_t Random64();

void InitHashKeys();
