// Win, draw and loss figures for a reported score: a logistic model of the outcome of
// the engine's own games, fitted by tools/wdl_fit on fast self-play (tools/wdl_selfplay).
// The win share of score x is 1 / (1 + exp((a - x) / b)) and the loss share the same at
// -x, with a and b cubics in the material on the board, so that a score means less when
// many pieces remain to be played.
#pragma once

#include "board/position.h"

struct Wdl {
  int win;   // per mille, for the side to move
  int draw;
  int loss;
};

constexpr Wdl CertainWin{1000, 0, 0}, CertainDraw{0, 1000, 0}, CertainLoss{0, 0, 1000};

// The text a report adds after its score: " wdl W D L" while UCI_ShowWDL is on, else
// nothing. Written into text, which it returns.
struct WdlText {
  char text[24];
};
const char* WdlSuffix(const Wdl& wdl, WdlText* out);

// Pawns 1, knights and bishops 3, rooks 5, queens 9, both sides.
int WdlMaterial(const Position* pos);

// The model for a centipawn score at this material: three shares that add up to 1000,
// the same ones swapped for the negated score.
Wdl ModelWdl(int score, int material);

// What a report shows: mates and tablebase results (scores beyond the evaluation's
// exact limit, or a root that the bases call drawn) as certain, others from the model.
Wdl ReportedWdl(int score, int material, bool tablebaseDraw);
