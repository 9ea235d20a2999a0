// The engine binary with and without its tablebase library: the start-up lines,
// the answers of the lookups and handlers without it, binding another library
// through LibraryFolder, and folders that hold no tables.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tablebase/binding.h"
#include "tablebase/fake_library.h"
#include "tablebase/tablebase_engine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* NoLibraryLine = "YorvexBaseLibrary buys not in consist";
// Black is to move and lost against king and queen, so a library with its tables answers the
// triple lookup with -1, which cannot be confused with the -100 given when there is no answer.
constexpr const char* QueenEnding = "position fen 8/8/8/8/8/2k5/8/KQ6 b - - 0 1";

// Compares whole lines, so a line that merely contains the text is not counted.
int CountLines(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

// A copy of the engine in a folder of its own, where no library lies beside it
// or above it.
class EngineCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name after the call.
    std::string pattern = (fs::temp_directory_path() / "tarnwick-tb-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The tests compare printed paths as text, so symbolic links in the temporary path are
    // resolved first.
    top_ = fs::canonical(pattern);
    // Start-up looks beside the engine and one folder up. The extra bin level keeps both places
    // inside the fresh folder.
    fs::create_directory(top_ / "bin");
    copy_ = top_ / "bin" / "tarnwick";
    fs::copy_file(TARNWICK_BINARY, copy_);
  }
  void TearDown() override { fs::remove_all(top_); }
  fs::path top_, copy_;
};

TEST_F(EngineCopyTest, WithoutTheLibraryTheEngineSaysSoAndPlaysOn) {
  int status = -1;
  const std::vector<std::string> out = RunSession(copy_.string(), {
      QueenEnding, "triple-lookup", "total-lookup", "mainline",
      "setoption name LoadTripleBases value Load", "ucinewgame",
      "position startpos", "go depth 2",
  }, &status);
  const std::string folder = (top_ / "bin").string();
  EXPECT_TRUE(HasLine(out, "YorvexBaseLib Dynamic_Link"));
  EXPECT_TRUE(HasLine(out, folder + "/YorvexBaseLib.so not detected"));
  EXPECT_TRUE(HasLine(out, folder + "/../YorvexBaseLib.so not detected"));
  // FirstLine gives "" when no line matches: without a library no version is printed.
  EXPECT_EQ(FirstLine(out, "YorvexBaseLib Version"), "");
  EXPECT_TRUE(HasLine(out, "YorvexTripleValue -100"));
  EXPECT_TRUE(HasLine(out, "YorvexTotalValue -100"));
  EXPECT_TRUE(HasLine(out, "info string Failure in main_line"));
  // At start-up's new game, for the option and for ucinewgame.
  EXPECT_EQ(CountLines(out, NoLibraryLine), 3);
  EXPECT_NE(FirstLine(out, "bestmove "), "");
  EXPECT_EQ(status, 0);
}

// Binds the engine folder's library from the copy, which has none of its own, then points the
// option at a missing file. The first lookup must answer -1 and the second -100, which shows that
// a failed bind also lets go of the library bound before.
TEST_F(EngineCopyTest, LibraryFolderBindsAnotherLibraryAndDropsWhatWasLoaded) {
  if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
  const std::string missing = (top_ / "none.so").string();
  // The option accepts a folder, to which YorvexBaseLib.so is added, as well as the full file name
  // used for the missing library below.
  std::vector<std::string> lines = {"setoption name LibraryFolder value " + EngineFolder()};
  for (const std::string& l : LoadSyzygy(true, false)) lines.push_back(l);
  lines.insert(lines.end(), {QueenEnding, "triple-lookup", "setoption name LibraryFolder value " + missing,
                             "triple-lookup", "setoption name LoadTripleBases value Off"});
  const std::vector<std::string> out = RunSession(copy_.string(), lines);
  EXPECT_TRUE(HasLine(out, EngineFolder() + "/YorvexBaseLib.so found (file name), to do dynamic load functions"));
  EXPECT_TRUE(HasLine(out, missing + " not detected"));
  const auto first = std::find(out.begin(), out.end(), "YorvexTripleValue -1");
  ASSERT_NE(first, out.end()) << "the bound library answers";
  // The search starts at the -1 answer, so a -100 printed before it would not satisfy the check.
  EXPECT_NE(std::find(first, out.end(), "YorvexTripleValue -100"), out.end()) << "and the next one is gone";
  EXPECT_EQ(CountLines(out, NoLibraryLine), 2) << "start-up's new game and the last option";
}

