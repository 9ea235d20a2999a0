/*
 * Counts the leaves of the move tree and compares them with known results, so that a fault in
 * generating, making or unmaking moves shows as a wrong number. One suite runs each line of two
 * oracle files as a test of its own, through Perft directly. The others capture what the perft
 * command prints, check its layout, and compare its count for each root move with Stockfish's.
 * Positions go in through the position command, which reports through the global PositionValid,
 * and the Chess960 option must be set before that.
 */
#include "movegen/perft.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "board/fen.h"
#include "frontend/perft_command.h"
#include "frontend/position_command.h"
#include "support/oracle_program.h"
#include "support/position_checks.h"
#include "support/test_position.h"

namespace {

#ifdef TARNWICK_SANITIZED
constexpr uint64_t MostLeaves = 2000000;  // instrumented code is many times slower
#else
// All bits set is the largest count there is, so no depth is skipped.
constexpr uint64_t MostLeaves = ~uint64_t(0);
#endif

struct PerftCase {
  std::string fen;
  std::vector<std::pair<int, uint64_t>> counts;  // depth, leaves
  bool chess960;
};

// Lines of "<fen> ;D1 20 ;D2 400 ...".
std::vector<PerftCase> LoadOracle(const char* file, bool chess960) {
  std::vector<PerftCase> cases;
  // A file that cannot be opened gives an empty list and no error here; AllPositionsRead is the
  // test that notices it.
  std::ifstream in(std::string(SHARED_DIR) + "/perft/" + file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find(';');
    if (first == std::string::npos) continue;
    PerftCase c{line.substr(0, first), {}, chess960};
    while (!c.fen.empty() && c.fen.back() == ' ') c.fen.pop_back();
    // Splitting at spaces gives ";D1" and 20, then ";D2" and 400; dropping two characters from the
    // tag leaves the depth. The semicolon must touch the D, or substr(2) throws on the lone ";".
    std::istringstream fields(line.substr(first));
    std::string tag;
    uint64_t leaves;
    while (fields >> tag >> leaves) c.counts.emplace_back(std::stoi(tag.substr(2)), leaves);
    cases.push_back(c);
  }
  return cases;
}

// Shown when a case fails: the record itself rather than its bytes.
void PrintTo(const PerftCase& c, std::ostream* out) { *out << c.fen; }

// Test names may hold only letters, digits and underscores, so the FEN cannot serve. The number
// counts the records read, from 1, and matches the file's line only while no earlier line was
// skipped.
std::string LineName(const testing::TestParamInfo<PerftCase>& info) {
  return "Line" + std::to_string(info.index + 1);
}

// Keeps the old option and restores it when the scope ends, even if an assertion leaves the test
// early.
class Chess960Mode {
 public:
  explicit Chess960Mode(bool on) : saved_(UCI_Chess960) { UCI_Chess960 = on; }
  ~Chess960Mode() { UCI_Chess960 = saved_; }

