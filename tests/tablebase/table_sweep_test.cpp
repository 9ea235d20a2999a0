// A short run of tools/table_sweep: random bit flips in every kind of table file, each
// damaged file loaded and probed by the engine. Its long runs are for measuring; this
// one keeps the tool working and the engine standing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tablebase/tablebase_engine.h"

namespace {

TEST(TableSweep, ShortSweepFindsNoCrashAndNoWrongValue) {
  if (!LibraryBuilt()) GTEST_SKIP() << "the tablebase library is not built";
  std::string command = std::string("python3 ") + TARNWICK_SOURCE_DIR + "/tools/table_sweep --engine " +
                        TARNWICK_BINARY + " --syzygy " + SyzygyFolder() +
                        " --syzygy-runs 8 --gaviota-runs 4 --probes 40";
#ifdef GAVIOTA_TABLE_DIR
  command += std::string(" --gaviota ") + GAVIOTA_TABLE_DIR;
#else
  command += " --gaviota-runs 0";
#endif
  std::string output;
  FILE* sweep = popen((command + " 2>&1").c_str(), "r");
  ASSERT_NE(sweep, nullptr);
  char line[4096];
  while (std::fgets(line, sizeof line, sweep)) output += line;
  const int status = pclose(sweep);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("syzygy: 8 runs, 0 crashes"), std::string::npos) << output;
  EXPECT_EQ(output.find("crash:"), std::string::npos) << output;
  // With 20 flips a file, the damaged table is named and left out before it answers:
  // the Syzygy and the Gaviota line both count no wrong value.
  int clean = 0;
  for (size_t at = output.find(" 0 runs with wrong values; 0 of "); at != std::string::npos;
       at = output.find(" 0 runs with wrong values; 0 of ", at + 1))
    ++clean;
  EXPECT_EQ(clean, 2) << output;
}

}  // namespace
