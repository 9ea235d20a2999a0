// The options of the time allocation (factors in percent, times in milliseconds).
// Written only while no search runs.
#pragma once

#include <cstdint>

extern uint8_t TimeImitateOpponent;
extern uint8_t TimeMoreWhenLosing;
extern uint8_t TimeMoreWhenWinning;
extern int32_t TimeEasyFactor;
extern int32_t TimeEasyFactorPonder;
extern int32_t TimeBattleFactor;
extern int32_t TimeOrdinaryFactor;
extern int32_t TimeAbsolutePercent;
extern int32_t TimeDesiredMillis;
extern int32_t TimeBookExitMoves;
// Milliseconds kept in reserve on every move for the lag between the engine and the clock
// (with moves to go, for each move to the control).
extern int32_t MoveOverhead;