// LibraryFolder at its default (NULL as the listing writes it, or nothing) is the places
// start-up looks in, and the SyzygyPath tables are loaded into whichever library is bound.
TEST(TablebaseBinding, LibraryFolderAtItsDefaultBindsTheLibraryBesideTheEngine) {
  if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
  if (!fs::is_directory(SyzygyFolder())) GTEST_SKIP() << "no Syzygy tables";
  const std::string missing = "/nonexistent-folder/YorvexBaseLib.so";
  // The first NULL leaves the library bound at start-up in place, the missing file drops it, and
  // the second NULL binds it again. SyzygyPath is sent only once, so the later answers depend on
  // the engine loading those tables again by itself.
  const std::vector<std::string> out = RunSession(TARNWICK_BINARY, {
      "setoption name SyzygyPath value " + SyzygyFolder(), "setoption name LibraryFolder value NULL",
      QueenEnding, "triple-lookup", "setoption name LibraryFolder value " + missing, "triple-lookup",
      "setoption name LibraryFolder value NULL", "triple-lookup", "total-lookup",
  });
  EXPECT_FALSE(HasLine(out, "NULL not detected"));
  EXPECT_TRUE(HasLine(out, missing + " not detected"));
  const std::string found = EngineFolder() + "/YorvexBaseLib.so found (file name), to do dynamic load functions";
  // A third such line would mean that the first NULL had bound the library anew.
  EXPECT_EQ(CountLines(out, found), 2) << "at start-up and at the second NULL";
  std::vector<std::string> values;
  // Keeps the answers of the lookups in the order they were sent, three triple and one total, and
  // passes over start-up lines such as the version, which lack "Value ".
  for (const std::string& l : out)
    if (l.rfind("Yorvex", 0) == 0 && l.find("Value ") != std::string::npos) values.push_back(l);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], "YorvexTripleValue -1");
  EXPECT_EQ(values[1], "YorvexTripleValue -100");
  EXPECT_EQ(values[2], "YorvexTripleValue -1") << "the default library has the SyzygyPath tables again";
  // Checks only that the total lookup is answered, without fixing the number.
  EXPECT_NE(values[3], "YorvexTotalValue -100");
}

