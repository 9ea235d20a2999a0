// The options the search reads: the number of principal variations, pondering,
// the null-move verification, instant moves from the table, analysis, the
// in-check extension and the currmove lines. Written only while no search runs.
#pragma once

#include <cstdint>

extern int32_t MultiPV;
extern uint8_t Ponder;
extern uint8_t VerifyNullMove;
extern uint8_t AllowInstantMoveFromHash;
extern uint8_t AlwaysAnalyze;
extern uint8_t TryPVinAnalysis;
extern uint8_t FixedAgeAnalysis;
extern uint8_t SendCurrmove;
extern uint8_t ExtraExtendInCheck;
