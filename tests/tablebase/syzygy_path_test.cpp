// SyzygyPath and folder lists with the real library and tables: both kinds of bases
// from one option, the count line after every load, and a quiet standard error while
// the bases are loaded, probed, unloaded and loaded again.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tablebase/tablebase_engine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* QueenEnding = "position fen 8/8/8/8/8/2k5/8/KQ6 b - - 0 1";
constexpr const char* TripleCount = "info string triple bases: 35 tables found, up to 4 pieces";
constexpr const char* TotalCount = "info string total bases: 35 tables found, up to 4 pieces";

int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

// The lookups' answers, in order.
std::vector<std::string> Lookups(const std::vector<std::string>& lines) {
  std::vector<std::string> values;
  for (const std::string& l : lines)
    if (l.rfind("YorvexTripleValue ", 0) == 0 || l.rfind("YorvexTotalValue ", 0) == 0) values.push_back(l);
  return values;
}

class SyzygyPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
    if (!fs::is_directory(SyzygyFolder())) GTEST_SKIP() << "no Syzygy tables";
  }
};

TEST_F(SyzygyPathTest, OneOptionLoadsBothKindsFromAFolderList) {
  // A folder that does not exist is left out of the list.
  const std::string list = "/nonexistent-folder:" + SyzygyFolder();
  const std::vector<std::string> out = RunSession(TARNWICK_BINARY, {
      "setoption name SyzygyPath value " + list, QueenEnding, "triple-lookup", "total-lookup",
      "setoption name SyzygyPath value", "triple-lookup", "total-lookup",
  });
  EXPECT_TRUE(HasLine(out, "info string Optional SyzygyPath " + list));
  EXPECT_EQ(CountOf(out, TripleCount), 1);
  EXPECT_EQ(CountOf(out, TotalCount), 1);
  // Black to move, a queen down: lost in both bases (a loss in n moves is 3 + n for the
  // total bases); with the empty list nothing is loaded.
  const std::vector<std::string> values = Lookups(out);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], "YorvexTripleValue -1");
  EXPECT_GT(std::stoi(values[1].substr(std::string("YorvexTotalValue ").size())), 3) << values[1];
  EXPECT_EQ(values[2], "YorvexTripleValue -100");
  EXPECT_EQ(values[3], "YorvexTotalValue -100");
}

TEST_F(SyzygyPathTest, TheFolderOptionsTakeAListAndEveryLoadIsCounted) {
  const std::string list = SyzygyFolder() + ":" + SyzygyFolder();
  const std::vector<std::string> out = RunSession(TARNWICK_BINARY, {
      "setoption name TripleRootFolder value " + list, "setoption name LoadTripleBases value load",
      "setoption name TotalRootFolder value " + list, "setoption name LoadTotalBases value LOAD",
      QueenEnding, "triple-lookup", "setoption name LoadTripleBases value Load",
  });
  // The combo values in any case, stored as listed; the same tables in two folders count once.
  EXPECT_TRUE(HasLine(out, "info string Optional LoadTripleBases Load"));
  EXPECT_TRUE(HasLine(out, "info string Optional LoadTotalBases Load"));
  EXPECT_EQ(CountOf(out, TripleCount), 1) << "the Load in force again loads nothing again";
  EXPECT_EQ(CountOf(out, TotalCount), 1);
  EXPECT_TRUE(HasLine(out, "YorvexTripleValue -1"));
}

// What scid sends at each start: after the user's SyzygyPath, every listed option again,
// in listing order, with the listed default (a button pushed, a string as NULL).
TEST_F(SyzygyPathTest, AGuiThatSendsEveryOptionAgainKeepsTheTables) {
  std::vector<std::string> lines = {"setoption name SyzygyPath value " + SyzygyFolder(), "isready"};
  int listed = 0;
  for (const std::string& option : RunSession(TARNWICK_BINARY, {"uci"})) {
    if (option.rfind("option name ", 0) != 0) continue;
    ++listed;
    const size_t type = option.find(" type ");
    const std::string name = option.substr(12, type - 12);
    const size_t value = option.find(" default ");
    if (value == std::string::npos) {
      lines.push_back("setoption name " + name);
      continue;
    }
    std::string listedDefault = option.substr(value + 9);
    listedDefault = listedDefault.substr(0, listedDefault.find(' '));
    lines.push_back("setoption name " + name + " value " +
                    (name == "SyzygyPath" ? SyzygyFolder() : listedDefault));
  }
  ASSERT_GE(listed, 62);
  // The lookups first: a go drops the commands sent while it runs.
  lines.insert(lines.end(), {"isready", QueenEnding, "triple-lookup", "total-lookup",
                             "position fen 8/8/8/8/8/2k5/8/KR6 w - - 0 1", "go depth 12"});
  const std::vector<std::string> out = RunSession(TARNWICK_BINARY, lines);
  EXPECT_FALSE(HasLine(out, "NULL not detected"));
  EXPECT_FALSE(HasLine(out, "YorvexBaseLibrary buys not in consist"));
  EXPECT_EQ(CountOf(out, TripleCount), 1) << "loaded once, never dropped or loaded again";
  EXPECT_EQ(CountOf(out, TotalCount), 1);
  // The rook ending is decided by the tables: a won score, found by probing.
  std::string last;
  for (const std::string& l : out)
    if (l.rfind("info multipv 1 ", 0) == 0) last = l;
  EXPECT_GT(InfoValue(last, "tbhits"), 0) << last;
  EXPECT_GT(InfoValue(last, "cp"), 20000) << last;
  const std::vector<std::string> values = Lookups(out);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], "YorvexTripleValue -1");
  EXPECT_NE(values[1], "YorvexTotalValue -100");
}

