// setoption: name matching, clamping, the allready replies, check values, bounded copies,
// and the handlers' sizes in the reply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval/eval_options.h"
#include "frontend/options.h"
#include "frontend/startup.h"
#include "frontend/time_options.h"
#include "search/search_options.h"
#include "smp/thread_options.h"
#include "tablebase/options.h"
#include "tables/memory.h"
#include "tables/table_options.h"

namespace {

// Every test drives the engine through SetOption and checks both the printed reply and the global
// variables behind it. Those globals and the tables outlive a test, because the engine is started
// once for the whole suite, so each test relies on TearDown having put the start-up values back.
class SetOptionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEngineQuiet(); }

  // Everything back to the start-up values, the table sizes included.
  void TearDown() override {
    // Read before SetOptionDefaults runs: once the variables are back at their defaults, nothing
    // would show that the tables still have another size.
    bool resized = Hash != 32 || PawnsHash != 32 || PawnsHashOneEighth != 1;
    SetOptionDefaults();
    if (resized) ResizeHash(0);
    // The cache sizes are judged by their entry counts: 256 KB in 8-byte entries is 32768, and the
    // triple cache's 1 MB is 131072.
    if (EvalCacheEntries != 256 * 1024 / 8) ResizeEvalCache(256);
    if (TripleCacheEntries != (1u << 20) / 8) ResizeTripleCache(1);
  }

  // Takes the text from the option's name onwards and returns all that SetOption printed,
  // including lines a handler adds. Googletest allows one stdout capture at a time, so this must
  // not be called while another is open.
  static std::string Reply(const std::string& text) {
    testing::internal::CaptureStdout();
    SetOption(text.c_str());
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(SetOptionTest, SpinRepliesWithTheValueInForce) {
  struct Case {
    const char* text;
    const char* reply;
    const int32_t* variable;  // null for options without one
    int32_t stored;
  };
  // Clamping comes before the comparison with the value in force. MultiPV 0 becomes 1, which is
  // already set, hence "allready 1"; 300 becomes 250, which is a change, so the reply names 250. A
  // number too large for 32 bits ends at the upper limit instead of wrapping.
  const Case cases[] = {
      {"MultiPV value 7", "info string Optional MultiPV 7\n", &MultiPV, 7},
      {"MultiPV value 0", "info string Optional MultiPV allready 1\n", &MultiPV, 1},
      {"MultiPV value 300", "info string Optional MultiPV 250\n", &MultiPV, 250},
      {"MultiPV value abc", "info string Optional MultiPV allready 1\n", &MultiPV, 1},
      {"MultiPV value 99999999999999", "info string Optional MultiPV 250\n", &MultiPV, 250},
      {"TripleDefiniteProbeDepthHalfPly value -50",
       "info string Optional TripleDefiniteProbeDepthHalfPly -10\n", &TripleDefiniteProbeDepthHalfPly,
       -10},
      {"TimeBookExitMoves value 0", "info string Optional TimeBookExitMoves allready 0\n",
       &TimeBookExitMoves, 0},
      {"  \tMultiPV value 3 \t ", "info string Optional MultiPV 3\n", &MultiPV, 3},
      // A name with a blank, as GUIs send it.
      {"Move Overhead value 250", "info string Optional Move Overhead 250\n", &MoveOverhead, 250},
      {"Move Overhead value 9000", "info string Optional Move Overhead 5000\n", &MoveOverhead, 5000},
      {"Move Overhead value 10", "info string Optional Move Overhead allready 10\n", &MoveOverhead, 10},
      // A power-of-two table size: the handler's answer replaces the value asked for.
      {"EvalHash value 1000", "info string Optional EvalHash 512\n", nullptr, 0},
      {"TripleHashSize value 3", "info string Optional TripleHashSize 2\n", nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reply(c.text), c.reply) << c.text;
    if (c.variable) {
      EXPECT_EQ(*c.variable, c.stored) << c.text;
    }
    // The replies assume start-up values in each row. Without this reset, MultiPV would still be 7
    // when 0 is sent, and the reply would be "MultiPV 1" without "allready".
    TearDown();
  }
}

TEST_F(SetOptionTest, EvalHashSizeTakesEffect) {
  Reply("EvalHash value 1000");
  // 1000 KB rounds down to 512 KB, and 512 * 1024 / 8 gives 65536 entries. The mask is one less
  // than the count, which works as an index mask only for powers of two.
  EXPECT_EQ(EvalCacheEntries, 65536u);
  EXPECT_EQ(EvalCacheMask, 65535u);
}

TEST_F(SetOptionTest, HashRoundsDownThenRepeatsAsAllready) {
  EXPECT_EQ(Reply("Hash value 100"), "info string Optional Hash 64\n");
  EXPECT_EQ(Hash, 64);
  // 64 << 16 is 4194304 entries, so 64 MB holds 16 bytes per entry.
  EXPECT_EQ(TTEntries, uint64_t(64) << 16);
  EXPECT_EQ(Reply("Hash value 64"), "info string Optional Hash allready 64\n");
  // One eighth of 64 MB of pawn hash, in 32-byte entries.
  EXPECT_EQ(PawnHashEntries, uint64_t(8) << 15);
}

// The 2 sent first is remembered although the eighth rule overrides it: the reply and the table
// say 32 / 8 = 4 MB. Switching the rule off then resizes the table to the remembered 2 MB, with no
// second PawnsHash command.
TEST_F(SetOptionTest, PawnsHashCountsOnlyWithoutTheEighthRule) {
  EXPECT_EQ(Reply("PawnsHash value 2"), "info string Optional PawnsHash 4\n")
      << "one eighth of the 32 MB Hash is in force";
  EXPECT_EQ(PawnHashEntries, uint64_t(4) << 15);
  EXPECT_EQ(Reply("PawnsHashOneEighth value false"), "info string Optional PawnsHashOneEighth false\n");
  EXPECT_EQ(PawnsHashOneEighth, 0);
  EXPECT_EQ(PawnHashEntries, uint64_t(2) << 15);
}

// The longer names begin with the shorter ones, TimeEasyFactor and PawnsHash, which a prefix match
// alone could pick. Checking that the shorter option keeps its default shows that the value went
// to the right record.
TEST_F(SetOptionTest, ExactNameBeatsAnEarlierNamesake) {
  EXPECT_EQ(Reply("TimeEasyFactorPonder value 50"), "info string Optional TimeEasyFactorPonder 50\n");
  EXPECT_EQ(TimeEasyFactorPonder, 50);
  EXPECT_EQ(TimeEasyFactor, 15);
  Reply("PawnsHashOneEighth value false");
  EXPECT_EQ(PawnsHashOneEighth, 0);
  EXPECT_EQ(PawnsHash, 32);
}

// A prefix counts in both directions: "Mult" is shorter than MultiPV, and "MultiPVs" is longer,
// yet both reach it.
TEST_F(SetOptionTest, PrefixesPickTheFirstMatchingRecord) {
  struct Case {
    const char* text;
    const char* reply;
  };
  const Case cases[] = {
      // The first option whose name begins with Time is a check option; 5 changes nothing.
      {"Time value 5", "info string Optional TimeImitateOpponent false\n"},
      {"Mult value 2", "info string Optional MultiPV 2\n"},
      {"MultiPVs value 4", "info string Optional MultiPV 4\n"},
      {"TimeEasy value 20", "info string Optional TimeEasyFactor 20\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reply(c.text), c.reply) << c.text;
    TearDown();
  }
  // The loop compares replies only, so the command is sent once more to check the variable itself.
  Reply("Time value 5");
  EXPECT_EQ(TimeImitateOpponent, 0);
}

TEST_F(SetOptionTest, UnknownAndValuelessTexts) {
  struct Case {
    const char* text;
    const char* reply;
  };
  // An unknown text is echoed whole, with the blanks around it trimmed. A known name without the
  // word "value" prints nothing and changes nothing.
  const Case cases[] = {
      {"NoSuchOption value 3", "info string Optional unknown: NoSuchOption value 3\n"},
      {"  Zebra  ", "info string Optional unknown: Zebra\n"},
      {"value 5", "info string Optional unknown: value 5\n"},
      {"", "info string Optional unknown: \n"},
      {"MultiPV", ""},
      {"Hash", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Reply(c.text), c.reply) << c.text;
  EXPECT_EQ(MultiPV, 1);
  EXPECT_EQ(Hash, 32);
}

TEST_F(SetOptionTest, CheckValues) {
  struct Case {
    const char* text;
    const char* reply;
    uint8_t stored;
  };
  // The rows depend on their order, as nothing is reset between them. "yes" arrives while Ponder
  // is 1 and leaves it at 1: a word that is neither true nor false keeps the current value, and
  // the reply shows it without "allready".
  const Case cases[] = {
      {"Ponder value true", "info string Optional Ponder true\n", 1},
      {"Ponder value true", "info string Optional Ponder allready true\n", 1},
      {"Ponder value yes", "info string Optional Ponder true\n", 1},
      {"Ponder value false", "info string Optional Ponder false\n", 0},
      {"Ponder value false", "info string Optional Ponder allready false\n", 0},
      // Check values match in any case.
      {"Ponder value TRUE", "info string Optional Ponder true\n", 1},
      {"Ponder value False", "info string Optional Ponder false\n", 0},
      {"Ponder value", "info string Optional Ponder false\n", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reply(c.text), c.reply) << c.text;
    EXPECT_EQ(Ponder, c.stored) << c.text;
  }
}

TEST_F(SetOptionTest, TextValuesAreCutToTheirBuffers) {
  struct Case {
    const char* name;
    const char* buffer;
    size_t capacity;
  };
  const Case cases[] = {
      {"TripleRootFolder", TripleRootFolder, FolderBufferSize},
      {"BulkLoadPlaces", BulkLoadPlaces, FolderBufferSize},
      {"LibraryFolder", LibraryFolder, LibraryBufferSize},
      {"LoadOnWeakProbe", LoadOnWeakProbe, ComboBufferSize},
      {"LoadTripleBases", LoadTripleBases, ComboBufferSize},
  };
  for (const Case& c : cases) {
    // Longer than any of the buffers by design. With capacity n, n - 1 characters are kept and the
    // last byte holds the terminator, so the marks at n - 2 and n - 1 expose a cut that is off by
    // one in either direction.
    std::string value(c.capacity + 100, 'a');
    value[c.capacity - 2] = 'y';  // the last character kept
    value[c.capacity - 1] = 'z';  // the first one cut
    std::string reply = Reply(std::string(c.name) + " value " + value);
    std::string kept = value.substr(0, c.capacity - 1);
    EXPECT_EQ(std::strlen(c.buffer), c.capacity - 1) << c.name;
    EXPECT_EQ(std::string(c.buffer), kept) << c.name;
    // The handler may add lines of its own after the reply.
    EXPECT_EQ(reply.rfind("info string Optional " + std::string(c.name) + " " + kept + "\n", 0), 0u)
        << c.name;
  }
}

TEST_F(SetOptionTest, ValueWordAtTheEndGivesAnEmptyValue) {
  // Starts from a non-empty text, so that the empty result proves the buffer was written.
  std::strcpy(TripleRootFolder, "old");
  std::string reply = Reply("TripleRootFolder value");
  EXPECT_EQ(reply.rfind("info string Optional TripleRootFolder \n", 0), 0u) << reply;
  EXPECT_STREQ(TripleRootFolder, "");
}

TEST_F(SetOptionTest, StringsTakeNullAsTheirDefaultAndTheValueInForceChangesNothing) {
  // Whether the handler ran: without the library it says so; with it, TripleRootFolder's
  // clears the triple cache and LoadOnWeakProbe's sets the background flag.
  const auto handlerRan = [](const std::string& text, const std::string& reply) {
    // Both marks are planted anew on each call, since a handler that ran earlier may have wiped
    // them.
    TripleCacheTable[0] = 0x1234;
    BackgroundWhilePondering = 1;
    const std::string out = Reply(text);
    EXPECT_EQ(out.rfind(reply, 0), 0u) << text << ":\n" << out;
    return out.find("YorvexBaseLibrary buys not in consist\n") != std::string::npos ||
           TripleCacheTable[0] != 0x1234 || BackgroundWhilePondering == 0;
  };
  EXPECT_TRUE(handlerRan("TripleRootFolder value /tables", "info string Optional TripleRootFolder /tables\n"));
  // The calls build on each other: this one repeats the folder just set. Unlike numbers and check
  // values, an unchanged text gets the ordinary reply without "allready", so only the handler's
  // traces tell the two cases apart.
  EXPECT_FALSE(handlerRan("TripleRootFolder value /tables", "info string Optional TripleRootFolder /tables\n"));
  EXPECT_TRUE(handlerRan("TripleRootFolder value NULL", "info string Optional TripleRootFolder \n"));
  EXPECT_STREQ(TripleRootFolder, "");
  EXPECT_FALSE(handlerRan("TripleRootFolder value NULL", "info string Optional TripleRootFolder \n"));
  EXPECT_FALSE(handlerRan("TripleRootFolder value", "info string Optional TripleRootFolder \n"));
  // Only the whole word: a folder may start with it.
  EXPECT_TRUE(handlerRan("TripleRootFolder value NULLs", "info string Optional TripleRootFolder NULLs\n"));
  // A combo value in another case is the same value.
  EXPECT_TRUE(handlerRan("LoadOnWeakProbe value refrain", "info string Optional LoadOnWeakProbe Refrain\n"));
  // Refrain is in force from the call before, and the comparison ignores case. The reply keeps
  // that spelling whatever case was sent.
  EXPECT_FALSE(handlerRan("LoadOnWeakProbe value REFRAIN", "info string Optional LoadOnWeakProbe Refrain\n"));
}

TEST_F(SetOptionTest, ClearHashEmptiesTheTablesANewGameEmpties) {
  // Each table as it is when empty, then written over.
  ClearTT();
  ClearPVHash();
  ClearPawnHash();
  ClearEvalCache();
  struct Table {
    const char* name;
    void* memory;
    size_t bytes;
    std::string empty;
  };
  Table tables[] = {
      {"transposition table", TTTable, 4096, ""},
      {"principal-variation hash", PVTable, 4096, ""},
      {"pawn hash", PawnHashTable, 4096, ""},
      {"evaluation cache", EvalCacheTable, 4096, ""},
  };
  for (Table& t : tables) {
    // The empty state is copied from the cleared table, not assumed to be zero bytes. Passing the
    // length matters, because the bytes may include zeros that would end a C string.
    t.empty.assign(static_cast<const char*>(t.memory), t.bytes);
    // Overwriting makes the tables differ from their snapshots; otherwise the comparison could
    // pass without Clear Hash doing anything.
    std::memset(t.memory, 0x5a, t.bytes);
  }
  EXPECT_EQ(Reply("Clear Hash"), "info string Button Clear Hash pushed, action worked true\n");
  for (const Table& t : tables)
    EXPECT_EQ(std::string(static_cast<const char*>(t.memory), t.bytes), t.empty) << t.name;
}

TEST_F(SetOptionTest, DefaultsMatchTheListedRecords) {
  MultiPV = 9;
  Ponder = 1;
  std::strcpy(LoadOnWeakProbe, "Refrain");
  std::strcpy(LibraryFolder, "somewhere");
  SetOptionDefaults();
  EXPECT_EQ(MultiPV, 1);
  EXPECT_EQ(Ponder, 0);
  EXPECT_STREQ(LoadOnWeakProbe, "AllWays");
  EXPECT_STREQ(LibraryFolder, "");
  // These two were not altered above. Their defaults differ, so mixing up the colours would show.
  EXPECT_EQ(WhiteLightBishopScale, 315);
  EXPECT_EQ(BlackLightBishopScale, 310);
  // The listing says 4; the engine starts with one thread per processor, at most 16.
  EXPECT_GE(RuzivurCPUsSizings, 1);
  EXPECT_LE(RuzivurCPUsSizings, 16);
}

}  // namespace
