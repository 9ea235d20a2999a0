// The fuzz target: the engine itself, reading its commands from standard input,
// with the fork server started once the tables are built, before the search threads
// (a forked child has only the thread that forked). An input is a command script; the
// engine's own exits (quit, end of input, a fatal FEN or move) end it normally, so only
// a signal or a sanitizer report counts as a crash.
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/command_loop.h"
#include "frontend/startup.h"
#include "smp/thread_options.h"
#include "smp/threads.h"
#include "support/damaged_tables.h"
#include "tablebase/binding.h"
#include "tables/memory.h"
#include "tables/table_options.h"

namespace {

// The seed scripts load these folders by name.
constexpr const char* DamagedRoot = "/tmp/tarnwick-fuzz-tables";

struct DamagedCase {
  bool gaviota;
  const char* file;
  Damage damage;
};

constexpr DamagedCase Cases[] = {
    {false, "KQvK.rtbw", Damage::Empty},
    {false, "KQvK.rtbw", Damage::Truncated},
    {false, "KQvK.rtbw", Damage::HeaderOnly},
    {false, "KQvK.rtbw", Damage::ZeroedAfterMagic},
    {false, "KQvKR.rtbw", Damage::HeaderFlipped},
    {false, "KBNvK.rtbw", Damage::BitsFlipped},
    {false, "KQvKR.rtbw", Damage::IndexStepZeroed},
    {false, "KQvK.rtbz", Damage::FilledWithOnes},
    {true, "kqk.gtb.cp4", Damage::Empty},
    {true, "kqk.gtb.cp4", Damage::Truncated},
    {true, "kqk.gtb.cp4", Damage::ZeroedAfterMagic},
    {true, "kqk.gtb.cp4", Damage::HeaderFlipped},
    {true, "kqk.gtb.cp4", Damage::FilledWithOnes},
    {true, "kqk.gtb.cp4", Damage::BitsFlipped},
};

// A few sound tables beside each damaged one, so that loading stays quick.
const std::vector<std::string> SyzygyCompanions = {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz",
                                                   "KQvKR.rtbz", "KBNvK.rtbz"};
const std::vector<std::string> GaviotaCompanions = {"krk.gtb.cp4", "kpk.gtb.cp4"};

// Built aside and moved into place whole, so that fuzzers started together agree.
void BuildDamagedTables() {
  struct stat info;
  if (stat(DamagedRoot, &info) == 0) return;
  const std::string aside = MakeTemporaryFolder("tarnwick-fuzz-build");
  if (aside.empty()) return;
  for (const DamagedCase& c : Cases) {
    const std::string source = c.gaviota ? GAVIOTA_TABLE_DIR : std::string(SHARED_DIR) + "/tablebases/syzygy";
    std::vector<std::string> companions;
    for (const std::string& name : c.gaviota ? GaviotaCompanions : SyzygyCompanions)
      if (name != c.file) companions.push_back(name);
    if (MakeDamagedFolder(aside, source, c.file, c.damage, &companions).empty())
      std::fprintf(stderr, "cannot build the damaged %s (%s)\n", c.file, DamageName(c.damage));
  }
  if (rename(aside.c_str(), DamagedRoot) != 0) RemoveFolder(aside);
}

// Vets every damaged folder once, here: the library keeps its verdicts, and the
// private folders of the sound tables, so that an input that loads one of them
// finds it vetted, as a second load in one engine does. What the library prints
// goes nowhere.
void VetDamagedTables() {
  if (!LibraryBound) return;
  std::fflush(stdout);
  const int saved = dup(1), quiet = open("/dev/null", O_WRONLY);
  if (saved < 0 || quiet < 0) {
    if (saved >= 0) close(saved);
    if (quiet >= 0) close(quiet);
    return;
  }
  dup2(quiet, 1);
  if (DIR* root = opendir(DamagedRoot)) {
    while (const dirent* entry = readdir(root)) {
      if (entry->d_name[0] == '.') continue;
      const std::string folder = std::string(DamagedRoot) + "/" + entry->d_name;
      Yorvex.LoadTripleBases(folder.c_str());
    }
    closedir(root);
  }
  Yorvex.UnLoadTripleBases();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(quiet);
}

}  // namespace

// Outside the namespace: the fork server's entry is declared where this expands.
void StartForkServer() {
  VetDamagedTables();
  // Thread start-up polls in short sleeps; the default slack of 50 us would double them.
  prctl(PR_SET_TIMERSLACK, 1UL);
  // Small tables make every fork cheap; an input may size them as it likes.
  Hash = 1;
  PawnsHash = 1;
  ResizeHash(Hash);
  ResizePawnHash(PawnsHash);
  // Below a huge page, so the first write of an input copies a small page, not a huge one.
  ResizePVHash(1);
  // A search writes its evaluation cache all over: each page it touches is one more fault.
  ResizeEvalCache(16);
#ifdef __AFL_HAVE_MANUAL_CONTROL
  __AFL_INIT();
#endif
  // Every input starts threads anew, at its first search; one search thread, as on a
  // single core, unless the input asks for more.
  RuzivurCPUsSizings = 1;
  DeferFirstThreadStart = true;
}

int main() {
  BuildDamagedTables();
  BeforeThreadsStart = StartForkServer;
  InitEngine();
  for (;;) ReadCommandLine(&RootPosition);
}
