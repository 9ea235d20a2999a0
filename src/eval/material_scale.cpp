/*
 * Grades how much of a material edge counts, from 0 (none) to 10 (all tenths), using piece counts
 * alone. ScaleFactor first deals with the stronger side's pawns: two or more leave the edge whole,
 * a single one has its own rules. Without pawns it branches on that side's Weight, where a queen
 * is 4, a rook 2 and a minor 1, and the helpers for weights 3 to 6 then branch on the weaker
 * side's weight and pieces. Each helper relies on that dispatch, since the fixed weight tells it
 * which pieces remain once others are ruled out.
 */
#include "eval/material_scale.h"

// The rules are taken in order and the first that applies decides. Nearly every
// branch is an ending known to be drawish with best defence.

namespace {

bool OppositeBishops(const SideMaterial& s, const SideMaterial& w) {
  return (s.lightBishops && w.darkBishops) || (s.darkBishops && w.lightBishops);
}

int StrongHasOnePawn(const SideMaterial& s, const SideMaterial& w, int wS, int wW) {
  if (wW == 1) {
    if (wS == 1) return 3;
    if (wS == 2 && s.rooks) return 7;
    if (wS == 2 && s.knights == 2) return w.pawns ? 5 : 3;
    return 10;
  }
  if (wW == 2) {
    if (w.rooks) return wS == 2 && s.rooks ? 8 : 10;
    return wS == 2 ? 4 : 10;  // two minors
  }
  // Past this line both weights are equal and at least 3. Rook and knight against rook and bishop
  // (3 each) gives 3, two rooks against two rooks gives 5.
  if (wW == 0 || wS != wW) return 10;
  if (wS == 4 && w.queens) return 7;
  return w.Minors() ? 3 : 5;
}

int WithThreeWeight(const SideMaterial& s, const SideMaterial& w, int wW) {
  if (wW == 2) {
    if (s.Minors() == 3) {
      if (w.rooks) return s.BishopPair() ? 7 : 2;
      return s.BishopPair() && w.knights == 2 ? 4 : 2;
    }
    // a rook and a minor
    if (w.rooks) return 1;
    if (s.Bishops() == 1 && w.knights == 2) return 6;
    // Strong has at most one bishop here, so the test compares single bishops; with a knight
    // beside the rook it fails and 2 applies.
    if (w.knights == 1 && w.Bishops() == 1 && OppositeBishops(s, w)) return 7;
    return 2;
  }
  // The 10 covers a weaker side of weight 0 or 1, but also one heavier than 3.
  return wW == 3 ? 2 : 10;
}

int WithFourWeight(const SideMaterial& s, const SideMaterial& w, int wW) {
  if (s.queens) {
    // The final 7 serves both a lone rook and two bishops.
    if (wW == 2) return w.knights == 2 ? 2 : w.knights == 1 ? 8 : 7;
    return wW == 3 || wW == 4 ? 1 : 10;
  }
  if (s.rooks == 2) {
    if (wW == 2) return w.rooks ? 10 : 7;
    if (wW == 3) return 2;
    return wW == 4 ? 1 : 10;
  }
  if (s.rooks == 1) {  // and two minors
    if (wW == 3) return w.rooks == 1 ? 3 : 2;
    return wW == 4 ? 2 : 10;
  }
  // four minors
  if (wW == 3) return w.rooks == 1 ? 4 : 2;
  if (wW == 4) return w.queens ? 8 : 1;
  return 10;
}

int WithFiveWeight(const SideMaterial& s, const SideMaterial& w, int wW) {
  if (s.queens) {  // and a minor
    if (wW == 4) return w.rooks == 2 ? (s.Bishops() ? 7 : 3) : 2;
    return wW == 5 ? 1 : 10;
  }
  if (s.rooks == 2) {  // and a minor
    if (wW == 4) {
      if (w.rooks == 2) return 3;
      if (w.rooks == 1) return 2;
      if (w.queens) return s.knights ? 7 : 8;
      return 1;  // four minors
    }
    return wW == 5 ? 1 : 10;
  }
  // a rook and three minors
  if (wW == 4) {
    if (w.rooks == 2) return 7;
    if (w.rooks == 1) return 3;
    if (w.queens) return 9;
    return 1;
  }
  return wW == 5 ? 2 : 10;
}

int WithSixWeight(const SideMaterial& s, const SideMaterial& w, int wW) {
  if (s.queens && s.rooks) {
    if (wW == 4) {
      if (w.queens) return 10;
      if (w.rooks == 1) return 6;
      if (w.rooks == 2) return 3;
      return 2;
    }
    return wW == 5 || wW == 6 ? 1 : 10;
  }
  // Queen with rook has returned above, so the remaining weight of 2 must be minors.
  if (s.queens) {  // and two minors
    if (wW == 4) return w.queens || w.rooks ? 10 : 5;
    if (wW == 5) {
      if (w.rooks == 2) return 2;
      if (w.rooks == 1) return 1;
      return w.queens ? 2 : 10;
    }
    return wW == 6 ? 1 : 10;
  }
  if (s.rooks == 1) {  // and four minors
    if (wW == 5) {
      if (w.rooks == 2) return 3;
      if (w.rooks == 1) return 2;
      return w.queens ? 9 : 10;
    }
    if (wW == 6) return w.queens ? (w.rooks ? 4 : 2) : 1;
    return 10;
  }
  // two rooks and two minors
  if (wW == 5) {
    if (w.rooks == 1) return 1;
    if (w.rooks == 2) return 2;
    return w.queens ? 7 : 10;
  }
  return wW == 6 ? 1 : 10;
}

}  // namespace

int ScaleFactor(const SideMaterial& s, const SideMaterial& w) {
  const int wS = s.Weight();
  const int wW = w.Weight();
  if (s.pawns >= 2) return 10;
  if (s.pawns == 1) return StrongHasOnePawn(s, w, wS, wW);

  switch (wS) {
    case 0: return 10;
    case 1: return 0;
    case 2:
      // Two knights cannot force mate on a bare king, but a defending pawn's spare moves can lift
      // the stalemate.
      if (wW == 0) return s.knights == 2 ? (w.pawns ? 3 : 0) : 10;
      if (wW == 1) {
        if (s.rooks) return w.knights ? 2 : 1;
        return s.BishopPair() && w.knights ? 8 : 1;
      }
      return wW == 2 ? 1 : 10;
    case 3: return WithThreeWeight(s, w, wW);
    case 4: return WithFourWeight(s, w, wW);
    case 5: return WithFiveWeight(s, w, wW);
    case 6: return WithSixWeight(s, w, wW);
    default: {
      // Queen, rook and bishop (17) against queen and rook (14) differ by 3, giving 4. A negative
      // difference gives 1.
      const int d = s.Units() - w.Units();
      if (d < 2) return 1;
      if (d == 2) return 2;
      if (d == 3) return 4;
      if (d == 4) return 7;
      return 9;
    }
  }
}
