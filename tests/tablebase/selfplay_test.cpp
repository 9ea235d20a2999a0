// Won endings played by the engine against itself with the triple bases loaded:
// the search must find its way to mate, and it reports the tablebase hits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tablebase/tablebase_engine.h"

namespace {

struct Game {
  std::vector<std::string> moves;
  uint64_t mostHits = 0;
};

Game SelfPlay(const std::string& fen, int maxPlies) {
  Game game;
  EngineSession engine(TARNWICK_BINARY);
  for (const std::string& line : LoadSyzygy(true, false)) engine.Send(line);
  for (int ply = 0; ply < maxPlies; ++ply) {
    std::string position = "position fen " + fen;
    if (!game.moves.empty()) position += " moves";
    for (const std::string& m : game.moves) position += " " + m;
    engine.Send(position);
    engine.Send("go depth 10");
    const std::vector<std::string> out = engine.ReadUntil("bestmove ");
    if (out.empty() || out.back().rfind("bestmove ", 0) != 0) break;
    for (const std::string& line : out) {
      const size_t at = line.find(" tbhits ");
      if (at != std::string::npos) game.mostHits = std::max<uint64_t>(game.mostHits, std::stoull(line.substr(at + 8)));
    }
    std::istringstream words(out.back());
    std::string word, move;
    words >> word >> move;
    if (move.size() < 4 || move == "NULL" || move == "0000") break;
    game.moves.push_back(move);
  }
  engine.Quit();
  return game;
}

TEST(TablebaseSelfPlay, WonEndingsArePlayedThroughToMate) {
  if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
  // King and rook, king and pawn against king; White wins both.
  for (const char* fen : {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "8/8/8/8/2k5/8/4P3/4K3 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    const Game game = SelfPlay(fen, 160);
    EXPECT_TRUE(PlayedToMate(fen, game.moves)) << game.moves.size() << " plies";
    EXPECT_EQ(game.moves.size() % 2, 1u) << "White gives the mate";
    EXPECT_GT(game.mostHits, 0u);
  }
}

}  // namespace