// An empty folder and a folder that does not exist are reported with different messages. In both
// cases the lookups still reply, with -100.
TEST(TablebaseBinding, FoldersWithoutTablesLeaveTheBasesUnloaded) {
  if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
  std::string pattern = (fs::temp_directory_path() / "tarnwick-empty-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // The second path is only named, not created.
  const std::string empty = pattern, missing = pattern + "/missing";
  const std::vector<std::string> out = RunSession(TARNWICK_BINARY, {
      "setoption name TripleRootFolder value " + empty, "setoption name LoadTripleBases value Load",
      "setoption name TotalRootFolder value " + missing, "setoption name LoadTotalBases value Load",
      QueenEnding, "triple-lookup", "total-lookup",
  });
  fs::remove_all(empty);
  EXPECT_TRUE(HasLine(out, "info string triple bases not loaded: no tables in " + empty));
  EXPECT_TRUE(HasLine(out, "info string total bases not loaded: no folder " + missing));
  EXPECT_TRUE(HasLine(out, "YorvexTripleValue -100"));
  EXPECT_TRUE(HasLine(out, "YorvexTotalValue -100"));
}

TEST(TablebaseBinding, APositionThatFailedValidationIsNeverProbed) {
  if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library was not built";
  // The tables are requested before the position is set, so that where they are present a -100
  // comes from the rejected position and not from unloaded bases.
  std::vector<std::string> lines = LoadSyzygy(true, true);
  // Black to move could take the White king.
  lines.insert(lines.end(), {"position fen 8/8/8/8/8/2k5/1K6/8 b - - 0 1", "triple-lookup", "total-lookup", "mainline"});
  const std::vector<std::string> out = RunSession(TARNWICK_BINARY, lines);
  EXPECT_TRUE(HasLine(out, "YorvexTripleValue -100"));
  EXPECT_TRUE(HasLine(out, "YorvexTotalValue -100"));
  EXPECT_TRUE(HasLine(out, "info string Failure in main_line"));
}

// Binding in the test's own process; afterwards the library is bound again as
// start-up binds it, so that later tests find the engine as they expect it.
class BindInProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { wasBound_ = LibraryBound; }
  // Binding and unbinding print lines, which are captured and dropped to keep them out of the test
  // output. The library is bound again only if it was bound before the test.
  void TearDown() override {
    testing::internal::CaptureStdout();
    UnbindLibrary();
    if (wasBound_) BindLibraryAtStartup();
    testing::internal::GetCapturedStdout();
  }
  uint8_t wasBound_ = 0;
};

// Tries a missing file, a library without the needed functions and, if it was built, the real one.
// The order matters: the two refusals must leave nothing bound, whatever start-up had bound
// earlier.
TEST_F(BindInProcessTest, OnlyAFileWithEveryFunctionIsBound) {
  const std::string missing = (fs::temp_directory_path() / "tarnwick-none" / "YorvexBaseLib.so").string();
  // Starts as true so that the first EXPECT_FALSE can pass only if BindLibrary really returned
  // false.
  bool bound = true;
  EXPECT_EQ(Printed([&] { bound = BindLibrary(missing.c_str()); }), missing + " not detected\n");
  EXPECT_FALSE(bound);
  EXPECT_EQ(LibraryBound, 0);

  // A real library, but not ours.
  Dl_info info;
  // dladdr names the file that holds an address, which yields a loadable library without a fixed
  // path. The cast picks the double overload of std::cos, since an overloaded name alone has no
  // single address.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(std::cos)), &info), 0);
  const std::string other = info.dli_fname;
  // The file is found and opened before its functions are looked up, so the "found" line comes
  // first and the refusal names the function that is lacking.
  EXPECT_EQ(Printed([&] { bound = BindLibrary(other.c_str()); }),
            other + " found (file name), to do dynamic load functions\n" + other +
                " lacks YorvexBaseLibStartUp, not used\n");
  EXPECT_FALSE(bound);
  EXPECT_EQ(LibraryBound, 0);
  // A refused library must leave no function pointer behind, as its code may no longer be loaded.
  EXPECT_EQ(Yorvex.HAS_TripleBase, nullptr);

  // Returns instead of skipping, because the two refusals above have already been tested.
  if (!LibraryBuilt()) return;
  const std::string ours = EngineFolder() + "/YorvexBaseLib.so";
  Printed([&] { bound = BindLibrary(ours.c_str()); });
  EXPECT_TRUE(bound);
  EXPECT_EQ(LibraryBound, 1);
  // Reads the Yorvex table as a plain array of pointers. This holds only while it begins with
  // YorvexFunctionCount function pointers and nothing in between, so a change to its members must
  // keep that count in step.
  const void* const* pointers = reinterpret_cast<const void* const*>(&Yorvex);
  for (int i = 0; i < YorvexFunctionCount; ++i) EXPECT_NE(pointers[i], nullptr) << i;
}

}  // namespace
