// The options the search reads: the number of principal variations, pondering,
// the null-move verification, instant moves from the table, analysis, the
// in-check extension, the currmove lines, the strength limit and the win/draw/loss
// figures of the reports. Written only while no search runs.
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
extern uint8_t LimitStrength;  // UCI_LimitStrength: play at StrengthElo
extern int32_t StrengthElo;    // UCI_Elo
extern uint8_t ShowWDL;        // UCI_ShowWDL: wdl figures after each reported score
