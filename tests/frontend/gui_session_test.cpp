// The engine as a GUI sees it: the real binary on pipes.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/command_loop.h"
#include "frontend/engine_process.h"

namespace {

// Each test hands one complete input script to a fresh engine process through RunEngine, then
// checks the exit status and the lines it printed. Tests find an anchor line with IndexOf and read
// the rest at fixed offsets from it, so order matters as much as content. This table holds the
// expected uci option lines in the order they must be printed. Its %threads marker stands for a
// number that depends on the machine, which Expected fills in at run time. CpuFlag does the same
// service for banner lines that depend on the processor.
const char* const ExpectedUciOptions[] = {
    "option name Hash type spin min 1 max 65536 default 32",
    "option name PawnsHash type spin min 1 max 1024 default 32",
    "option name PawnsHashOneEighth type check default true",
    "option name PVHash type spin min 1 max 1024 default 2",
    "option name EvalHash type spin min 1 max 1048576 default 256",
    "option name RuzivurMode type check default true",
    "option name RuzivurCPUsSizings type spin min 1 max 16 default %threads",
    "option name Ponder type check default false",
    "option name VerifyNullMove type check default true",
    "option name AllowInstantMoveFromHash type check default true",
    "option name TripleRootFolder type string default NULL",
    "option name LoadTripleBases type combo default Off var Off var Load var Unload",
    "option name TotalRootFolder type string default NULL",
    "option name LoadTotalBases type combo default Off var Off var Load var Unload",
    "option name BulkLoadPlaces type string default NULL",
    "option name TripleBulkLoad type combo default Off var Off var Attach var Detach",
    "option name YorvexTotalBaseCacheSize type spin min 1 max 1024 default 1",
    "option name DynamicLoadTripleBaseCacheSize type spin min 1 max 65536 default 1",
    "option name TripleHashSize type spin min 1 max 4096 default 1",
    "option name TripleWeakProbeDepthHalfPly type spin min -10 max 255 default -10",
    "option name TripleDefiniteProbeDepthHalfPly type spin min -10 max 255 default 40",
    "option name TripleDefiniteProbeHeight type spin min 1 max 255 default 5",
    "option name LibraryFolder type string default NULL",
    "option name LoadOnWeakProbe type combo default AllWays var AllWays var UnlessPondered var Refrain",
    "option name MultiPV type spin min 1 max 250 default 1",
    "option name BishopPairScale type spin min 1 max 150 default 45",
    "option name PawnScale type spin min 50 max 200 default 100",
    "option name KnightScale type spin min 150 max 500 default 300",
    "option name WhiteLightBishop type spin min 150 max 500 default 315",
    "option name WhiteDarkBishop type spin min 150 max 500 default 310",
    "option name BlackLightBishop type spin min 150 max 500 default 310",
    "option name BlackDarkBishop type spin min 150 max 500 default 315",
    "option name RookScale type spin min 300 max 700 default 500",
    "option name QueenScale type spin min 500 max 1500 default 950",
    "option name MaterialWeighting type spin min 512 max 2048 default 1024",
    "option name KingSafetyWeighting type spin min 512 max 2048 default 1024",
    "option name StaticWeighting type spin min 512 max 2048 default 1024",
    "option name MobilityWeighting type spin min 512 max 2048 default 1024",
    "option name PawnsWeighting type spin min 512 max 2048 default 1024",
    "option name AlwaysAnalyze type check default false",
    "option name TryPVinAnalysis type check default true",
    "option name FixedAgeAnalysis type check default false",
    "option name SendCurrmove type check default false",
    "option name DoHashFull type check default true",
    "option name TimeImitateOpponent type check default false",
    "option name TimeMoreWhenLosing type check default false",
    "option name TimeMoreWhenWinning type check default false",
    "option name TimeEasyFactor type spin min 10 max 100 default 15",
    "option name TimeEasyFactorPonder type spin min 10 max 100 default 33",
    "option name TimeBattleFactor type spin min 10 max 500 default 100",
    "option name TimeOrdinaryFactor type spin min 10 max 500 default 75",
    "option name TimeAbsolutePercent type spin min 10 max 100 default 25",
    "option name TimeDesiredMillis type spin min 10 max 1000 default 40",
    "option name TimeBookExitMoves type spin min 0 max 20 default 0",
    "option name ExtraExtendInCheck type check default false",
    "option name TryLargePages type check default false",
    "option name SendHash type check default false",
    "option name UCI_Chess960 type check default false",
    "option name Threads type spin min 1 max 16 default %threads",
    "option name SyzygyPath type string default NULL",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin min 1350 max 2500 default 1350",
    "option name UCI_ShowWDL type check default false",
    "option name Clear Hash type button",
    "option name Move Overhead type spin min 0 max 5000 default 10",
};
// Counted from the table, so the offsets in the uci test follow it when a line is added or
// removed.
constexpr size_t OptionLines = sizeof(ExpectedUciOptions) / sizeof(ExpectedUciOptions[0]);
// A deliberate second statement of the count: an entry lost or added by accident stops the build.
// The ici test keeps its own number, 64, which is this one without Ponder, and has to change along
// with it.
static_assert(OptionLines == 65);

// The thread count the engine starts with: one per processor it may run on, at most 16.
int StartingThreads() {
  // A child process inherits the affinity mask on Linux, so the mask read here in the test is the
  // one the engine starts under, even when the run is pinned to a few processors.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // When the call fails the mask holds nothing usable, and the count falls back to 1.
  int count = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  // The bounds are those of the Threads option, 1 to 16: a machine with 32 processors gives 16.
  return std::clamp(count, 1, 16);
}

// An expected line with the starting thread count in place of its marker.
std::string Expected(std::string line) {
  // The marker is eight characters long, which is the 8 in the replace below. With four processors
  // "max 16 default %threads" becomes "max 16 default 4"; a line without the marker comes back
  // unchanged.
  const size_t at = line.find("%threads");
  if (at != std::string::npos) line.replace(at, 8, std::to_string(StartingThreads()));
  return line;
}

// An absent line gives lines.size(), which is no valid index. Callers therefore assert that the
// result is below the size before they use it as an anchor.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Compares whole lines, so "uciok" with anything before or after it does not count.
size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return size_t(std::count(lines.begin(), lines.end(), line));
}

