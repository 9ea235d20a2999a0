// The piece-square tables: a packed opening/endgame bonus for every piece code on
// every square, computed from short per-rank, per-file and per-diagonal vectors.
#pragma once

#include <cstdint>

constexpr int PstEntries = 16 * 64;

// The packed word of one piece code (0..15) on one square; rows 0 and 8 are zero
// and Black's rows are White's, negated and mirrored, so sums stay White's view.
int32_t PstWord(int piece, int square);

// Fills a table of PstEntries words, index piece * 64 + square.
void FillPST(int32_t* table);
// Fills the table that make and position set-up read (board's PST).
void BuildPST();
