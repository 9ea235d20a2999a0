// Table files that pass for sound and are not, or change after loading: a bit flipped
// at a chosen place, a file cut by 64·k bytes, a file under another material's name,
// a file cut while the engine has it mapped. Whatever the damage, the engine stays up
// and each answer is the sound file's, or the file is named and left out.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/damaged_tables.h"
#include "tablebase/tablebase_engine.h"

namespace {

std::string GaviotaSource() {
#ifdef GAVIOTA_TABLE_DIR
  return GAVIOTA_TABLE_DIR;
#else
  return "";
#endif
}

enum class Change { Flip, Cut, Rename };

struct ChangeCase {
  bool gaviota;
  const char* file;     // the file changed, or the name a copy is put under
  Change change;
  long amount;          // Flip: byte offset (negative: from the end); Cut: bytes taken off
  int bit;              // Flip: the bit
  const char* from;     // Rename: the file copied under the name
};

// The flip that crashed the reader once (F1), flips in each part of a Syzygy file
// (header, index, block lengths, blocks, trailer, a single-valued table's value) and of
// a Gaviota file (header, block index, blocks), every cut of 64·k bytes for k up to 4 and the two that kept the old
// size rule (F4), and renames across materials (F3).
const ChangeCase Cases[] = {
    {false, "KRvKP.rtbw", Change::Flip, 19755, 6, nullptr},
    {false, "KRvKP.rtbw", Change::Flip, 4, 5, nullptr},
    {false, "KRvKP.rtbw", Change::Flip, 600, 0, nullptr},
    {false, "KRvKP.rtbw", Change::Flip, 1500, 3, nullptr},
    {false, "KRvKP.rtbw", Change::Flip, 60000, 1, nullptr},
    {false, "KRvKP.rtbw", Change::Flip, -3, 7, nullptr},
    {false, "KQvK.rtbz", Change::Flip, 200, 2, nullptr},
    {false, "KBNvK.rtbw", Change::Flip, 3000, 4, nullptr},
    // The one value of a table that holds a single one: a draw turned into a loss.
    {false, "KNvK.rtbw", Change::Flip, 13, 1, nullptr},
    {false, "KQvKP.rtbw", Change::Cut, 64, 0, nullptr},
    {false, "KQvKP.rtbw", Change::Cut, 128, 0, nullptr},
    {false, "KQvKP.rtbw", Change::Cut, 192, 0, nullptr},
    {false, "KQvKP.rtbw", Change::Cut, 256, 0, nullptr},
    {false, "KRvKP.rtbw", Change::Cut, 4480, 0, nullptr},
    {false, "KRvKP.rtbz", Change::Cut, 64, 0, nullptr},
    {false, "KRvK.rtbw", Change::Rename, 0, 0, "KQvK.rtbw"},
    {false, "KQvKP.rtbw", Change::Rename, 0, 0, "KRvKP.rtbw"},
    {true, "kqk.gtb.cp4", Change::Flip, 0x30, 2, nullptr},
    {true, "kqk.gtb.cp4", Change::Flip, 0x100, 5, nullptr},
    {true, "kqk.gtb.cp4", Change::Flip, 5000, 1, nullptr},
    {true, "kqk.gtb.cp4", Change::Flip, -2, 6, nullptr},
    {true, "krk.gtb.cp4", Change::Cut, 64, 0, nullptr},
    {true, "krk.gtb.cp4", Change::Cut, 128, 0, nullptr},
    {true, "krk.gtb.cp4", Change::Cut, 192, 0, nullptr},
    {true, "kqk.gtb.cp4", Change::Rename, 0, 0, "kpk.gtb.cp4"},
    {true, "kqk.gtb.cp4", Change::Rename, 0, 0, "krk.gtb.cp4"},
    {true, "krk.gtb.cp4", Change::Rename, 0, 0, "kbk.gtb.cp4"},
    {true, "kpk.gtb.cp4", Change::Rename, 0, 0, "kqk.gtb.cp4"},
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The men of a table's material, kings first, White in upper case.
std::string MenOf(const std::string& file, bool gaviota) {
  std::string men;
  if (gaviota) {
    const std::string stem = file.substr(0, file.find('.'));
    const size_t second = stem.find('k', 1);
    for (size_t i = 0; i < stem.size(); ++i)
      men += i < second ? char(std::toupper(stem[i])) : stem[i];
  } else {
    const std::string stem = file.substr(0, file.find('.'));
    const size_t v = stem.find('v');
    for (size_t i = 0; i < stem.size(); ++i)
      if (i != v) men += i < v ? stem[i] : char(std::tolower(stem[i]));
  }
  return men;
}

// Placements of the men, the same on every run; some are not legal, which the engine
// reports the same way for the sound and the changed folder.
std::vector<std::string> Placements(const std::string& men, int count) {
  std::mt19937 random(12345);
  std::vector<std::string> fens;
  while (int(fens.size()) < count) {
    char board[64] = {};
    for (char man : men) {
      int square;
      do {
        square = int(random() % 64);
      } while (board[square] || ((man == 'P' || man == 'p') && (square < 8 || square >= 56)));
      board[square] = man;
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        const char man = board[rank * 8 + file];
        if (!man) {
          ++empty;
          continue;
        }
        if (empty) fen += char('0' + empty);
        empty = 0;
        fen += man;
      }
      if (empty) fen += char('0' + empty);
      if (rank) fen += '/';
    }
    fen += random() % 2 ? " w - - 0 1" : " b - - 0 1";
    fens.push_back(fen);
  }
  return fens;
}

std::vector<std::string> LoadLines(bool gaviota, const std::string& folder) {
  if (!gaviota) return {"setoption name SyzygyPath value " + folder};
  return {"setoption name TotalRootFolder value " + folder, "setoption name LoadTotalBases value Load"};
}

struct Answers {
  std::vector<std::string> values;
  std::vector<std::string> lines;
  int exitStatus = -1;
};

Answers Ask(bool gaviota, const std::string& folder, const std::vector<std::string>& fens) {
  std::vector<std::string> lines = LoadLines(gaviota, folder);
  for (const std::string& fen : fens) {
    lines.push_back("position fen " + fen);
    if (!gaviota) lines.push_back("triple-lookup");
    lines.push_back("total-lookup");
  }
  // A search over the material probes it from every node.
  lines.push_back("position fen " + fens.front());
  lines.push_back("go depth 8");
  Answers a;
  a.lines = RunSession(TARNWICK_BINARY, lines, &a.exitStatus);
  for (const std::string& line : a.lines)
    if (StartsWith(line, "YorvexTripleValue ") || StartsWith(line, "YorvexTotalValue ")) a.values.push_back(line);
  return a;
}

// A folder of links to the sound files with the changed one in place of its own.
std::string ChangedFolder(const std::string& parent, const std::string& source, const ChangeCase& c) {
  const std::string folder = parent + "/" + std::to_string(&c - Cases);
  if (mkdir(folder.c_str(), 0700) != 0) return "";
  std::vector<uint8_t> bytes = ReadFile(source + "/" + (c.change == Change::Rename ? c.from : c.file));
  if (bytes.empty()) return "";
  if (c.change == Change::Flip) {
    const long at = c.amount < 0 ? long(bytes.size()) + c.amount : c.amount;
    if (at < 0 || at >= long(bytes.size())) return "";
    bytes[size_t(at)] ^= uint8_t(1 << c.bit);
  } else if (c.change == Change::Cut) {
    if (size_t(c.amount) >= bytes.size()) return "";
    bytes.resize(bytes.size() - size_t(c.amount));
  }
  if (!WriteFile(folder + "/" + c.file, bytes)) return "";
  // Every other file of the source, by link.
  DIR* dir = opendir(source.c_str());
  if (!dir) return "";
  bool linked = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == c.file) continue;
    linked = linked && symlink((source + "/" + name).c_str(), (folder + "/" + name).c_str()) == 0;
  }
  closedir(dir);
  return linked ? folder : "";
}