// Whether /proc/cpuinfo lists the flag for the first processor.
bool CpuFlag(const std::string& flag) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // The same idiom is used throughout the tests below.
    if (line.rfind("flags", 0) != 0) continue;
    // The flags follow the colon as words separated by blanks. Splitting them compares whole
    // words, so asking for "avx" would not be answered by "avx2".
    std::istringstream words(line.substr(line.find(':') + 1));
    std::string word;
    while (words >> word)
      if (word == flag) return true;
    // The first flags line decides; the entries of further processors are not read.
    return false;
  }
  // Reached when no flags line exists or the file cannot be opened: the flag then counts as
  // absent.
  return false;
}

}  // namespace

TEST(GuiSession, BannerComesFirstInItsOrder) {
  EngineRun run = RunEngine("quit\n");
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.exitStatus, 0);
  std::vector<std::string> lines = run.Lines();
  // A code-path line precedes the banner only on a processor without AVX2.
  size_t first = CpuFlag("avx2") ? 0 : 1;
  // The banner has eight lines, three checked one by one and five from the fixed list. The highest
  // index used below is first + 7, so this assertion covers every access.
  ASSERT_GE(lines.size(), first + 8);
  if (first == 1) {
    EXPECT_NE(lines[0].find("codepath selected"), std::string::npos) << lines[0];
  }
  // The blank at the end belongs to the expected line; the id name line of the uci reply has none.
  EXPECT_EQ(lines[first], "Tarnwick K07qd x64 ");
  // Only the presence of this line is checked, since its text is not pinned.
  EXPECT_FALSE(lines[first + 1].empty());
  EXPECT_EQ(lines[first + 2], CpuFlag("popcnt") ? "hardware POPCNT supported by CPU"
                                                : "hardware POPCNT unsupported by CPU");
  const char* fixed[] = {"WINDOWS capitalist mode in severance", "Battle Mode",
                         "compiled with PREFETCH", "Capitalist multicore mode compiled",
                         "YorvexBases enabled by compile"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[first + 3 + i], fixed[i]);
}

TEST(GuiSession, UciListsIdentityEveryOptionAndUciok) {
  EngineRun run = RunEngine("uci\nquit\n");
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.exitStatus, 0);
  std::vector<std::string> lines = run.Lines();
  size_t id = IndexOf(lines, "id name Tarnwick K07qd x64");
  ASSERT_LT(id, lines.size()) << run.output;
  // Counted from the id name line: three more id lines, 65 options from id + 4 to id + 68, and
  // uciok at id + 69. That makes id + 70 lines at least.
  ASSERT_GE(lines.size(), id + 4 + OptionLines + 1);
  // Only the prefix of these three lines is fixed, not their text.
  for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(lines[id + i].rfind("id ", 0), 0u) << lines[id + i];
  for (size_t i = 0; i < OptionLines; ++i) EXPECT_EQ(lines[id + 4 + i], Expected(ExpectedUciOptions[i]));
  EXPECT_EQ(lines[id + 4 + OptionLines], "uciok");
  EXPECT_EQ(lines.size(), id + 4 + OptionLines + 1) << "nothing follows uciok";
}

