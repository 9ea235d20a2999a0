// The castling files belong to the position in force: a change of UCI_Chess960 between
// positions, or after one, never leaves a castle with a rook (or king) that is not
// there. Debian's stockfish says which moves are legal.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "board/castling.h"
#include "board/fen.h"
#include "movegen/position_tools.h"
#include "support/engine_session.h"
#include "support/oracle_program.h"
#include "support/test_position.h"

namespace {

std::string ModeCommand(bool chess960) {
  return std::string("setoption name UCI_Chess960 value ") + (chess960 ? "true" : "false");
}

// The root moves of a "go perft 1" divide, read from lines "move: count".
std::set<std::string> DivideMoves(const std::vector<std::string>& lines) {
  std::set<std::string> moves;
  for (const std::string& line : lines) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon < 4 || colon > 5) continue;
    const std::string move = line.substr(0, colon);
    if (move.find_first_not_of("abcdefgh12345678nbrq") == std::string::npos) moves.insert(move);
  }
  return moves;
}

// The referee's legal moves of a FEN in one mode.
std::set<std::string> RefereeMoves(const std::string& stockfish, bool chess960, const std::string& fen) {
  const std::string input = ModeCommand(chess960) + "\nposition fen " + fen + "\ngo perft 1\n";
  std::vector<std::string> lines;
  const std::string out = RunProgramOutput(stockfish, input);
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  return DivideMoves(lines);
}

TEST(CastlingMode, FilesFollowThePositionInForceAcrossModeChanges) {
  const std::string stockfish = FindProgram("stockfish");
  ASSERT_FALSE(stockfish.empty()) << "stockfish is needed as the referee (make test installs it)";
  struct Step {
    bool chess960;
    const char* fen;  // null: only the mode changes
  };
  struct Case {
    std::vector<Step> steps;
    const char* searchMove;  // a castle the earlier position had, which must not be played
    // What the referee is asked: the position in force, with the castling rights that the
    // final mode can play (in standard chess a king off e1 or e8 has none).
    const char* refereeFen;
  } cases[] = {
      // Files of a Chess960 position must not stay for a standard one set up after it.
      {{{true, "1r3kr1/8/8/8/8/8/8/1R3KR1 w GBgb - 0 1"},
        {false, "r3k2r/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1"},
        {true, nullptr}},
       "e1b1",
       "r3k2r/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1"},
      // The same with the two settings swapped.
      {{{false, "r3k2r/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1"},
        {true, "1r3kr1/8/8/8/8/8/8/1R3KR1 w GBgb - 0 1"},
        {false, nullptr}},
       "e1g1",
       "1r3kr1/8/8/8/8/8/8/1R3KR1 w - - 0 1"},
      // A Chess960 king on d1 keeps no standard right: no castle from the empty e1.
      {{{true, "r2k3r/8/8/8/8/8/8/R2K3R w HAha - 0 1"}, {false, nullptr}}, "e1g1",
       "r2k3r/8/8/8/8/8/8/R2K3R w - - 0 1"},
      // ... and a standard array keeps its rights through the change, written as the
      // king takes its rook.
      {{{false, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1"}, {true, nullptr}}, "e1g1",
       "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1"},
      {{{true, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1"}, {false, nullptr}}, "e1b1",
       "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refereeFen);
    const bool finalMode = c.steps.back().chess960;
    const std::set<std::string> legal = RefereeMoves(stockfish, finalMode, c.refereeFen);
    ASSERT_FALSE(legal.empty());

    EngineSession engine;
    ASSERT_TRUE(engine.Started());
    engine.Send("setoption name Threads value 1");
    for (const Step& s : c.steps) {
      engine.Send(ModeCommand(s.chess960));
      if (s.fen) engine.Send(std::string("position fen ") + s.fen);
    }
    engine.Send("go perft 1");
    const std::vector<std::string> divide = engine.ReadUntil("Nodes searched");
    EXPECT_EQ(DivideMoves(divide), legal);

    engine.Send(std::string("go depth 4 searchmoves ") + c.searchMove);
    const std::string best = engine.WaitForPrefix("bestmove");
    ASSERT_FALSE(best.empty());
    const std::string played = Words(best)[1];
    EXPECT_TRUE(legal.count(played)) << played;
    EXPECT_EQ(engine.Quit(), 0);
  }
}

// In process: after the mode changes, the position in force holds the rights, files and
// keys that the same board set up afresh in the new mode holds.
TEST(CastlingMode, ModeChangeLeavesTheRecordOfAFreshSetUp) {
  struct Case {
    bool from;
    const char* fen;
    const char* fresh;  // the same board in the other mode
  } cases[] = {
      {true, "r2k3r/8/8/8/8/8/8/R2K3R w HAha - 0 1", "r2k3r/8/8/8/8/8/8/R2K3R w - - 0 1"},
      {true, "1r3kr1/8/8/8/8/8/8/1R3KR1 w GBgb - 0 1", "1r3kr1/8/8/8/8/8/8/1R3KR1 w - - 0 1"},
      {true, "r3k2r/8/8/8/8/8/8/R3K2R b HAh - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1"},
      {false, "r3k2r/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/RR2K1RR w HAha - 0 1"},
      {false, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    position_tools::Chess960Mode mode(c.from);
    TestPosition pos;
    ParseFen(pos.get(), c.fen);
    ASSERT_TRUE(PositionValid);
    UCI_Chess960 = !c.from;
    RederiveCastling(pos.get());
    const uint8_t files[3] = {Chess960KingFile, Chess960QueenRookFile, Chess960KingRookFile};
    TestPosition fresh;
    ParseFen(fresh.get(), c.fresh);
    ASSERT_TRUE(PositionValid);
    EXPECT_EQ(pos->state->castling, fresh->state->castling);
    EXPECT_EQ(pos->state->key, fresh->state->key);
    EXPECT_EQ(pos->state->pawnKey, fresh->state->pawnKey);
    if (pos->state->castling) {
      EXPECT_EQ(files[0], Chess960KingFile);
      EXPECT_EQ(files[1], Chess960QueenRookFile);
      EXPECT_EQ(files[2], Chess960KingRookFile);
    }
  }
}

}  // namespace
