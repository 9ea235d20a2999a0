/*
 * Makes a uniquely named folder under the temporary root, after sweeping that root for folders
 * whose owning process has ended. The process id written into each new name is what a later sweep
 * reads back, so the form of the name and its parsing must change together.
 */
#include "tablebase/library/link_folder_system.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace yorvex {

namespace {

// The temporary folder, unless its name holds the Syzygy reader's list separator.
std::string TemporaryRoot() {
  const char* root = std::getenv("TMPDIR");
  if (!root || !*root || std::strchr(root, ':')) root = "/tmp";
  return root;
}

constexpr const char* Prefix = "yorvex-tables-";

void RemoveLinks(const std::string& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  if (!dir) return;
  // Names that begin with a dot are skipped, "." and ".." among them.
  while (const dirent* entry = readdir(dir.get()))
    if (entry->d_name[0] != '.') unlink((path + "/" + entry->d_name).c_str());
  dir.reset();
  rmdir(path.c_str());
}

// The engine ends without unwinding, so the folders of engines that have ended are
// removed here: each name holds its process id.
void RemoveOrphans(const std::string& root) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(root.c_str()), closedir);
  if (!dir) return;
  const size_t prefixLength = std::strlen(Prefix);
  // Names are gathered first and removed after the scan, so the root does not change while readdir
  // walks it.
  std::vector<std::string> orphans;
  while (const dirent* entry = readdir(dir.get())) {
    if (std::strncmp(entry->d_name, Prefix, prefixLength) != 0) continue;
    const long owner = std::strtol(entry->d_name + prefixLength, nullptr, 10);
    // Signal 0 sends nothing and only tests that the process exists. ESRCH alone counts as ended,
    // since EPERM means it runs under another user. An id of 0 or less would address process
    // groups, so it is ruled out first.
    if (owner > 0 && kill(pid_t(owner), 0) != 0 && errno == ESRCH) orphans.push_back(entry->d_name);
  }
  dir.reset();
  for (const std::string& name : orphans) RemoveLinks(root + "/" + name);
}

}  // namespace

std::string MakeLinkFolder() {
  const std::string root = TemporaryRoot();
  RemoveOrphans(root);
  // Process 4321 under /tmp gives /tmp/yorvex-tables-4321-XXXXXX, and mkdtemp replaces the X's in
  // place.
  std::string pattern = root + "/" + Prefix + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return std::string();
  return pattern;
}

pid_t OwnProcess() { return getpid(); }

bool LinkFile(const std::string& file, const std::string& link) { return symlink(file.c_str(), link.c_str()) == 0; }

void RemoveLink(const std::string& link) { unlink(link.c_str()); }

void RemoveEmptyFolder(const std::string& folder) { rmdir(folder.c_str()); }

}  // namespace yorvex
