/*
 * Gives the engine's option variables their storage and starting values. Nothing here checks a
 * range or takes a lock: the variables are plain globals, so whoever writes one must keep it in
 * range and do so between searches.
 */
#include "board/settings.h"

// Defaults are set by the start-up sequence; these initial values match them.
int32_t Hash = 32;
int32_t PawnsHash = 32;
uint8_t PawnsHashOneEighth = 1;
uint8_t RuzivurMode = 1;
int32_t RuzivurCPUsSizings = 4;
int32_t MultiPV = 1;
uint8_t DoHashFull = 1;
uint8_t TryLargePages = 0;

uint8_t Ponder = 0;
uint8_t VerifyNullMove = 1;
uint8_t AllowInstantMoveFromHash = 1;
uint8_t AlwaysAnalyze = 0;
uint8_t TryPVinAnalysis = 1;
uint8_t FixedAgeAnalysis = 0;
uint8_t SendCurrmove = 0;
uint8_t ExtraExtendInCheck = 0;
uint8_t SendHash = 0;
uint8_t UCI_Chess960 = 0;

// Folder buffers without an initialiser are zeroed as static storage, so they start as empty
// strings. The 16-byte choice buffers hold at most 15 characters and the terminator.
char TripleRootFolder[FolderBufferSize];
char LoadTripleBases[ComboBufferSize] = "Off";
char TotalRootFolder[FolderBufferSize];
char LoadTotalBases[ComboBufferSize] = "Off";
char BulkLoadPlaces[FolderBufferSize];
char TripleBulkLoad[ComboBufferSize] = "Off";
int32_t TripleWeakProbeDepthHalfPly = -10;
int32_t TripleDefiniteProbeDepthHalfPly = 40;
int32_t TripleDefiniteProbeHeight = 5;
char LibraryFolder[LibraryBufferSize];
char LoadOnWeakProbe[ComboBufferSize] = "AllWays";
char SyzygyPath[FolderBufferSize];

int32_t BishopPairScale = 45;
int32_t PawnScale = 100;
int32_t KnightScale = 300;
// The four values mirror by square colour: each side's two bishops add up to 625, so neither
// colour starts ahead.
int32_t WhiteLightBishopScale = 315;
int32_t WhiteDarkBishopScale = 310;
int32_t BlackLightBishopScale = 310;
int32_t BlackDarkBishopScale = 315;
int32_t RookScale = 500;
int32_t QueenScale = 950;
int32_t MaterialWeighting = 1024;
int32_t KingSafetyWeighting = 1024;
int32_t StaticWeighting = 1024;
int32_t MobilityWeighting = 1024;
int32_t PawnsWeighting = 1024;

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
