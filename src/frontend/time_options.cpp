#include "frontend/time_options.h"

// The start-up sequence sets the defaults; these initial values match them.
uint8_t TimeImitateOpponent = 0;
uint8_t TimeMoreWhenLosing = 0;
uint8_t TimeMoreWhenWinning = 0;
int32_t TimeEasyFactor = 15;
int32_t TimeEasyFactorPonder = 33;
int32_t TimeBattleFactor = 100;
int32_t TimeOrdinaryFactor = 75;
int32_t TimeAbsolutePercent = 25;
int32_t TimeDesiredMillis = 40;
int32_t TimeBookExitMoves = 0;
int32_t MoveOverhead = 10;
