/*
 * Checks the makeundo command, which makes and takes back pseudo-legal moves as a speed
 * measurement. The first test calls the move cycle directly and compares its move count, and the
 * other two run a separate engine process and read its output. They cover an invalid position, the
 * printed timing and the position left behind.
 */
#include "frontend/makeundo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/fen.h"
#include "frontend/position_command.h"
#include "movegen/perft.h"
#include "frontend/engine_process.h"
#include "support/test_position.h"

namespace {

TEST(MakeUndoCommand, CyclesThroughEveryPseudoLegalMove) {
  struct Case {
    const char* fen;
    int moves;
  };
  // In the last case the king has 4 moves, since its own bishop occupies e2, and the bishop has 9
  // along its diagonals.
  const Case cases[] = {
      {StartFen, 20},
      // King 5, rook 9, castling 1.
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 15},
      // The pinned bishop's moves count too: no legality test.
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", 4 + 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    TestPosition pos;
    PositionCommand(pos.get(), (std::string("fen ") + c.fen).c_str());
    ASSERT_TRUE(PositionValid);
    Move list[PerftListSize];
    EXPECT_EQ(MakeUndoList(pos.get(), list), c.moves);
  }
}

TEST(MakeUndoCommand, SilentOnInvalidPosition) {
  const EngineRun run = RunEngine(
      "isready\nposition fen 4k3/8/8/8/8/8/8/8 w - - 0 1\nmakeundo\nisready\nquit\n");
  EXPECT_EQ(run.exitStatus, 0);
  const std::vector<std::string> lines = run.Lines();
  ASSERT_GE(lines.size(), 2u);
  // White has no king here. The error standing directly before the last readyok shows that
  // makeundo printed nothing between them.
  EXPECT_EQ(lines[lines.size() - 2], "info string errore posizionale: re bianco != 1");
  EXPECT_EQ(lines.back(), "readyok");
}

TEST(MakeUndoCommand, ReportsAndLeavesPositionUnchanged) {
#ifdef TARNWICK_SANITIZED
  GTEST_SKIP() << "two hundred million instrumented moves take too long";
#endif
  const EngineRun run =
      RunEngine("position startpos\nmakeundo\nperft 1\nquit\n", 600);
  EXPECT_EQ(run.exitStatus, 0);
  const std::vector<std::string> lines = run.Lines();
  auto at = std::find(lines.begin(), lines.end(), "20 psudo-legal moves");
  ASSERT_NE(at, lines.end()) << run.output;
  ASSERT_NE(at + 1, lines.end());
  double seconds = -1;
  char unit = 0;
  // sscanf counts the conversions it made, so 2 means the fixed text matched and both the number
  // and the unit were read.
  EXPECT_EQ(std::sscanf(at[1].c_str(), "200 million MakeUndo in %lf%c", &seconds, &unit), 2)
      << at[1];
  EXPECT_EQ(unit, 's');
  EXPECT_GE(seconds, 0.0);
  // perft 1 afterwards still sees the start position.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Nodes searched: 20"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "e2e4: 1"), lines.end());
}

}  // namespace
