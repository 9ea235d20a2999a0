// The library's two sets of bases: which folder each reads, what the folder
// holds, and the probes that answer from them. Loading and unloading happen
// between searches; the probes run from every search thread at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yorvex {

// The tables the bases use from the folder or folder list (then they are in use),
// or a negative folder answer of the API (then none are): win/draw/loss tables for
// the triple bases; distance-to-mate tables and distance-to-zeroing ones that have
// their win/draw/loss table for the total bases.
int LoadTriple(const char* folder);
void UnloadTriple();
int RegisterTotal(const char* folder);
void DeregisterTotal();

int MaxTripleMen();
bool SetTotalCache(size_t bytes);

bool HasTriple(const uint8_t* record);
bool HasTotal(const uint8_t* record);
bool TripleScore(uint8_t* record, int32_t* result);
bool TotalScore(const uint8_t* record, uint8_t* result, bool soft);

// Listings for the API's text functions.
void TripleFileNames(char* text, int size);
void TotalFileNames(char* text, int size);
void TripleInfo(char* text, int size);
void TotalInfo(char* text, int size);

// Probe counters, since the last reset.
void ResetCounters();
void CountersText(char* text, int size);

}  // namespace yorvex
