/*
 * Holds the storage for the upward calls, each null until installed, and the Off forms, whose
 * signatures match their hooks so they can be installed directly.
 */
#include "board/upcalls.h"

void (*SlabInitialiser)(const SlabRegions&) = nullptr;
void (*NewGameTableClear)() = nullptr;
void (*NewPositionReset)() = nullptr;
void (*PeriodicCheckHook)(Position*, int) = nullptr;
bool (*TripleProbeHook)(Position*, int32_t*, bool, bool) = nullptr;
bool (*TablebaseRootHook)(Position*) = nullptr;
void (*TablebaseSearchStartHook)() = nullptr;
void (*TablebaseLoaderSwitchHook)(bool) = nullptr;
// Four separate hooks: Installed on one says nothing about the others.
SearchReporter Reports = {nullptr, nullptr, nullptr, nullptr};
void (*ReadCommandHook)(Position*) = nullptr;
Position* (*ThreadSearchStartHook)(Position*) = nullptr;
void (*ThreadSearchEndHook)() = nullptr;
SplitFunction SplitHook = nullptr;
RootSplitFunction RootSplitHook = nullptr;

void SlabCarveOnly(const SlabRegions&) {}
void NoPeriodicCheck(Position*, int) {}
// Leaves *result unwritten; it means something only after true.
bool NoTripleProbe(Position*, int32_t*, bool, bool) { return false; }
// Picker and *value stay untouched, so the node can search its remaining moves itself.
bool NoSplit(Position*, MovePicker*, int, int, int, int, int, int, int*, uint32_t, int) { return false; }
bool NoRootSplit(Position*, bool, int, int, int, int, int, int, int*) { return false; }