class ChangedTables : public testing::Test {
 protected:
  void SetUp() override {
    if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library is not built";
    parent_ = MakeTemporaryFolder("tarnwick-changed");
    ASSERT_FALSE(parent_.empty());
  }
  void TearDown() override { RemoveFolder(parent_); }
  std::string parent_;
};

TEST_F(ChangedTables, EachAnswersAsTheSoundFileOrIsNamedAndLeftOut) {
  int namedCount = 0;
  for (const ChangeCase& c : Cases) {
    const std::string source = c.gaviota ? GaviotaSource() : SyzygyFolder();
    SCOPED_TRACE(std::string(c.file) + (c.change == Change::Flip   ? " flip at " + std::to_string(c.amount)
                                        : c.change == Change::Cut ? " cut by " + std::to_string(c.amount)
                                                                  : std::string(" copied from ") + c.from));
    if (source.empty()) {
      ADD_FAILURE() << "no Gaviota tables (make test installs them)";
      continue;
    }
    const std::vector<std::string> fens = Placements(MenOf(c.file, c.gaviota), 40);
    const Answers sound = Ask(c.gaviota, source, fens);
    ASSERT_EQ(sound.exitStatus, 0);
    ASSERT_EQ(sound.values.size(), fens.size() * (c.gaviota ? 1 : 2));

    const std::string folder = ChangedFolder(parent_, source, c);
    ASSERT_FALSE(folder.empty());
    const Answers changed = Ask(c.gaviota, folder, fens);
    EXPECT_EQ(changed.exitStatus, 0) << "the engine went down";
    EXPECT_FALSE(FirstLine(changed.lines, "bestmove ").empty());
    ASSERT_EQ(changed.values.size(), sound.values.size());
    const std::string named = "info string table " + folder + "/" + c.file + " left out: ";
    const bool leftOut = !FirstLine(changed.lines, named).empty() ||
                         !FirstLine(changed.lines, std::string("info string table ") + c.file + " left out: ").empty();
    namedCount += leftOut;
    for (size_t i = 0; i < sound.values.size(); ++i) {
      const bool failed = changed.values[i].find(" -100") != std::string::npos;
      if (leftOut && failed) continue;
      EXPECT_EQ(changed.values[i], sound.values[i]) << fens[i / (c.gaviota ? 1 : 2)];
    }
    // A change in the part of the file that is never read may keep every answer; a
    // rename or a cut is always seen.
    if (c.change != Change::Flip) {
      EXPECT_TRUE(leftOut) << "not named";
    }
  }
  // Most flips are seen too.
  EXPECT_GE(namedCount, int(std::size(Cases)) - 3);
}

