// The principal variation of a report: the moves the tables give from a root move on,
// ended where the game would end, and a mate's line completed to the mate.
#pragma once

#include <cstdint>

struct Position;

// The line from first on, as text. Ends at mate or stalemate, at the fifty-move rule, at
// a position repeated within the line or for the third time counting the game before the
// root; and at the mate a mate score announces, an illegal or missing move, 250 moves or
// a full key history. A mate score's line that the tables leave short is completed to
// the mate when a short search finds the last moves. Leaves the position as it was.
// Returns the number of moves written; matedAfter, if given, is that number when the
// line ends in checkmate, else 0.
int PrincipalVariationText(Position* pos, uint32_t first, char* text, int capacity, int score = 0,
                           int* matedAfter = nullptr);

// The score a report shows for a line: a table's mate distance can be off by a few
// plies, and a line that ends in the mate tells the distance, on the side the score says.
int ShownMateScore(int score, int matedAfter);
