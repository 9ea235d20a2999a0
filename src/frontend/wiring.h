// The one place that installs every upward call of board/upcalls.h.
#pragma once

struct SlabRegions;

// Installs every call of board/upcalls.h; start-up runs it first. The slab's distribution
// and the new-game table clearing are start-up's own, handed in.
void InstallUpcalls(void (*distributeSlab)(const SlabRegions&), void (*clearTablesForNewGame)());
