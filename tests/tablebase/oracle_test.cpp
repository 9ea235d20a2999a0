// The tablebase library against oracles nobody here wrote: Debian's fathom
// command for the Syzygy tables, Debian's Gaviota reader for the Gaviota ones.
// The engine answers through triple-lookup and total-lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/fen.h"
#include "support/test_position.h"
#include "tablebase/probe_record.h"
#include "tablebase/tablebase_engine.h"

#ifdef GAVIOTA_TABLE_DIR
#include <gtb-probe.h>
#endif

namespace {

// 3- and 4-man positions, both sides to move, wins, draws and losses.
const char* const OraclePositions[] = {
    "8/8/8/8/8/2k5/8/KQ6 b - - 0 1",
    "8/8/8/8/8/2k5/8/KQ6 w - - 0 1",
    "8/8/8/8/4k3/8/8/R3K3 b - - 0 1",
    "8/8/8/8/2k5/8/4P3/4K3 w - - 0 1",
    "8/8/8/8/3k4/8/3P4/3K4 w - - 0 1",
    "8/8/8/8/3k4/8/3P4/3K4 b - - 0 1",
    "8/8/8/4k3/8/8/8/2B1K3 w - - 0 1",
    "4k3/4P3/4K3/8/8/8/8/8 b - - 0 1",  // stalemate
    "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1",   // checkmate
    "8/8/8/8/8/2K5/8/kq6 w - - 0 1",
    "8/8/8/8/8/2K5/8/kq6 b - - 0 1",
    "7n/8/8/8/8/2K5/8/k7 b - - 0 1",
    "8/8/8/8/8/2k5/8/KQ4r1 w - - 0 1",
    "8/8/8/8/8/2k5/8/KQ4r1 b - - 0 1",
    "8/8/8/3b4/8/2k5/8/KR6 w - - 0 1",
    "8/8/8/8/3Pp3/8/8/K6k b - d3 0 1",  // the en passant capture draws or wins
    "8/8/8/8/8/4k3/8/KNN5 w - - 0 1",
    "8/8/8/8/8/4k3/8/KBN5 b - - 0 1",
    "8/8/8/8/8/4k3/4p3/KR6 w - - 0 1",
    "8/8/8/8/3q4/4k3/8/KQ6 w - - 0 1",
    "8/8/8/8/8/4k3/PP6/K7 w - - 0 1",
    "8/8/8/8/8/4k3/4p3/KB6 b - - 0 1",
    "8/8/8/8/8/4k3/4p3/KB6 w - - 0 1",
};

// fathom reports a checkmated side to move as "Win" at distance 0 (its reader's
// checkmate code); a real win is always at least one ply from its zeroing move.
bool Checkmated(const FathomAnswer& a) { return a.wdl == "Win" && a.dtz == 0; }

int TripleValueOf(const FathomAnswer& a) {
  if (Checkmated(a)) return -1;
  return a.wdl == "Win" ? 1 : a.wdl == "Loss" ? -1 : 0;
}

// 1 win, 2 draw, 3 + n: mated after n own moves, n counting to the next zeroing move.
int TotalValueOf(const FathomAnswer& a) {
  if (Checkmated(a)) return 3;
  if (a.wdl == "Win") return 1;
  if (a.wdl == "Loss") return 3 + (a.dtz + 1) / 2;
  return 2;
}

std::vector<int> Values(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<int> values;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) values.push_back(std::stoi(line.substr(prefix.size())));
  return values;
}

std::vector<std::string> LookupSession(const std::vector<std::string>& setup) {
  std::vector<std::string> lines = setup;
  for (const char* fen : OraclePositions) {
    lines.push_back(std::string("position fen ") + fen);
    lines.push_back("triple-lookup");
    lines.push_back("total-lookup");
  }
  return RunSession(TARNWICK_BINARY, lines);
}

int Men(const char* fen) {
  TestPosition pos;
  ParseFen(pos.get(), fen);
  return TablebaseMen(pos.get());
}

