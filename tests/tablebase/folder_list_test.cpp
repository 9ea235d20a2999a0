#include "tablebase/library/folder_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ListCase {
  const char* list;
  std::vector<std::string> folders;
};

// Windows' ';' and the search path's ':' both separate; a drive letter's colon does not,
// whichever separator the path inside uses.
const ListCase Cases[] = {
    {"/a/b", {"/a/b"}},
    {"/a:/b", {"/a", "/b"}},
    {"/a;/b", {"/a", "/b"}},
    {"C:\\tables", {"C:\\tables"}},
    {"C:/tables;D:\\more", {"C:/tables", "D:\\more"}},
    {"Z:\\syzygy:/gaviota", {"Z:\\syzygy", "/gaviota"}},
    {"c:", {"c:"}},
    {"::;;/a::", {"/a"}},
    {"ab:cd", {"ab", "cd"}},
    {"1:/x", {"1", "/x"}},
    {"", {}},
};

TEST(FolderListTest, SplitsAtEitherSeparatorButNotAfterADriveLetter) {
  for (const ListCase& c : Cases) EXPECT_EQ(yorvex::SplitFolderList(c.list), c.folders) << c.list;
}

}  // namespace