// SyzygyPath is an option of its own: emptying it, or turning a folder option's bases
// off, leaves the other's tables in use.
TEST_F(SyzygyPathTest, SyzygyPathAndTheFolderOptionsKeepEachOthersTables) {
  const std::vector<std::string> emptied = Lookups(RunSession(TARNWICK_BINARY, {
      "setoption name TripleRootFolder value " + SyzygyFolder(), "setoption name LoadTripleBases value Load",
      "setoption name SyzygyPath value " + SyzygyFolder(), "setoption name SyzygyPath value",
      QueenEnding, "triple-lookup", "total-lookup"}));
  ASSERT_EQ(emptied.size(), 2u);
  EXPECT_EQ(emptied[0], "YorvexTripleValue -1") << "the folder option's tables stay";
  EXPECT_EQ(emptied[1], "YorvexTotalValue -100") << "no total bases but SyzygyPath's were asked for";
  const std::vector<std::string> unloaded = Lookups(RunSession(TARNWICK_BINARY, {
      "setoption name SyzygyPath value " + SyzygyFolder(), "setoption name TripleRootFolder value " + SyzygyFolder(),
      "setoption name LoadTripleBases value Load", "setoption name LoadTripleBases value Unload",
      "setoption name TotalRootFolder value NULL", "setoption name LoadTotalBases value Off",
      QueenEnding, "triple-lookup", "total-lookup"}));
  ASSERT_EQ(unloaded.size(), 2u);
  EXPECT_EQ(unloaded[0], "YorvexTripleValue -1") << "SyzygyPath's tables stay";
  EXPECT_NE(unloaded[1], "YorvexTotalValue -100");
}

#ifdef GAVIOTA_TABLE_DIR
// A list of a Gaviota and a Syzygy folder: each reader answers from the folder of its
// format, as it does when given that folder alone.
TEST_F(SyzygyPathTest, EachReaderAnswersFromTheFolderOfItsFormat) {
  constexpr const char* QueenRook = "position fen 8/8/8/8/8/2k5/8/KQ4r1 w - - 0 1";
  const auto answers = [](const std::string& folders) {
    return Lookups(RunSession(TARNWICK_BINARY, {"setoption name SyzygyPath value " + folders, QueenEnding,
                                                "triple-lookup", "total-lookup", QueenRook, "total-lookup"}));
  };
  const std::vector<std::string> mixed = answers(std::string(GAVIOTA_TABLE_DIR) + ":" + SyzygyFolder());
  const std::vector<std::string> gaviota = answers(GAVIOTA_TABLE_DIR);
  const std::vector<std::string> syzygy = answers(SyzygyFolder());
  ASSERT_EQ(mixed.size(), 3u);
  ASSERT_EQ(gaviota.size(), 3u);
  ASSERT_EQ(syzygy.size(), 3u);
  EXPECT_EQ(mixed[0], "YorvexTripleValue -1");
  EXPECT_EQ(mixed[0], syzygy[0]);
  EXPECT_NE(gaviota[1], "YorvexTotalValue -100");
  EXPECT_EQ(mixed[1], gaviota[1]) << "the queen ending's distance to mate";
  EXPECT_NE(syzygy[2], "YorvexTotalValue -100");
  EXPECT_EQ(mixed[2], syzygy[2]) << "four men: only the Syzygy tables hold them";
}
#endif

TEST_F(SyzygyPathTest, LoadingProbingAndReloadingLeaveStandardErrorEmpty) {
  const fs::path errors = fs::temp_directory_path() / ("tarnwick-stderr-" + std::to_string(getpid()));
  EngineSession engine({"/bin/sh", "-c", std::string("exec ") + TARNWICK_BINARY + " 2>" + errors.string()});
  // A go drops the commands sent while it runs: each one waits for its best move.
  auto search = [&] {
    engine.Send("go depth 6");
    EXPECT_NE(engine.WaitForPrefix("bestmove"), "");
  };
  for (int round = 0; round < 3; ++round) {
    // Each round probes, so that the readers map tables that the next load frees.
    engine.Send("setoption name SyzygyPath value " + SyzygyFolder());
    engine.Send(QueenEnding);
    engine.Send("triple-lookup");
    engine.Send("total-lookup");
    search();
    engine.Send("setoption name SyzygyPath value");
    engine.Send("setoption name TripleRootFolder value " + SyzygyFolder());
    engine.Send("setoption name LoadTripleBases value Load");
    search();
    engine.Send("setoption name LoadTripleBases value Unload");
  }
  EXPECT_EQ(engine.Quit(), 0);
  std::ifstream file(errors);
  std::stringstream text;
  text << file.rdbuf();
  fs::remove(errors);
  EXPECT_EQ(engine.Count(TripleCount), 6);
  EXPECT_EQ(engine.Count("YorvexTripleValue -1"), 3);
  EXPECT_EQ(text.str(), "");
}

}  // namespace