// F2: a table cut to nothing while the engine has it mapped, between two lookups and
// before a search that probes it. The engine runs in a child that the test feeds.
TEST_F(ChangedTables, FileCutAfterLoadingIsNamedAndTheEngineGoesOn) {
  const std::string folder = parent_ + "/cut";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::vector<uint8_t> krp = ReadFile(SyzygyFolder() + "/KRvKP.rtbw");
  ASSERT_FALSE(krp.empty());
  ASSERT_TRUE(WriteFile(folder + "/KRvKP.rtbw", krp));
  for (const char* name : {"KRvK.rtbw", "KRvK.rtbz", "KQvK.rtbw", "KRvKP.rtbz", "KPvK.rtbw", "KPvK.rtbz",
                           "KQvKR.rtbw", "KRvKR.rtbw", "KQvKP.rtbw", "KQvK.rtbz"})
    ASSERT_EQ(symlink((SyzygyFolder() + "/" + name).c_str(), (folder + "/" + name).c_str()), 0);

  int toEngine[2], fromEngine[2];
  ASSERT_EQ(pipe(toEngine), 0);
  ASSERT_EQ(pipe(fromEngine), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(toEngine[0], 0);
    dup2(fromEngine[1], 1);
    close(toEngine[1]);
    close(fromEngine[0]);
    execl(TARNWICK_BINARY, TARNWICK_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toEngine[0]);
  close(fromEngine[1]);
  FILE* in = fdopen(toEngine[1], "w");
  FILE* out = fdopen(fromEngine[0], "r");
  ASSERT_TRUE(in && out);
  std::vector<std::string> lines;
  auto send = [&](const std::string& line) {
    std::fprintf(in, "%s\n", line.c_str());
    std::fflush(in);
  };
  // Reads up to the line that starts with the prefix; false at the end of output.
  auto readUntil = [&](const std::string& prefix) {
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, out)) {
      std::string line = buffer;
      line.erase(line.find_last_not_of("\r\n") + 1);
      lines.push_back(line);
      if (StartsWith(line, prefix)) return true;
    }
    return false;
  };
  send("setoption name SyzygyPath value " + folder);
  send("position fen 8/8/3k4/8/2p5/8/1R6/K7 w - - 0 1");
  send("triple-lookup");
  ASSERT_TRUE(readUntil("YorvexTripleValue "));
  EXPECT_NE(lines.back(), "YorvexTripleValue -100");

  ASSERT_EQ(truncate((folder + "/KRvKP.rtbw").c_str(), 0), 0);
  send("position fen 8/8/8/5k2/8/1p6/8/K5R1 b - - 0 1");
  send("triple-lookup");
  ASSERT_TRUE(readUntil("YorvexTripleValue "));
  EXPECT_EQ(lines.back(), "YorvexTripleValue -100");
  send("position fen 8/8/3k4/8/2p5/8/1R6/K7 w - - 0 1");
  send("go depth 10");
  ASSERT_TRUE(readUntil("bestmove "));
  send("quit");
  int status = -1;
  waitpid(child, &status, 0);
  std::fclose(in);
  std::fclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the engine went down";
  const std::string named = "info string table " + folder + "/KRvKP.rtbw left out: its reader faulted reading it";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), named), 1) << "named once";
}

}  // namespace