TEST(TablebaseOracle, SyzygyLookupsAgreeWithFathom) {
  if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
  if (FathomProgram().empty()) GTEST_SKIP() << "Debian's fathom is not installed";
  const std::vector<std::string> out = LookupSession(LoadSyzygy(true, true));
  const std::vector<int> triple = Values(out, "YorvexTripleValue ");
  const std::vector<int> total = Values(out, "YorvexTotalValue ");
  const size_t n = std::size(OraclePositions);
  ASSERT_EQ(triple.size(), n);
  ASSERT_EQ(total.size(), n);

  std::set<std::string> kinds;  // side to move, outcome
  bool fourMen = false;
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(OraclePositions[i]);
    const FathomAnswer oracle = Fathom(OraclePositions[i]);
    ASSERT_FALSE(oracle.wdl.empty()) << oracle.output;
    EXPECT_EQ(triple[i], TripleValueOf(oracle));
    EXPECT_EQ(total[i], TotalValueOf(oracle)) << "fathom: " << oracle.wdl << " dtz " << oracle.dtz;
    const int value = TripleValueOf(oracle);
    kinds.insert(std::string(std::strstr(OraclePositions[i], " w ") ? "w" : "b") +
                 (value > 0 ? "Win" : value < 0 ? "Loss" : "Draw"));
    fourMen = fourMen || Men(OraclePositions[i]) == 4;
  }
  // The table keeps covering what it is meant to.
  for (const char* kind : {"wWin", "wDraw", "wLoss", "bWin", "bDraw", "bLoss"}) EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_TRUE(fourMen);
}

#ifdef GAVIOTA_TABLE_DIR

// Gaviota's own answer as a total-base code, and its win/draw/loss.
struct GaviotaAnswer {
  bool found = false;
  int code = 0;
  int wdl = 0;
};

GaviotaAnswer Gaviota(const char* fen) {
  TestPosition pos;
  ParseFen(pos.get(), fen);
  unsigned white[8], black[8];
  unsigned char whitePieces[8], blackPieces[8];
  int w = 0, b = 0;
  constexpr unsigned char Kinds[8] = {tb_NOPIECE, tb_PAWN, tb_KNIGHT, tb_KING, tb_BISHOP, tb_BISHOP, tb_ROOK, tb_QUEEN};
  for (int sq = 0; sq < 64; ++sq) {
    const uint8_t p = pos->board[sq];
    if (!p) continue;
    if (p < 8) {
      white[w] = unsigned(sq);
      whitePieces[w++] = Kinds[p];
    } else {
      black[b] = unsigned(sq);
      blackPieces[b++] = Kinds[p & 7];
    }
  }
  white[w] = black[b] = tb_NOSQUARE;
  whitePieces[w] = blackPieces[b] = tb_NOPIECE;
  const unsigned ep = pos->state->epSquare ? pos->state->epSquare : unsigned(tb_NOSQUARE);
  unsigned info = tb_UNKNOWN, plies = 0;
  GaviotaAnswer answer;
  answer.found = tb_probe_hard(pos->whiteToMove ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, ep, tb_NOCASTLE, white, black,
                               whitePieces, blackPieces, &info, &plies) != 0;
  if (info == tb_DRAW) {
    answer.code = 2;
  } else if ((info == tb_WMATE) == (pos->whiteToMove != 0)) {
    answer.code = 1;
    answer.wdl = 1;
  } else {
    answer.code = 3 + int(plies / 2);
    answer.wdl = -1;
  }
  return answer;
}

TEST(TablebaseOracle, GaviotaLookupsAgreeWithTheGaviotaReader) {
  if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
  const std::vector<std::string> out = LookupSession({
      "setoption name TotalRootFolder value " GAVIOTA_TABLE_DIR,
      "setoption name LoadTotalBases value Load",
  });
  const std::vector<int> total = Values(out, "YorvexTotalValue ");
  ASSERT_EQ(total.size(), std::size(OraclePositions));

  const char** paths = tbpaths_init();
  paths = tbpaths_add(paths, GAVIOTA_TABLE_DIR);
  tb_init(0, tb_CP4, paths);
  tbcache_init(4 * 1024 * 1024, 0);
  int threeMen = 0;
  for (size_t i = 0; i < std::size(OraclePositions); ++i) {
    SCOPED_TRACE(OraclePositions[i]);
    if (Men(OraclePositions[i]) != 3) {
      EXPECT_EQ(total[i], -100) << "only 3-man Gaviota tables are in the folder";
      continue;
    }
    ++threeMen;
    const GaviotaAnswer oracle = Gaviota(OraclePositions[i]);
    ASSERT_TRUE(oracle.found);
    EXPECT_EQ(total[i], oracle.code);
    // Two independent sets of tables agree on the result.
    if (!FathomProgram().empty()) {
      EXPECT_EQ(oracle.wdl, TripleValueOf(Fathom(OraclePositions[i])));
    }
  }
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
  EXPECT_GE(threeMen, 10);
}

#endif

}  // namespace
