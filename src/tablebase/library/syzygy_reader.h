// Syzygy tables through Debian's reading library. That library keeps one global
// list of folders, so the triple and the total bases share it.
#pragma once

#include <string>

#include "tablebase/library/record_board.h"

namespace yorvex {

// Points the reader at these folders (either may be empty). Only between searches.
// False when the reader faulted setting them up: then it holds no tables.
bool SetSyzygyFolders(const std::string& tripleFolder, const std::string& totalFolder);
// Sets the reader up afresh on the folder, even when it reads that folder already;
// false as above.
bool RestartSyzygyReader(const std::string& folder);
// The next SetSyzygyFolders sets the reader up afresh: a file it found has gone.
void ForgetSyzygyFolders();

// -1, 0 or 1 for the side to move; a win or loss that the fifty-move rule turns
// into a draw counts as a draw. False when the reader cannot tell, or faulted (the
// table is then left out).
bool SyzygyWinDrawLoss(const RecordBoard& board, int* result);

// The total-base result code: 1 win, 2 draw, 3 + n a loss in n moves, n counting
// the loser's moves up to the next capture or pawn move. Serialised: the
// reader's distance probe is not safe from two threads at once.
bool SyzygyTotalCode(const RecordBoard& board, int* code);

}  // namespace yorvex
