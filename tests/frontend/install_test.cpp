// make install: the installed engine, started through its link among the programs from
// any folder, finds its tablebase library and plays.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/engine_session.h"

namespace {

namespace fs = std::filesystem;

// Closing the child's input at once gives a program that reads it an end of file. The output is
// thrown away but must be drained before waitpid, since a child blocked on a full pipe would never
// exit. A failed spawn and a death by signal both give -1.
int RunToEnd(const std::vector<std::string>& args) {
  int toChild = -1, fromChild = -1;
  const pid_t pid = SpawnWithPipes(args, &toChild, &fromChild);
  if (pid < 0) return -1;
  close(toChild);
  char chunk[4096];
  while (read(fromChild, chunk, sizeof chunk) > 0) {
  }
  close(fromChild);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, TheInstalledEngineFindsItsLibraryThroughTheLink) {
  const fs::path built = fs::path(TARNWICK_BINARY).parent_path() / "YorvexBaseLib.so";
  if (!fs::exists(built)) GTEST_SKIP() << "the tablebase library was not built";
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string.
  std::string pattern = (fs::temp_directory_path() / "tarnwick-install-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // Links in the temporary path are resolved first, because the folder is later compared as text
  // with the path the engine prints.
  const fs::path prefix = fs::canonical(pattern);
  ASSERT_EQ(RunToEnd({CMAKE_PROGRAM, "--install", TARNWICK_BUILD_DIR, "--prefix", prefix.string()}), 0);

  const fs::path link = prefix / "bin" / "tarnwick";
  EXPECT_TRUE(fs::is_symlink(link));
  EngineSession engine(link.string());
  engine.Send("position startpos");
  engine.Send("go depth 4");
  EXPECT_NE(engine.WaitForPrefix("bestmove "), "");
  EXPECT_EQ(engine.Quit(), 0);
  const std::string folder = (prefix / "lib" / "tarnwick").string();
  EXPECT_EQ(engine.Count(folder + "/YorvexBaseLib.so found (file name)"), 1);
  EXPECT_EQ(engine.Count("YorvexBaseLib Version"), 1);
  fs::remove_all(prefix);
}

}  // namespace
