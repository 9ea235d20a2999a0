// The piece-square table as make and set-up read it: one packed opening/endgame
// value per piece code and square, index piece * 64 + square. Until the slab
// provides its region it points at a table of its own, all zero until filled.
#pragma once

#include <cstdint>

extern int32_t* PST;

inline int32_t PstValue(int piece, int square) { return PST[piece * 64 + square]; }

// Points PST at the slab's region (null falls back to the table of its own).
void SetPstRegion(int32_t* region);
