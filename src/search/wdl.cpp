#include "search/wdl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "search/search_options.h"

namespace {

// Fitted by tools/wdl_fit: a = ((A0 m + A1) m + A2) m + A3 and the same for b with the
// B constants, m being the material clamped to 17..78 over 58.
constexpr double A[4] = {-199.8734, 631.8518, -673.5047, 304.1160};
constexpr double B[4] = {68.8014, -178.1307, 159.7804, 36.4077};
constexpr int LeastMaterial = 17;
constexpr int MostMaterial = 78;
constexpr double MaterialScale = 58.0;

double Cubic(const double* c, double m) { return ((c[0] * m + c[1]) * m + c[2]) * m + c[3]; }

int PerMille(double a, double b, double x) { return int(std::lround(1000.0 / (1.0 + std::exp((a - x) / b)))); }

}  // namespace

int WdlMaterial(const Position* pos) {
  auto both = [pos](Piece white, Piece black) {
    return PopCount(pos->pieceBB[white]) + PopCount(pos->pieceBB[black]);
  };
  return both(WhitePawn, BlackPawn) + 3 * both(WhiteKnight, BlackKnight) +
         3 * (both(WhiteLightBishop, BlackLightBishop) + both(WhiteDarkBishop, BlackDarkBishop)) +
         5 * both(WhiteRook, BlackRook) + 9 * both(WhiteQueen, BlackQueen);
}

Wdl ModelWdl(int score, int material) {
  const double m = std::clamp(material, LeastMaterial, MostMaterial) / MaterialScale;
  const double a = Cubic(A, m);
  const double b = Cubic(B, m);
  // The score is held to where the shares are already whole per mille, so that the
  // exponential stays finite.
  const double x = std::clamp(score, -4000, 4000);
  const int win = PerMille(a, b, x);
  const int loss = std::min(PerMille(a, b, -x), 1000 - win);
  return {win, 1000 - win - loss, loss};
}

Wdl ReportedWdl(int score, int material, bool tablebaseDraw) {
  if (score > EvalExactLimit) return CertainWin;
  if (score < -EvalExactLimit) return CertainLoss;
  if (tablebaseDraw) return CertainDraw;
  return ModelWdl(score, material);
}

const char* WdlSuffix(const Wdl& wdl, WdlText* out) {
  out->text[0] = 0;
  if (ShowWDL) std::snprintf(out->text, sizeof out->text, " wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
  return out->text;
}
