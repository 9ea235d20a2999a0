// The private folder of links to sound tables: made, and removed by the process
// that made it, never by a process forked from it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "support/damaged_tables.h"
#include "tablebase/library/link_folder.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

class LinkFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    source_ = MakeTemporaryFolder("tarnwick-links");
    ASSERT_FALSE(source_.empty());
    const int fd = open((source_ + "/KQvK.rtbw").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  void TearDown() override { RemoveFolder(source_); }
  std::string source_;
};

TEST_F(LinkFolderTest, TheMakerRemovesIt) {
  std::string path;
  {
    yorvex::LinkFolder links;
    ASSERT_TRUE(links.Create(source_, {"KQvK.rtbw"}));
    path = links.Path();
    EXPECT_TRUE(Exists(path + "/KQvK.rtbw"));
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Exists(source_ + "/KQvK.rtbw"));
}

// A fork server's children each drop what they inherited; the parent and the
// children after them still read the tables through the folder.
TEST_F(LinkFolderTest, AForkedProcessLeavesItInPlace) {
  auto links = std::make_unique<yorvex::LinkFolder>();
  ASSERT_TRUE(links->Create(source_, {"KQvK.rtbw"}));
  const std::string path = links->Path();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    links.reset();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(Exists(path + "/KQvK.rtbw"));
  links.reset();
  EXPECT_FALSE(Exists(path));
}

}  // namespace
