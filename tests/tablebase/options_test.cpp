// The tablebase options as setoption drives them: what each asks of the library,
// the loaded flags they leave, and the lines they print without a library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/options.h"
#include "tablebase/fake_library.h"
#include "tablebase/options.h"
#include "tablebase/probe.h"

namespace {

using Names = std::vector<std::string>;

// The trailing newline counts: the setting test looks for this text anywhere in the output, while
// the new game test compares it with the whole output.
constexpr const char* NoLibraryLine = "YorvexBaseLibrary buys not in consist\n";

// The option texts are globals, so SetUp puts them back before each test. A combo left on Load by
// an earlier test would turn the next Load into a repeat of the value in force, which calls
// nothing.
class TablebaseOptionsTest : public FakeLibraryTest {
 protected:
  void SetUp() override {
    FakeLibraryTest::SetUp();
    // Writing a zero into the first character makes each folder an empty string.
    for (char* folder : {TripleRootFolder, TotalRootFolder, BulkLoadPlaces}) folder[0] = 0;
    for (char* combo : {::LoadTripleBases, LoadTotalBases, TripleBulkLoad}) std::strcpy(combo, "Off");
    std::strcpy(LoadOnWeakProbe, "AllWays");
  }
  // setoption name <text>, with its output.
  static std::string Set(const std::string& text) {
    return Printed([&] { SetOption(text.c_str()); });
  }
};

TEST_F(TablebaseOptionsTest, WithoutTheLibraryEveryHandlerSaysSoAndDoesNothing) {
  Unbind();
  // The combos get values other than those SetUp stored, so no handler can stay silent merely
  // because its value is already in force.
  const char* settings[] = {
      "TripleRootFolder value /tables",     "LoadTripleBases value Load",
      "TotalRootFolder value /tables",      "LoadTotalBases value Load",
      "BulkLoadPlaces value /tables",       "TripleBulkLoad value Attach",
      "YorvexTotalBaseCacheSize value 64",  "DynamicLoadTripleBaseCacheSize value 64",
      "LoadOnWeakProbe value Refrain",
  };
  for (const char* setting : settings) {
    const std::string out = Set(setting);
    EXPECT_NE(out.find(NoLibraryLine), std::string::npos) << setting << ":\n" << out;
  }
  EXPECT_EQ(TriplesLoaded, 0);
  EXPECT_EQ(TotalsLoaded, 0);
  EXPECT_EQ(TripleLoadState, 0);
  // With a library bound, Refrain sets this flag to 0, so a 1 here shows that the handler left
  // before storing anything.
  EXPECT_EQ(BackgroundWhilePondering, 1) << "Refrain changed nothing";
  // The cache sizes report the value asked for, as nothing else is in force.
  EXPECT_NE(Set("YorvexTotalBaseCacheSize value 8").find("info string Optional YorvexTotalBaseCacheSize 8\n"),
            std::string::npos);
  // Checked last, so it also covers the cache size set just above.
  EXPECT_TRUE(Fake.calls.empty());
}

TEST_F(TablebaseOptionsTest, NewGameResetsTheCountersOrSaysThereIsNoLibrary) {
  EXPECT_EQ(Printed(NewGameHook), "");
  EXPECT_EQ(Fake.Names(), Names{"ResetTripleCounters"});
  Unbind();
  EXPECT_EQ(Printed(NewGameHook), NoLibraryLine);
}

// One row is a run of combo values sent from a fresh Off state with a folder already set, and what
// must have happened by its end.
struct LoadCase {
  std::vector<const char*> values;  // LoadTripleBases / LoadTotalBases, in turn
  Names calls;                      // for the triple kind; the total kind maps the names
  uint8_t loaded;
};

// Off and Unload differ when nothing is loaded: Off makes no call, while Unload still calls the
// library once. After Load and Unload, a following Off adds no further call. A value outside the
// combo's list, such as Sometimes, changes nothing.
const LoadCase LoadCases[] = {
    {{"Off"}, {}, 0},  // nothing loaded: nothing to unload
    {{"Load"}, {"Load"}, 1},
    {{"Load", "Off"}, {"Load", "Unload"}, 0},
    {{"Load", "Off", "Off"}, {"Load", "Unload"}, 0},
    {{"Unload"}, {"Unload"}, 0},
    {{"Load", "Load"}, {"Load"}, 1},  // the value in force again changes nothing
    {{"Load", "Unload", "Off"}, {"Load", "Unload"}, 0},
    {{"Sometimes"}, {}, 0},
};

// Lets one table serve both kinds: {"Load", "Unload"} becomes RegisterTotalBases,
// DeRegisterTotalBases when triple is false.
Names ForKind(const Names& calls, bool triple) {
  Names names;
  for (const std::string& c : calls) {
    if (c == "Load") names.push_back(triple ? "LoadTripleBases" : "RegisterTotalBases");
    if (c == "Unload") names.push_back(triple ? "UnLoadTripleBases" : "DeRegisterTotalBases");
  }
  return names;
}

TEST_F(TablebaseOptionsTest, LoadCombosLoadAndUnloadAsAsked) {
  for (bool triple : {true, false}) {
    const std::string kind = triple ? "Triple" : "Total";
    for (const LoadCase& c : LoadCases) {
      // c refers into the array, so the pointer difference is the row index: a failure in the
      // third triple row is traced as "Triple 2".
      SCOPED_TRACE(kind + " " + std::to_string(&c - LoadCases));
      Fake.calls.clear();
      // The rows share one fixture, so flags, states and combo texts must go back together. If a
      // row ending in Load left its text or state behind, the next row's Load would count as a
      // repeat.
      TriplesLoaded = TotalsLoaded = 0;
      TripleLoadState = TotalLoadState = 0;
      for (char* combo : {::LoadTripleBases, LoadTotalBases}) std::strcpy(combo, "Off");
      Set(kind + "RootFolder value /tables/" + kind);
      Fake.calls.clear();  // applying state 0 on the folder unloads; not under test here
      for (const char* value : c.values) Set(std::string("Load") + kind + "Bases value " + value);
      EXPECT_EQ(Fake.Names(), ForKind(c.calls, triple));
      for (const FakeCall& call : Fake.calls) {
        if (call.name == "LoadTripleBases" || call.name == "RegisterTotalBases") {
          EXPECT_EQ(call.text, "/tables/" + kind);
        }
      }
      EXPECT_EQ(triple ? TriplesLoaded : TotalsLoaded, c.loaded);
      // The other kind's flag must stay 0, which catches a handler that writes to the wrong one.
      EXPECT_EQ(triple ? TotalsLoaded : TriplesLoaded, 0);
    }
  }
}

TEST_F(TablebaseOptionsTest, AFolderOptionAppliesTheStateInForce) {
  // The folder is still empty here; this only puts Load in force, and its calls are cleared before
  // the folder changes.
  Set("LoadTripleBases value Load");
  Fake.calls.clear();
  Set("TripleRootFolder value /other");
  ASSERT_EQ(Fake.Names(), Names{"LoadTripleBases"});
  EXPECT_EQ(Fake.calls[0].text, "/other");
  EXPECT_EQ(TriplesLoaded, 1);

  // With Unload in force, a new folder leads to another unload call and no registration.
  Set("LoadTotalBases value Unload");
  Fake.calls.clear();
  Set("TotalRootFolder value /other");
  EXPECT_EQ(Fake.Names(), Names{"DeRegisterTotalBases"});
  EXPECT_EQ(TotalsLoaded, 0);
}

TEST_F(TablebaseOptionsTest, AFolderWithoutTablesLeavesTheBasesUnloaded) {
  struct Case {
    int32_t answer;
    const char* line;
  };
  const Case cases[] = {
      {0, "info string triple bases not loaded: no tables in /empty\n"},
      {YorvexNoSuchFolder, "info string triple bases not loaded: no folder /empty\n"},
      {YorvexUnusableFolder, "info string triple bases not loaded: the folder name /empty cannot be used\n"},
  };
  Set("TripleRootFolder value /empty");
  for (const Case& c : cases) {
    Fake.loadAnswer = c.answer;
    Set("LoadTripleBases value Unload");  // Load again, not the value in force
    const std::string out = Set("LoadTripleBases value Load");
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(TriplesLoaded, 0);
  }
  // The loop leaves the unusable folder code in place, so it must go back to 0 for the total bases
  // to report missing tables.
  Fake.loadAnswer = 0;
  Set("TotalRootFolder value /empty");
  EXPECT_NE(Set("LoadTotalBases value Load").find("info string total bases not loaded: no tables in /empty\n"),
            std::string::npos);
  EXPECT_EQ(TotalsLoaded, 0);
}

TEST_F(TablebaseOptionsTest, BulkLoadingAttachesAndDetachesThePlaces) {
  Set("BulkLoadPlaces value /bulk");
  // Off is in force, and setting the places applies it at once as a detach, although nothing was
  // attached.
  EXPECT_EQ(Fake.Names(), Names{"YorvexLibBulkDetachDirectory"});
  Fake.calls.clear();
  Set("TripleBulkLoad value Off");
  EXPECT_TRUE(Fake.calls.empty()) << "nothing attached, nothing to detach";
  Set("TripleBulkLoad value Attach");
  // With Attach in force, new places are attached at once, which gives the second load call. Off
  // then detaches /more, and Detach calls the library once more.
  Set("BulkLoadPlaces value /more");
  Set("TripleBulkLoad value Off");
  Set("TripleBulkLoad value Detach");
  EXPECT_EQ(Fake.Names(), (Names{"YorvexLibBulkLoadDirectory", "YorvexLibBulkLoadDirectory",
                                 "YorvexLibBulkDetachDirectory", "YorvexLibBulkDetachDirectory"}));
  ASSERT_EQ(Fake.calls.size(), 4u);
  EXPECT_EQ(Fake.calls[0].text, "/bulk");
  EXPECT_EQ(Fake.calls[1].text, "/more");
  EXPECT_EQ(Fake.calls[2].text, "/more");
}

TEST_F(TablebaseOptionsTest, CacheSizesReportTheLibrarysAnswer) {
  // The library grants 16 of the 20 asked for, and the line shows 16. An answer of 0 makes the
  // line fall back to the 20 asked for.
  Fake.cacheAnswer = 16;
  EXPECT_NE(Set("YorvexTotalBaseCacheSize value 20").find("info string Optional YorvexTotalBaseCacheSize 16\n"),
            std::string::npos);
  Fake.cacheAnswer = 0;
  EXPECT_NE(Set("DynamicLoadTripleBaseCacheSize value 20")
                .find("info string Optional DynamicLoadTripleBaseCacheSize 20\n"),
            std::string::npos);
  EXPECT_EQ(Fake.Names(), (Names{"SetCacheTotalBase", "SetCacheTripleBase"}));
  EXPECT_EQ(Fake.calls[0].value, 20);
  EXPECT_EQ(Fake.calls[1].value, 20);
}

TEST_F(TablebaseOptionsTest, LoadOnWeakProbeSetsTheBackgroundLoading) {
  struct Case {
    const char* value;
    uint8_t whilePondering;
    int32_t background;
  };
  // UnlessPondered keeps background loading on but clears the pondering flag. The order also makes
  // each row differ from the value before it, starting from SetUp's AllWays.
  const Case cases[] = {{"Refrain", 0, 0}, {"AllWays", 1, 1}, {"UnlessPondered", 0, 1}};
  for (const Case& c : cases) {
    Fake.calls.clear();
    // No row expects 7, so a handler that fails to store the flag is caught in each row.
    BackgroundWhilePondering = 7;
    Set(std::string("LoadOnWeakProbe value ") + c.value);
    EXPECT_EQ(BackgroundWhilePondering, c.whilePondering) << c.value;
    // An assertion that stops the test, since the next line reads the first call.
    ASSERT_EQ(Fake.Names(), Names{"SetLoadOnWeakProbeBackGround"}) << c.value;
    EXPECT_EQ(Fake.calls[0].value, c.background) << c.value;
  }
}

TEST_F(TablebaseOptionsTest, SearchStartAsksTheLargestTripleBase) {
  Fake.maxPieces = 5;
  TriplesLoaded = 1;
  TablebaseSearchStart();
  EXPECT_EQ(MaxTriplePieces, 5);
  TriplesLoaded = 0;
  TablebaseSearchStart();
  EXPECT_EQ(MaxTriplePieces, 0);
  // One call for two search starts: with no triple bases loaded the limit becomes 0 without asking
  // the library.
  EXPECT_EQ(Fake.Names(), Names{"GetMaximumTriplePieces"});
  Unbind();
  // A leftover limit, so that the 0 below can only come from the call itself.
  MaxTriplePieces = 3;
  EXPECT_EQ(Printed(TablebaseSearchStart), "");
  EXPECT_EQ(MaxTriplePieces, 0);
}

TEST_F(TablebaseOptionsTest, TheBackgroundLoaderPausesOnlyForAPonderItMayNotUse) {
  struct Case {
    bool pondering;
    uint8_t whilePondering;
    const char* call;
  };
  // All four combinations; only pondering with the flag at 0 pauses the loader.
  const Case cases[] = {{true, 0, "PauseBackGroundLoader"},
                        {true, 1, "AllowBackGroundLoader"},
                        {false, 0, "AllowBackGroundLoader"},
                        {false, 1, "AllowBackGroundLoader"}};
  for (const Case& c : cases) {
    Fake.calls.clear();
    BackgroundWhilePondering = c.whilePondering;
    TablebaseLoaderSwitch(c.pondering);
    EXPECT_EQ(Fake.Names(), Names{c.call}) << c.pondering << " " << int(c.whilePondering);
  }
  Unbind();
  Fake.calls.clear();
  // Unlike the option handlers, the switch prints nothing when there is no library.
  EXPECT_EQ(Printed([] { TablebaseLoaderSwitch(true); }), "");
  EXPECT_TRUE(Fake.calls.empty());
}

}  // namespace
