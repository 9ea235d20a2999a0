/*
 * Builds a temporary folder of symbolic links and removes it again. Create first clears away
 * folders left by ended processes, then makes its own and links the names one by one, recording
 * each. Drop and the destructor work from that record and delete links, not the tables they point
 * to.
 */
#include "tablebase/library/link_folder.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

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
  // Names are gathered first and removed after the listing is closed, so the folder does not
  // change while it is being read.
  std::vector<std::string> orphans;
  while (const dirent* entry = readdir(dir.get())) {
    if (std::strncmp(entry->d_name, Prefix, prefixLength) != 0) continue;
    // Parsing stops at the dash after the number: "yorvex-tables-1234-AbCdEf" gives 1234.
    const long owner = std::strtol(entry->d_name + prefixLength, nullptr, 10);
    // Signal 0 only tests whether the process exists. Another error, such as lacking permission to
    // signal it, means it may still run, so its folder stays.
    if (owner > 0 && kill(pid_t(owner), 0) != 0 && errno == ESRCH) orphans.push_back(entry->d_name);
  }
  dir.reset();
  for (const std::string& name : orphans) RemoveLinks(root + "/" + name);
}

}  // namespace

LinkFolder::~LinkFolder() {
  if (path_.empty() || owner_ != getpid()) return;
  for (const std::string& name : names_) unlink((path_ + "/" + name).c_str());
  rmdir(path_.c_str());
}

bool LinkFolder::Create(const std::string& source, const std::vector<std::string>& names) {
  const std::string root = TemporaryRoot();
  RemoveOrphans(root);
  std::string pattern = root + "/" + Prefix + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  // Set before linking, so that after a failed link the destructor still removes the links made so
  // far and the folder.
  path_ = pattern;
  owner_ = getpid();
  for (const std::string& name : names) {
    if (symlink((source + "/" + name).c_str(), (path_ + "/" + name).c_str()) != 0) return false;
    names_.push_back(name);
  }
  created_ = true;
  return true;
}

void LinkFolder::Drop(const std::string& name) {
  auto found = std::find(names_.begin(), names_.end(), name);
  if (found == names_.end()) return;
  unlink((path_ + "/" + name).c_str());
  names_.erase(found);
}

}  // namespace yorvex