TEST(GuiSession, IciListsCategoriesAndOptionsWithoutPonder) {
  EngineRun run = RunEngine("ici\nquit\n");
  ASSERT_FALSE(run.hung);
  std::vector<std::string> lines = run.Lines();
  size_t start = IndexOf(lines, "ici-echo");
  ASSERT_LT(start, lines.size()) << run.output;
  const char* header[] = {"ici-echo", "id Tarnwick K07qd x64", "sc General", "sc YorvexBases",
                          "sc Evaluation", "sc Timing", "sc Other"};
  // The 65 uci options less Ponder. After the seven header lines the options fill start + 7 to
  // start + 70, and iciok stands at start + 71.
  constexpr size_t Listed = 64;
  ASSERT_GE(lines.size(), start + 7 + Listed + 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(lines[start + i], header[i]);
  for (size_t i = start + 7; i < start + 7 + Listed; ++i) {
    EXPECT_EQ(lines[i].rfind("opt ", 0), 0u) << lines[i];
    // The blank after the name limits the match to the option called exactly Ponder.
    EXPECT_NE(lines[i].rfind("opt Ponder ", 0), 0u) << lines[i];
  }
  EXPECT_EQ(lines[start + 7 + Listed], "iciok");
  // The options of the ecosystem follow the engine's own.
  EXPECT_EQ(lines[start + 7 + 57], Expected("opt Threads General spin 1 16 %threads"));
  EXPECT_EQ(lines[start + 7 + 58], "opt SyzygyPath YorvexBases string");
  EXPECT_EQ(lines[start + 7 + 59], "opt UCI_LimitStrength Other check false");
  EXPECT_EQ(lines[start + 7 + 60], "opt UCI_Elo Other spin 1350 2500 1350");
  EXPECT_EQ(lines[start + 7 + 61], "opt UCI_ShowWDL Other check false");
  EXPECT_EQ(lines[start + 7 + 62], "opt Clear Hash General button");
  EXPECT_EQ(lines[start + 7 + 63], "opt Move Overhead Timing spin 0 5000 10");
  // One line of each listing form, in place.
  const char* samples[] = {
      "opt Hash General spin 1 65536 32",
      "opt PawnsHash General binary 1 1024 32",
      "opt PawnsHashOneEighth General check true",
      "opt VerifyNullMove Other check true",
      "opt TripleRootFolder YorvexBases directory",
      "opt LoadTripleBases YorvexBases combo Off Load Unload *Off",
      "opt BulkLoadPlaces YorvexBases string",
      "opt TripleBulkLoad YorvexBases combo Off Attach Detach *Off",
      "opt TripleWeakProbeDepthHalfPly YorvexBases spin -10 255 -10",
      "opt LoadOnWeakProbe YorvexBases combo AllWays UnlessPondered Refrain *AllWays",
      "opt TimeMoreWhenLosing Timing check false",
      "opt UCI_Chess960 Other check false",
  };
  // The samples are searched by whole line, wherever they stand. In this listing a combo names its
  // choices first and its default last, marked with a star, and a folder option has the kind
  // directory where uci says string.
  for (const char* sample : samples) EXPECT_EQ(Count(lines, sample), 1u) << sample;
  // Ponder is the eighth record; the ici listing goes straight from the seventh to the ninth.
  EXPECT_EQ(lines[start + 7 + 6], Expected("opt RuzivurCPUsSizings General spin 1 16 %threads"));
  EXPECT_EQ(lines[start + 7 + 7], "opt VerifyNullMove Other check true");
}

TEST(GuiSession, FirstExchangeEndsWithStatusZero) {
  struct Case {
    const char* input;
    const char* why;
  };
  // The four inputs must give the same output and status, whether the engine ends by quit or by
  // its input closing. The carriage return case needs the engine to drop the \r, because only
  // exact words are commands.
  const Case cases[] = {
      {"uci\nisready\nquit\n", "quit"},
      {"uci\nisready\n", "end of input"},
      {"uci\r\nisready\r\nquit\r\n", "carriage returns"},
      {"uci\nisready\nquit", "quit without its line feed"},
  };
  for (const Case& c : cases) {
    EngineRun run = RunEngine(c.input);
    ASSERT_FALSE(run.hung) << c.why;
    EXPECT_EQ(run.exitStatus, 0) << c.why;
    std::vector<std::string> lines = run.Lines();
    size_t uciok = IndexOf(lines, "uciok");
    ASSERT_LT(uciok, lines.size()) << c.why;
    // uciok must be the last line but one, so readyok follows it directly and nothing comes after.
    ASSERT_EQ(uciok + 2, lines.size()) << c.why << "\n" << run.output;
    EXPECT_EQ(lines[uciok + 1], "readyok") << c.why;
  }
}

TEST(GuiSession, LinesThatAreNoCommandAreIgnored) {
  // Only exact words count: "uci " and "isready now" are not commands, "stop" without a
  // search does nothing; the last line is the only one answered.
  EngineRun run = RunEngine("hello\nuci \nisready now\nstop\nicioff\n\nisready\n");
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.exitStatus, 0);
  std::vector<std::string> lines = run.Lines();
  EXPECT_EQ(Count(lines, "uciok"), 0u);
  // A second readyok would mean that "isready now" had been taken for isready.
  EXPECT_EQ(Count(lines, "readyok"), 1u);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "readyok");
}

