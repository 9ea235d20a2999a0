#include "search/search_options.h"

// The start-up sequence sets the defaults; these initial values match them.
int32_t MultiPV = 1;
uint8_t Ponder = 0;
uint8_t VerifyNullMove = 1;
uint8_t AllowInstantMoveFromHash = 1;
uint8_t AlwaysAnalyze = 0;
uint8_t TryPVinAnalysis = 1;
uint8_t FixedAgeAnalysis = 0;
uint8_t SendCurrmove = 0;
uint8_t ExtraExtendInCheck = 0;
uint8_t LimitStrength = 0;
int32_t StrengthElo = 1350;
uint8_t ShowWDL = 0;
