/* The functions of the tablebase library YorvexBaseLib.so, as the engine finds
 * them by name at run time and as the library defines them. C linkage, so that
 * the names in the file are the names below. */
#ifndef TARNWICK_YORVEX_API_H
#define TARNWICK_YORVEX_API_H

#include <stdint.h>

#ifdef YORVEX_BUILDING_LIBRARY
#define YORVEX_EXPORT __attribute__((visibility("default")))
#else
#define YORVEX_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The probe record: the engine fills bytes 0..13, the triple score writes 14. */
enum {
  YorvexRecordBytes = 16,
  YorvexRecordMaxEntries = 4,
  YorvexPieceIds = 0,      /* 4 bytes: piece id of entries 0..3 */
  YorvexSquares = 4,       /* 4 bytes: square of entries 0..3 */
  YorvexWhiteKing = 8,
  YorvexBlackKing = 9,
  YorvexWhiteToMove = 10,  /* 1 White, 0 Black */
  YorvexHasPawns = 11,
  YorvexEpSquare = 12,     /* 0: none */
  YorvexEntryCount = 13,
  YorvexNodeCount = 14,    /* set by the triple score, added to the engine's nodes */
};

/* Piece ids: the engine's piece codes with one bishop id per colour, and the
 * blocked pair (a White pawn with a Black pawn straight in front of it). */
enum {
  YorvexWhiteBishop = 4,
  YorvexBlockedPair = 8,
  YorvexBlackBishop = 12,
};

/* Modes of the triple score. */
enum { YorvexWeakProbe = 0, YorvexDefiniteProbe = 1, YorvexLookupProbe = 2 };

enum { YorvexVersionBytes = 24 };

/* Answers of the load and register calls: tables found, or one of these. */
enum { YorvexNoSuchFolder = -1, YorvexUnusableFolder = -2 };

/* The type of each function. */
typedef void YorvexStartUpFunction(int32_t mode);
typedef void YorvexVoidFunction(void);
typedef void YorvexVersionFunction(char* text); /* YorvexVersionBytes */
typedef void YorvexSwitchFunction(int32_t on);
/* Loading a folder answers the number of table files found, or a folder answer. */
typedef int32_t YorvexFolderFunction(const char* folder);
typedef void YorvexPlaceFunction(const char* place);
typedef int32_t YorvexCountFunction(void);
typedef int32_t YorvexSizeFunction(int32_t megabytes);
typedef int32_t YorvexCoverageFunction(const uint8_t* record);
/* result: -1 loss, 0 draw, 1 win for the side to move; non-zero on success. */
typedef uint8_t YorvexTripleScoreFunction(uint8_t* record, int32_t* result, uint8_t mode);
/* result: 1 win, 2 draw, 3 + n mated in n moves (3: checkmated); non-zero on success. */
typedef uint8_t YorvexTotalScoreFunction(uint8_t* record, uint8_t* result, int32_t mode);
/* Writes at most size bytes, the zero included. */
typedef void YorvexTextFunction(char* text, int32_t size);

/* Every function: its name in the library and its type. */
#define YORVEX_FUNCTIONS(X)                                       \
  /* Life cycle. */                                               \
  X(YorvexBaseLibStartUp, YorvexStartUpFunction)                  \
  X(YorvexBaseLibExit, YorvexVoidFunction)                        \
  X(GetYorvexBaseLibraryVersion, YorvexVersionFunction)           \
  /* Background loading, switched around searches. */             \
  X(SetLoadOnWeakProbeBackGround, YorvexSwitchFunction)           \
  X(AllowBackGroundLoader, YorvexVoidFunction)                    \
  X(PauseBackGroundLoader, YorvexVoidFunction)                    \
  /* Triple bases; each load replaces what was loaded. */         \
  X(LoadTripleBases, YorvexFolderFunction)                        \
  X(LoadYorvexTripleBasesInDirectory, YorvexFolderFunction)       \
  X(UnLoadTripleBases, YorvexVoidFunction)                        \
  X(GetMaximumTriplePieces, YorvexCountFunction)                  \
  X(SetCacheTripleBase, YorvexSizeFunction)                       \
  /* Total bases. */                                              \
  X(RegisterTotalBases, YorvexFolderFunction)                     \
  X(RegisterYorvexTotalBasesInDirectory, YorvexFolderFunction)    \
  X(DeRegisterTotalBases, YorvexVoidFunction)                     \
  X(SetCacheTotalBase, YorvexSizeFunction)                        \
  /* Table files kept in memory ahead of their use. */            \
  X(YorvexLibBulkLoadDirectory, YorvexPlaceFunction)              \
  X(YorvexLibBulkDetachDirectory, YorvexPlaceFunction)            \
  X(YorvexLibBulkLoadFile, YorvexPlaceFunction)                   \
  X(YorvexLibBulkDetachFile, YorvexPlaceFunction)                 \
  /* Coverage and probes. */                                      \
  X(HAS_TotalBase, YorvexCoverageFunction)                        \
  X(HAS_TripleBase, YorvexCoverageFunction)                       \
  X(YorvexTripleLibScore, YorvexTripleScoreFunction)              \
  X(YorvexTotalLibScore, YorvexTotalScoreFunction)                \
  /* Counters and listings. */                                    \
  X(ResetTripleCounters, YorvexVoidFunction)                      \
  X(SendTripleCounters, YorvexTextFunction)                       \
  X(TotalBase_FileNames, YorvexTextFunction)                      \
  X(TripleBase_FileNames, YorvexTextFunction)                     \
  X(FilesInfo_TotalBase, YorvexTextFunction)                      \
  X(FilesInfo_TripleBase, YorvexTextFunction)

enum { YorvexFunctionCount = 29 };

/* The library defines them; the engine only looks them up (its option variables
 * share some of the names). */
#ifdef YORVEX_BUILDING_LIBRARY
#define YORVEX_DECLARE(name, type) YORVEX_EXPORT type name;
YORVEX_FUNCTIONS(YORVEX_DECLARE)
#undef YORVEX_DECLARE
#endif

#ifdef __cplusplus
}
#endif

#endif