TEST(GuiSession, OverlongLineIsRefusedWhole) {
  // Neither the head nor the tail of a line beyond the limit is a command.
  std::string line = "isready" + std::string(MaxLineLength, 'x') + "isready";
  EngineRun run = RunEngine(line + "\nisready\n");
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.exitStatus, 0);
  // The one answer belongs to the separate isready on the second line. It also shows that reading
  // resumes correctly at the next line feed.
  EXPECT_EQ(Count(run.Lines(), "readyok"), 1u);
  // The reported length is that of the whole line, here MaxLineLength + 14, so the engine has to
  // count the characters it does not keep.
  EXPECT_EQ(Count(run.Lines(), "info string line of " + std::to_string(line.size()) +
                                   " characters ignored: longer than " + std::to_string(MaxLineLength)),
            1u)
      << run.output;
}

// A game near the longest the rules allow, written out move by move: the search starts
// from the position after its last move, Black to move.
TEST(GuiSession, LongGameIsPlayedToItsLastMove) {
  // Both knights go out and back, so each round of four moves restores the starting position and
  // stays legal however often it is repeated. The start has 23 characters and a round adds 20: the
  // loop stops after 4999 rounds at 100003.
  std::string line = "position startpos moves";
  while (line.size() < 100000) line += " g1f3 g8f6 f3g1 f6g8";
  // One more White move leaves Black to move. A game cut off at the end of a round would have
  // White to move instead, which the final check can tell apart.
  line += " g1f3";
  // A line over the limit would be ignored whole, and the search would then say nothing about the
  // long game.
  ASSERT_LE(line.size(), size_t(MaxLineLength));
  EngineRun run = RunEngine(line + "\ngo depth 1\nisready\n");
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.exitStatus, 0);
  std::string best;
  for (const std::string& l : run.Lines())
    if (l.rfind("bestmove ", 0) == 0) best = l;
  // "bestmove " takes nine characters and a move at least four, so index 9 is the file and index
  // 10 the rank of the square the piece leaves. In "bestmove g8f6" index 10 is '8'.
  ASSERT_GE(best.size(), 13u) << run.output;
  // Black's men stand on the seventh and eighth ranks.
  EXPECT_TRUE(best[10] == '7' || best[10] == '8') << best;
}

TEST(GuiSession, LongestLineIsKeptWhole) {
  // A spin value padded with zeros: only a line kept to its last character reads 7.
  struct Case {
    size_t length;
    std::string reply;
  };
  const std::string limit = std::to_string(MaxLineLength);
  // The two cases stand on either side of the limit: a line of exactly MaxLineLength characters is
  // obeyed, and one character more gets the refusal.
  const Case cases[] = {
      {size_t(MaxLineLength), "info string Optional MultiPV 7"},
      {size_t(MaxLineLength) + 1,
       "info string line of " + std::to_string(MaxLineLength + 1) + " characters ignored: longer than " + limit},
  };
  for (const Case& c : cases) {
    std::string line = "setoption name MultiPV value ";
    // The text before the value has 29 characters and the final 7 takes one, so length - 30 zeros
    // fill the line exactly. Losing just the last character would leave a value of 0.
    line += std::string(c.length - line.size() - 1, '0');
    line += "7";
    ASSERT_EQ(line.size(), c.length);
    EngineRun run = RunEngine(line + "\nquit\n");
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(Count(run.Lines(), c.reply), 1u) << "line of " << c.length << "\n" << run.output;
  }
}
