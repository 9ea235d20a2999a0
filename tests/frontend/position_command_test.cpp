/*
 * Checks the position command in two ways. The first group calls it inside the test process
 * through RunCommand, which returns what was printed, and then inspects the board, the state
 * records and the global flags. The second group feeds whole sessions to a separate engine
 * process, because fatal input ends the program with status 1 and would take the test runner with
 * it. PositionValid and the option flags are globals that outlive a command, so they are set just
 * before a call or read just after it.
 */
#include "frontend/position_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "board/fen.h"
#include "board/make.h"
#include "eval/tablebase_hook.h"
#include "frontend/engine_process.h"
#include "movegen/history.h"
#include "support/position_checks.h"
#include "support/position_rules.h"
#include "support/test_position.h"

namespace {

constexpr const char* NotStrictNotice =
    "info string The GUI with you owns not strict FEN compliantcy. Demand anew!\n";

// Sets the global option for one scope. The destructor puts the old value back even when a failed
// ASSERT leaves the test early, so later tests are not affected.
class Chess960Mode {
 public:
  explicit Chess960Mode(bool on) : saved_(UCI_Chess960) { UCI_Chess960 = on; }
  ~Chess960Mode() { UCI_Chess960 = saved_; }

 private:
  uint8_t saved_;
};

std::string RunCommand(Position* pos, const std::string& text) {
  testing::internal::CaptureStdout();
  PositionCommand(pos, text.c_str());
  return testing::internal::GetCapturedStdout();
}

// The moves played by make give the same record as the resulting position set up afresh.
TEST(PositionCommandMoves, PlayedMovesEqualFreshSetUp) {
  struct Case {
    const char* command;
    const char* resultFen;
    bool chess960;
  };
  // The en passant field names a square only where a pawn can take: after e7e5 no white pawn
  // stands beside it, but after f7f5 the pawn on e5 does, hence f6. A rook that moves or is
  // captured loses its right, so a1a8 leaves only Kk. In the Chess960 cases the king moves onto
  // its own rook: b1e1 puts the king on g1 and the rook on f1.
  const Case cases[] = {
      {"startpos moves e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
       false},
      {"startpos moves e2e4 d7d5 e4e5 f7f5",
       "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false},
      {"startpos moves e2e4 d7d5 e4e5 f7f5 e5f6",
       "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", false},
      // Castling resets the fifty-move count.
      {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 0 4", false},
      {"fen r3k3/8/8/8/8/8/8/4K3 b q - 5 20 moves e8c8", "2kr4/8/8/8/8/8/8/4K3 w - - 0 21", false},
      {"fen 4k3/8/8/8/8/8/8/4K2R w K - 10 30 moves h1h2", "4k3/8/8/8/8/8/7R/4K3 b - - 11 30",
       false},
      {"fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1",
       false},
      {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n", "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1", false},
      {"fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8b", "1B2k3/8/8/8/8/8/8/4K3 b - - 0 1", false},
      {"fen 4k3/8/8/8/8/8/6p1/4K3 b - - 0 1 moves g2g1b", "4k3/8/8/8/8/8/8/4K1b1 w - - 0 2", false},
      {"fen rk2r3/4p3/8/8/8/8/8/RK2R3 w EAea - 0 1 moves b1e1",
       "rk2r3/4p3/8/8/8/8/8/R4RK1 b ea - 0 1", true},
      {"fen 1r2k1r1/8/8/8/8/8/8/1R2K1R1 b GBgb - 3 9 moves e8b8",
       "2kr2r1/8/8/8/8/8/8/1R2K1R1 w GB - 0 10", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Chess960Mode mode(c.chess960);
    TestPosition played, fresh;
    EXPECT_EQ(RunCommand(played.get(), c.command), "");
    ASSERT_TRUE(PositionValid);
    // Both counters must read zero even though the command has just played moves.
    EXPECT_EQ(played->keyCount, 0u);
    EXPECT_EQ(played->height, 0);
    EXPECT_EQ(RunCommand(fresh.get(), std::string("fen ") + c.resultFen), "");
    ASSERT_TRUE(PositionValid);
    ExpectSameSetUp(played.get(), fresh.get());
  }
}

TEST(PositionCommandMoves, PromotionToBishopTakesTheSquareColour) {
  TestPosition pos;
  // b8 is a dark square and g8 a light one, so the same promotion letter must give two different
  // piece codes. The black king move in between is needed because both promotions are White's.
  RunCommand(pos.get(), "fen 4k3/1P4P1/8/8/8/8/8/4K3 w - - 0 1 moves b7b8b e8d7 g7g8b");
  EXPECT_EQ(pos->board[B8], WhiteDarkBishop);
  EXPECT_EQ(pos->board[G8], WhiteLightBishop);
}

TEST(PositionCommandMoves, BlanksTabsAndStateAdvance) {
  TestPosition pos;
  EXPECT_EQ(RunCommand(pos.get(), "startpos   moves\te2e4  \t e7e5 \n"), "");
  EXPECT_EQ(pos->board[E4], WhitePawn);
  EXPECT_EQ(pos->board[E5], BlackPawn);
  // Two moves were played, one record each, which means the set-up itself leaves the state at
  // index 1.
  EXPECT_EQ(pos->state, pos->stateBase + 3);
  EXPECT_TRUE(pos->whiteToMove);
}

TEST(PositionCommandMoves, AttacksOfTheResultAreComputed) {
  TestPosition pos;
  // With the f and g pawns advanced, the queen on h4 looks through g3 and f2 at the king on e1.
  // whiteCheckers therefore holds the piece that gives check to White.
  RunCommand(pos.get(), "startpos moves f2f3 e7e5 g2g4 d8h4");
  EXPECT_EQ(pos->state->whiteCheckers, Bit(H4));
  EXPECT_EQ(pos->state->blackCheckers, 0u);
}

TEST(PositionCommandMoves, NotStrictRecords) {
  struct Case {
    const char* command;
    bool notice;
    bool played;  // e2e4 was made
  };
  // Missing counters or an extra word before "moves" bring the notice, but the move is still
  // played. "movesmoves" is not the keyword, so the move after it is ignored and no notice
  // appears.
  const Case cases[] = {
      {"fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4", false, true},
      {"fen 4k3/8/8/8/8/8/4P3/4K3 w - - moves e2e4", true, true},
      {"fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 extra moves e2e4", true, true},
      {"fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 movesmoves e2e4", false, false},
      {"fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TestPosition pos;
    EXPECT_EQ(RunCommand(pos.get(), c.command), c.notice ? NotStrictNotice : "");
    EXPECT_TRUE(PositionValid);
    EXPECT_EQ(pos->board[E4], c.played ? WhitePawn : NoPiece);
    EXPECT_EQ(pos->board[E2], c.played ? NoPiece : WhitePawn);
  }
}

TEST(PositionCommandMoves, NoMoveAfterFailedValidation) {
  TestPosition pos;
  // The king move e1e2 would be possible on this board, so the king still standing on e1 shows
  // that the moves were skipped after the pawn on a1 was rejected.
  const std::string out = RunCommand(pos.get(), "fen 4k3/8/8/8/8/8/8/P3K3 w - - 0 1 moves e1e2");
  EXPECT_EQ(out, "info string errore posizionale: pedone traversa prima o ottava\n");
  EXPECT_FALSE(PositionValid);
  EXPECT_EQ(pos->board[E1], WhiteKing);
  EXPECT_EQ(pos->board[E2], NoPiece);
}

// A game longer than the state stack: the stack is re-based, never overrun, and keeps the
// recent records the repetition test reads.
TEST(PositionCommandMoves, LongGameRebasesStateStack) {
  std::string command = "startpos moves";
  const int rounds = 700;  // 2800 plies, more than the stack holds
  // Each round is four plies that bring both knights home, so the position repeats every four
  // records.
  for (int i = 0; i < rounds; ++i) command += " g1f3 g8f6 f3g1 f6g8";
  TestPosition pos, start;
  RunCommand(pos.get(), command);
  ASSERT_TRUE(PositionValid);
  const long index = pos->state - pos->stateBase;
  // The upper bound leaves at least 200 records free above the current one. The lower bound of 111
  // keeps enough history below it for the loop at the end, which looks back 108 records.
  EXPECT_LT(index, StateStackSize - 200);
  EXPECT_GE(index, 111);
  // The knights are home again; only the move counter differs from the start.
  RunCommand(start.get(), "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - " +
                              std::to_string(pos->state->fifty) + " 1");
  ExpectSameSetUp(pos.get(), start.get());
  // Two moves back is another position, four back the same one again.
  EXPECT_NE(pos->state[-2].key, pos->state->key);
  for (int back = 4; back <= 108; back += 4) EXPECT_EQ(pos->state[-back].key, pos->state->key);
}

TEST(PositionCommandMoves, NewGameFlagClearsGain) {
  for (const bool newGame : {true, false}) {
    SCOPED_TRACE(newGame);
    TestPosition pos;
    // The entry gets a recognisable value first, so the test can tell a cleared table from one
    // left alone. Only a set flag may bring it back to 0.
    GainEntry(0, WhiteKnight, G1, F3) = 77;
    NewGameFlag = newGame;
    RunCommand(pos.get(), "startpos");
    EXPECT_EQ(GainEntry(0, WhiteKnight, G1, F3), newGame ? 0 : 77);
  }
  NewGameFlag = 0;
}

TEST(PositionCommandMoves, ResetsPollCounterAndAllowsProbing) {
  TestPosition pos;
  // Both globals start at values other than the expected ones, so the checks pass only if the
  // command itself writes them.
  PollCounter = 4095;
  SearchTBProbing = 0;
  RunCommand(pos.get(), "startpos");
  EXPECT_EQ(PollCounter, 0u);
  EXPECT_EQ(SearchTBProbing, 1);
}

TEST(PositionCommandMoves, StartposInChess960Mode) {
  Chess960Mode mode(true);
  TestPosition pos;
  // In this mode castling is written as the king moving onto its own rook, so e1h1 ends with the
  // king on g1 and the rook on f1.
  RunCommand(pos.get(), "startpos moves g1f3 g8f6 e2e3 e7e6 f1e2 f8e7 e1h1");
  ASSERT_TRUE(PositionValid);
  EXPECT_EQ(pos->board[G1], WhiteKing);
  EXPECT_EQ(pos->board[F1], WhiteRook);
  EXPECT_EQ(pos->board[H1], NoPiece);
  // White's rights are gone after castling, while Black has moved neither king nor rook, so the
  // rights left in this value are Black's.
  EXPECT_EQ(pos->state->castling, 12);
}

// Fatal input ends the engine: the marker line, the message, exit status 1.
TEST(PositionCommandProcess, FenSyntaxErrorsAreFatal) {
  struct Case {
    const char* fen;
    const char* message;
  };
  // Columns and ranks in the messages count from 0, with the eighth rank as 7. The number after
  // pez is the character's code: the x in the fifth column gives col 4 and 120. In 5p4 the files
  // add up to 10. In the last case the word "moves" lands in the en passant field and is rejected
  // there.
  const Case cases[] = {
      {"rnbqkbnrr/8/8/8/8/8/8/4K3 w - - 0 1", "FEN rnbqkbnrr/8/8/8/8/8/8/4K3 col: 8 tra: 7 pez: 114"},
      {"rnbqxbnr/8/8/8/8/8/8/4K3 w - - 0 1", "FEN rnbqxbnr/8/8/8/8/8/8/4K3 col:4 tra:7 pez:120"},
      {"5p4/8/8/8/8/8/8/4K3 w - - 0 1", "FEN 5p4/8/8/8/8/8/8/4K3 col: 10 tra: 7"},
      {"8/8/8/8/8/8/8/7/k w - - 0 1", "FEN 8/8/8/8/8/8/8/7/k col: 7 tra: -1"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "FEN wb x"},
      {"4k3/8/8/8/8/8/8/4K3 w KQkqK - 0 1", "FEN oo KQkqK"},
      {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "FEN ep e9"},
      {"4k3/8/8/8/8/8/8/4K3 w - moves e1e2", "FEN ep moves"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    // The isready after the bad record must stay unanswered: a readyok would become the last line
    // and fail the check on the message.
    const EngineRun run = RunEngine(std::string("position fen ") + c.fen + "\nisready\n");
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<std::string> lines = run.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "*** FEN ERR ***");
    EXPECT_EQ(lines.back(), c.message);
  }
}

TEST(PositionCommandProcess, IllegalMovesAreFatal) {
  struct Case {
    const char* command;
    const char* message;
  };
  // The first five moves are not even pseudo-legal or cannot be read as a move: in the second case
  // the bishop and knight still block castling, and b7b8 lacks its promotion letter.
  const Case cases[] = {
      {"position startpos moves e2e5", "moves? e2e5"},
      {"position startpos moves e2e4 e7e5 e1g1", "moves? e1g1"},
      {"position startpos moves z9z9", "moves? z9z9"},
      {"position startpos moves e2", "moves? e2"},
      {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8", "moves? b7b8"},
      // Pseudo-legal but illegal: a pinned piece, castling across an attacked square.
      {"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3", "moves? e2d3"},
      {"position fen 4k3/8/8/8/8/8/5r2/4K2R w K - 0 1 moves e1g1", "moves? e1g1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const EngineRun run = RunEngine(std::string(c.command) + "\nisready\n");
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<std::string> lines = run.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "*** ERRORE ***");
    EXPECT_EQ(lines.back(), c.message);
  }
}

// Each broken rule is reported, the engine keeps answering, and a go on that position
// starts no search and is answered at once with no move.
TEST(PositionCommandProcess, ValidationFailuresKeepEngineRunning) {
  const auto cases = RuleBreakingPositions();
  // This first isready marks where the start-up output ends, so the comparison can begin just
  // after its readyok.
  std::string input = "isready\n";
  std::vector<std::string> expected;
  for (const auto& [fen, message] : cases) {
    // Each position adds four expected lines: the error, an answer, the empty best move and
    // another answer. The isready after go shows that the engine still responds once it has
    // refused to search.
    input += "position fen " + fen + "\nisready\ngo depth 1\nisready\n";
    expected.push_back("info string errore posizionale: " + message);
    expected.push_back("readyok");
    expected.push_back("bestmove NULL");
    expected.push_back("readyok");
  }
  input += "quit\n";
  const EngineRun run = RunEngine(input);
  EXPECT_EQ(run.exitStatus, 0);
  std::vector<std::string> lines = run.Lines();
  const auto synced = std::find(lines.begin(), lines.end(), "readyok");
  ASSERT_NE(synced, lines.end()) << run.output;
  // Comparing the whole remainder, not single lines, also catches extra output such as info lines
  // from a search that should not have started.
  EXPECT_EQ(std::vector<std::string>(synced + 1, lines.end()), expected);
}

}  // namespace
