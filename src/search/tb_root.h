// The tablebase services the driver calls when a search starts.
#pragma once

struct Position;

// Settles the root from the distance tablebases when it can: sets RootBestMove, prints its
// info line and returns true; false lets the search run.
bool TBRootCheck(Position* pos);

// Refreshes the largest piece count the triple bases cover (MaxTriplePieces).
void TablebaseSearchStart();
// Once the search goes ahead: pauses the background loader for a ponder search when it
// must not run then, otherwise lets it run.
void TablebaseLoaderSwitch(bool pondering);
