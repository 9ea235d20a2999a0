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

/* Life cycle. */
YORVEX_EXPORT void YorvexBaseLibStartUp(int32_t mode);
YORVEX_EXPORT void YorvexBaseLibExit(void);
YORVEX_EXPORT void GetYorvexBaseLibraryVersion(char* text); /* YorvexVersionBytes */

/* Background loading of tables (switched by the engine around searches). */
YORVEX_EXPORT void SetLoadOnWeakProbeBackGround(int32_t on);
YORVEX_EXPORT void AllowBackGroundLoader(void);
YORVEX_EXPORT void PauseBackGroundLoader(void);

/* Triple bases: win, draw or loss. Each load replaces the tables loaded before. */
YORVEX_EXPORT int32_t LoadTripleBases(const char* folder);
YORVEX_EXPORT int32_t LoadYorvexTripleBasesInDirectory(const char* folder);
YORVEX_EXPORT void UnLoadTripleBases(void);
YORVEX_EXPORT int32_t GetMaximumTriplePieces(void);
YORVEX_EXPORT int32_t SetCacheTripleBase(int32_t megabytes);

/* Total bases: the result with its distance. */
YORVEX_EXPORT int32_t RegisterTotalBases(const char* folder);
YORVEX_EXPORT int32_t RegisterYorvexTotalBasesInDirectory(const char* folder);
YORVEX_EXPORT void DeRegisterTotalBases(void);
YORVEX_EXPORT int32_t SetCacheTotalBase(int32_t megabytes);

/* Keeping table files in memory ahead of their use. */
YORVEX_EXPORT void YorvexLibBulkLoadDirectory(const char* folder);
YORVEX_EXPORT void YorvexLibBulkDetachDirectory(const char* folder);
YORVEX_EXPORT void YorvexLibBulkLoadFile(const char* file);
YORVEX_EXPORT void YorvexLibBulkDetachFile(const char* file);

/* Coverage and probes. A record is YorvexRecordBytes long. */
YORVEX_EXPORT int32_t HAS_TotalBase(const uint8_t* record);
YORVEX_EXPORT int32_t HAS_TripleBase(const uint8_t* record);
/* result: -1 loss, 0 draw, 1 win for the side to move. */
YORVEX_EXPORT uint8_t YorvexTripleLibScore(uint8_t* record, int32_t* result, uint8_t mode);
/* result: 1 win, 2 draw, 3 + n a loss in n moves (3: checkmated). */
YORVEX_EXPORT uint8_t YorvexTotalLibScore(uint8_t* record, uint8_t* result, int32_t mode);

/* Counters and listings, written into the caller's buffer of the given size. */
YORVEX_EXPORT void ResetTripleCounters(void);
YORVEX_EXPORT void SendTripleCounters(char* text, int32_t size);
YORVEX_EXPORT void TotalBase_FileNames(char* text, int32_t size);
YORVEX_EXPORT void TripleBase_FileNames(char* text, int32_t size);
YORVEX_EXPORT void FilesInfo_TotalBase(char* text, int32_t size);
YORVEX_EXPORT void FilesInfo_TripleBase(char* text, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
