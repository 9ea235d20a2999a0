// Positions to try a table with: legal placements of its material, each side to move.
#pragma once

#include <vector>

#include "tablebase/library/material_key.h"
#include "tablebase/library/record_board.h"

namespace yorvex {

// Up to count boards of the material, the same ones on every call.
std::vector<RecordBoard> TrialBoards(MaterialKey material, int count);

}  // namespace yorvex
