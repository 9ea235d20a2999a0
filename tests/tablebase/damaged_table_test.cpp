// Damaged table files, Syzygy and Gaviota: the engine names each one, leaves it out,
// keeps answering from the sound tables beside it and never goes down.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/damaged_tables.h"
#include "tablebase/tablebase_engine.h"

namespace {

struct DamageCase {
  const char* folder;   // "syzygy" or "gaviota"
  const char* file;
  Damage damage;
  const char* damagedFen;  // a position the damaged table covers
  const char* soundFen;    // one that only sound tables cover
};

constexpr const char* QueenWin = "8/8/8/8/8/2k5/8/KQ6 w - - 0 1";
constexpr const char* RookWin = "8/8/8/8/8/2k5/8/KR6 w - - 0 1";
constexpr const char* QueenRook = "8/8/8/8/8/2k5/8/KQ4r1 w - - 0 1";
constexpr const char* BishopKnight = "8/8/8/8/8/4k3/8/KBN5 b - - 0 1";

const DamageCase Cases[] = {
    {"syzygy", "KQvK.rtbw", Damage::Empty, QueenWin, RookWin},
    {"syzygy", "KQvK.rtbw", Damage::Truncated, QueenWin, RookWin},
    {"syzygy", "KQvK.rtbw", Damage::HeaderOnly, QueenWin, RookWin},
    {"syzygy", "KRvK.rtbw", Damage::ZeroedAfterMagic, RookWin, QueenWin},
    {"syzygy", "KQvK.rtbw", Damage::FilledWithOnes, QueenWin, RookWin},
    {"syzygy", "KQvKR.rtbw", Damage::HeaderFlipped, QueenRook, QueenWin},
    {"syzygy", "KBNvK.rtbw", Damage::BitsFlipped, BishopKnight, RookWin},
    // Every header field holds; the length the header gives does not.
    {"syzygy", "KQvKR.rtbw", Damage::IndexStepZeroed, QueenRook, QueenWin},
    {"syzygy", "KQvK.rtbz", Damage::ZeroedAfterMagic, QueenWin, RookWin},
    {"syzygy", "KQvKR.rtbz", Damage::HeaderFlipped, QueenRook, RookWin},
    {"gaviota", "kqk.gtb.cp4", Damage::Empty, QueenWin, RookWin},
    {"gaviota", "kqk.gtb.cp4", Damage::Truncated, QueenWin, RookWin},
    {"gaviota", "kqk.gtb.cp4", Damage::HeaderOnly, QueenWin, RookWin},
    {"gaviota", "krk.gtb.cp4", Damage::ZeroedAfterMagic, RookWin, QueenWin},
    {"gaviota", "kqk.gtb.cp4", Damage::HeaderFlipped, QueenWin, RookWin},
    {"gaviota", "kqk.gtb.cp4", Damage::FilledWithOnes, QueenWin, RookWin},
    {"gaviota", "kqk.gtb.cp4", Damage::BitsFlipped, QueenWin, RookWin},
};

std::string SourceFolder(const std::string& kind) {
#ifdef GAVIOTA_TABLE_DIR
  if (kind == "gaviota") return GAVIOTA_TABLE_DIR;
#endif
  return kind == "syzygy" ? SyzygyFolder() : std::string();
}

std::vector<std::string> LoadBoth(const std::string& folder) {
  return {"setoption name TripleRootFolder value " + folder, "setoption name LoadTripleBases value Load",
          "setoption name TotalRootFolder value " + folder, "setoption name LoadTotalBases value Load"};
}

struct Answers {
  std::vector<std::string> lines;
  int exitStatus = -1;
  std::string damagedTriple, damagedTotal, soundTriple, soundTotal;
};

Answers Ask(const std::string& folder, const DamageCase& c) {
  std::vector<std::string> lines = LoadBoth(folder);
  for (const char* fen : {c.damagedFen, c.soundFen}) {
    lines.push_back(std::string("position fen ") + fen);
    lines.push_back("triple-lookup");
    lines.push_back("total-lookup");
  }
  lines.push_back(std::string("position fen ") + c.damagedFen);
  lines.push_back("go depth 10");
  Answers a;
  a.lines = RunSession(TARNWICK_BINARY, lines, &a.exitStatus);
  std::vector<std::string> triples, totals;
  for (const std::string& line : a.lines) {
    if (StartsWith(line, "YorvexTripleValue ")) triples.push_back(line);
    if (StartsWith(line, "YorvexTotalValue ")) totals.push_back(line);
  }
  if (triples.size() == 2 && totals.size() == 2) {
    a.damagedTriple = triples[0], a.soundTriple = triples[1];
    a.damagedTotal = totals[0], a.soundTotal = totals[1];
  }
  return a;
}

class DamagedTables : public testing::Test {
 protected:
  void SetUp() override {
    if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library is not built";
    parent_ = MakeTemporaryFolder("tarnwick-damaged");
    ASSERT_FALSE(parent_.empty());
  }
  void TearDown() override { RemoveFolder(parent_); }
  std::string parent_;
};

// Against the same session on the sound folder: the damaged table's answers are lost
// (or, for a Gaviota block whose damage its reader survives, kept), every other answer
// stays, a search on the damaged material ends with a move, and the engine quits cleanly.
TEST_F(DamagedTables, EachIsNamedLeftOutAndTheOthersKept) {
  for (const DamageCase& c : Cases) {
    SCOPED_TRACE(std::string(c.file) + " " + DamageName(c.damage));
    const std::string source = SourceFolder(c.folder);
    if (source.empty()) {
      ADD_FAILURE() << "no " << c.folder << " tables (make test installs them)";
      continue;
    }
    const Answers sound = Ask(source, c);
    ASSERT_EQ(sound.exitStatus, 0);
    ASSERT_NE(sound.soundTotal, "YorvexTotalValue -100");

    const std::string folder = MakeDamagedFolder(parent_, source, c.file, c.damage);
    ASSERT_FALSE(folder.empty());
    const Answers damaged = Ask(folder, c);
    EXPECT_EQ(damaged.exitStatus, 0) << "the engine went down";
    EXPECT_EQ(damaged.soundTriple, sound.soundTriple);
    EXPECT_EQ(damaged.soundTotal, sound.soundTotal);
    EXPECT_FALSE(FirstLine(damaged.lines, "bestmove ").empty());

    const std::string named = "info string table " + folder + "/" + c.file + " left out: ";
    const bool leftOut = !FirstLine(damaged.lines, named).empty();
    const bool syzygy = std::string(c.folder) == "syzygy";
    const bool winDrawLoss = std::string(c.file).find(".rtbw") != std::string::npos;
    if (c.damage != Damage::BitsFlipped || syzygy) {
      EXPECT_TRUE(leftOut) << "the damaged table is not named";
    }
    // With a smaller index step the index has more entries than the file has room for.
    if (c.damage == Damage::IndexStepZeroed) {
      EXPECT_NE(FirstLine(damaged.lines, named).find("shorter than its header says"), std::string::npos);
    }
    if (leftOut) {
      // Named once for each of the two loads, and its answers gone.
      EXPECT_EQ(std::count_if(damaged.lines.begin(), damaged.lines.end(),
                              [&](const std::string& l) { return StartsWith(l, named); }),
                2);
      EXPECT_EQ(damaged.damagedTotal, "YorvexTotalValue -100");
      if (winDrawLoss) {
        EXPECT_EQ(damaged.damagedTriple, "YorvexTripleValue -100");
      }
    }
    if (!leftOut || !winDrawLoss) {
      EXPECT_EQ(damaged.damagedTriple, sound.damagedTriple);
    }
  }
}

std::vector<std::string> LinkFolders(const std::string& root) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(root.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (StartsWith(entry->d_name, "yorvex-tables-")) names.push_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// The engine ends without unwinding, so the folder of links of an engine that has
// ended is removed by the next engine that makes one.
TEST_F(DamagedTables, AnEndedEnginesLinksAreRemovedByTheNext) {
  const std::string folder = MakeDamagedFolder(parent_, SyzygyFolder(), "KQvK.rtbw", Damage::Empty);
  ASSERT_FALSE(folder.empty());
  const std::string temporary = parent_ + "/tmp";
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  const char* saved = getenv("TMPDIR");
  const std::string savedText = saved ? saved : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  RunSession(TARNWICK_BINARY, LoadBoth(folder));
  const std::vector<std::string> first = LinkFolders(temporary);
  RunSession(TARNWICK_BINARY, LoadBoth(folder));
  const std::vector<std::string> second = LinkFolders(temporary);
  if (saved) {
    setenv("TMPDIR", savedText.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first[0], second[0]);
}

// Loading the sound tables names none of them.
TEST_F(DamagedTables, SoundTablesAreAllKept) {
  for (const char* kind : {"syzygy", "gaviota"}) {
    const std::string source = SourceFolder(kind);
    if (source.empty()) continue;
    const std::vector<std::string> lines = RunSession(TARNWICK_BINARY, LoadBoth(source));
    EXPECT_EQ(FirstLine(lines, "info string table "), "") << kind;
    EXPECT_EQ(FirstLine(lines, "info string tables "), "") << kind;
  }
}

}  // namespace
