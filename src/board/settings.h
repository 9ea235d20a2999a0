// The variables behind the engine's options. They live at the bottom of the
// dependency order so that every layer can read them; the option table of the
// front end points at them. Written only while no search runs.
#pragma once

#include <cstdint>

// General
extern int32_t Hash;  // MB
extern int32_t PawnsHash;
extern uint8_t PawnsHashOneEighth;
extern uint8_t RuzivurMode;
extern int32_t RuzivurCPUsSizings;
extern int32_t MultiPV;
extern uint8_t DoHashFull;
extern uint8_t TryLargePages;

// Other
extern uint8_t Ponder;
extern uint8_t VerifyNullMove;
extern uint8_t AllowInstantMoveFromHash;
extern uint8_t AlwaysAnalyze;
extern uint8_t TryPVinAnalysis;
extern uint8_t FixedAgeAnalysis;
extern uint8_t SendCurrmove;
extern uint8_t ExtraExtendInCheck;
extern uint8_t SendHash;
extern uint8_t UCI_Chess960;

// Tablebases
constexpr int ComboBufferSize = 16;
constexpr int FolderBufferSize = 1024;
constexpr int LibraryBufferSize = 2048;
extern char TripleRootFolder[FolderBufferSize];
extern char LoadTripleBases[ComboBufferSize];
extern char TotalRootFolder[FolderBufferSize];
extern char LoadTotalBases[ComboBufferSize];
extern char BulkLoadPlaces[FolderBufferSize];
extern char TripleBulkLoad[ComboBufferSize];
extern int32_t TripleWeakProbeDepthHalfPly;
extern int32_t TripleDefiniteProbeDepthHalfPly;
extern int32_t TripleDefiniteProbeHeight;
extern char LibraryFolder[LibraryBufferSize];
extern char LoadOnWeakProbe[ComboBufferSize];
// One folder or a ':' list, for both kinds of bases at once.
extern char SyzygyPath[FolderBufferSize];

// Evaluation: material scales (centipawns) and weights (1024ths). The four bishop
// scales carry a suffix so they do not collide with the piece codes of the same name.
extern int32_t BishopPairScale;
extern int32_t PawnScale;
extern int32_t KnightScale;
extern int32_t WhiteLightBishopScale;
extern int32_t WhiteDarkBishopScale;
extern int32_t BlackLightBishopScale;
extern int32_t BlackDarkBishopScale;
extern int32_t RookScale;
extern int32_t QueenScale;
extern int32_t MaterialWeighting;
extern int32_t KingSafetyWeighting;
extern int32_t StaticWeighting;
extern int32_t MobilityWeighting;
extern int32_t PawnsWeighting;

// Timing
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