 private:
  uint8_t saved_;
};

void SetUpFen(Position* pos, const std::string& fen) {
  PositionCommand(pos, ("fen " + fen).c_str());
}

class PerftOracle : public testing::TestWithParam<PerftCase> {};

TEST_P(PerftOracle, EveryListedDepth) {
  const PerftCase& c = GetParam();
  Chess960Mode mode(c.chess960);
  TestPosition pos;
  SetUpFen(pos.get(), c.fen);
  ASSERT_TRUE(PositionValid) << c.fen;
  const PositionSnapshot before(pos.get());
  // Counts the depths really run, so that a position whose every depth is above the limit fails
  // and does not pass unchecked.
  int checked = 0;
  for (const auto& [depth, leaves] : c.counts) {
    if (leaves > MostLeaves) continue;
    EXPECT_EQ(Perft(pos.get(), depth), leaves) << c.fen << " depth " << depth;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // Perft makes and unmakes moves on the caller's board, so the position afterwards must equal the
  // one before.
  EXPECT_TRUE(PositionSnapshot(pos.get()) == before);
}

INSTANTIATE_TEST_SUITE_P(Standard, PerftOracle,
                         testing::ValuesIn(LoadOracle("standard.epd", false)), LineName);
INSTANTIATE_TEST_SUITE_P(Chess960, PerftOracle,
                         testing::ValuesIn(LoadOracle("chess960.epd", true)), LineName);

TEST(PerftOracleFiles, AllPositionsRead) {
  // The counts the oracle files' description gives.
  EXPECT_EQ(LoadOracle("standard.epd", false).size(), 91u);
  EXPECT_EQ(LoadOracle("chess960.epd", true).size(), 20u);
}

// Parses "<move>: <count>" lines up to the blank line; returns the total line's count.
uint64_t ReadDivide(const std::string& output, std::map<std::string, uint64_t>* moves) {
  std::istringstream in(output);
  std::string line;
  // Stays at the largest value if no total line is found, which then cannot match an expected
  // count.
  uint64_t total = ~uint64_t(0);
  while (std::getline(in, line)) {
    char move[16];
    unsigned long long count;
    // Fifteen characters and the terminator fill the buffer. The total and time lines begin with
    // capitals outside the set, so they cannot be read as moves. Reading goes on past the blank
    // line, because the total comes after it.
    if (std::sscanf(line.c_str(), "%15[a-h1-8nbrq]: %llu", move, &count) == 2)
      (*moves)[move] = count;
    else if (std::sscanf(line.c_str(), "Nodes searched: %llu", &count) == 1)
      total = count;
  }
  return total;
}

std::string CapturePerftCommand(Position* pos, const char* depthText) {
  testing::internal::CaptureStdout();
  PerftCommand(pos, depthText);
  return testing::internal::GetCapturedStdout();
}

TEST(PerftCommand, PrintsEachRootMoveThenTotalsAndSpeed) {
  struct Case {
    const char* fen;
    const char* depth;
    size_t rootMoves;
    uint64_t perMove, total;
  };
  // From the start position at depth 2 each of the 20 moves has 20 replies, 400 in all. At depth 1
  // each root move is itself a leaf, so the 48 moves count 1 apiece.
  const Case cases[] = {
      {StartFen, "2", 20, 20, 400},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "1", 48, 1, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    TestPosition pos;
    SetUpFen(pos.get(), c.fen);
    const std::string out = CapturePerftCommand(pos.get(), c.depth);
    std::map<std::string, uint64_t> moves;
    EXPECT_EQ(ReadDivide(out, &moves), c.total);
    EXPECT_EQ(moves.size(), c.rootMoves);
    for (const auto& [move, count] : moves) EXPECT_EQ(count, c.perMove) << move;
    // The root lines, one blank line, the total, then time and speed.
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string l; std::getline(text, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), c.rootMoves + 3);
    EXPECT_EQ(lines[c.rootMoves], "");
    long long ms, nps;
    // Time and speed change from run to run, so only their form is checked.
    EXPECT_EQ(std::sscanf(lines.back().c_str(), "Time: %lld ms, %lld nps", &ms, &nps), 2)
        << lines.back();
  }
}

TEST(PerftCommand, SilentOnBadDepthOrInvalidPosition) {
  TestPosition pos;
  SetUpFen(pos.get(), StartFen);
  for (const char* depth : {"", "0", "-1", "x", "99"}) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(CapturePerftCommand(pos.get(), depth), "");
  }
  // White has no king here, so the position is refused. Whatever the position command prints is
  // captured and dropped, to keep it apart from the perft output tested next.
  testing::internal::CaptureStdout();
  SetUpFen(pos.get(), "4k3/8/8/8/8/8/8/8 w - - 0 1");
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(PositionValid);
  EXPECT_EQ(CapturePerftCommand(pos.get(), "1"), "");
}

// Per-move counts against Debian's stockfish, where castling, en passant, promotions
// and pins meet; a wrong count names the root move whose subtree is off.
TEST(PerftCommand, DivideMatchesStockfish) {
  const std::string stockfish = FindProgram("stockfish");
  // Without the program the test fails outright and is not skipped.
  ASSERT_FALSE(stockfish.empty()) << "stockfish is needed as the oracle (make test installs it)";
  struct Case {
    const char* fen;
    bool chess960;
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", false},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
      {"1rqbkrbn/1ppppp1p/1n6/p1N3p1/8/2P4P/PP1PPPP1/1RQBKRBN w FBfb - 0 9", true},
      // Both colours castle with the b rook, past the a rook beside it.
      {"1r2k1r1/8/8/8/8/8/8/RR2K3 w Bb - 0 1", true},
      {"1r2k1r1/8/8/8/8/8/8/RR2K3 b Bb - 0 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Chess960Mode mode(c.chess960);
    TestPosition pos;
    SetUpFen(pos.get(), c.fen);
    ASSERT_TRUE(PositionValid);
    std::map<std::string, uint64_t> ours, theirs;
    const uint64_t ourTotal = ReadDivide(CapturePerftCommand(pos.get(), "3"), &ours);
    // The option has to come before the position, so that Stockfish already reads the castling
    // rights as Chess960 when the FEN arrives.
    std::string input = c.chess960 ? "setoption name UCI_Chess960 value true\n" : "";
    input += "position fen " + std::string(c.fen) + "\ngo perft 3\n";
    const uint64_t theirTotal = ReadDivide(RunProgramOutput(stockfish, input), &theirs);
    // If no move lines came back, the comparison would only show a long list of differences; this
    // stops first.
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ourTotal, theirTotal);
    // Compares move texts as well as counts, so a missing, extra or differently written root move
    // fails even when the totals agree.
    EXPECT_EQ(ours, theirs);
  }
}

}  // namespace
