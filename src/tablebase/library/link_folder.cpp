#include "tablebase/library/link_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace yorvex {

namespace {

// The temporary folder, unless its name holds the Syzygy reader's list separator.
std::string TemporaryRoot() {
  const char* root = std::getenv("TMPDIR");
  if (!root || !*root || std::strchr(root, ':')) root = "/tmp";
  return root;
}

}  // namespace

LinkFolder::~LinkFolder() {
  if (path_.empty()) return;
  for (const std::string& name : names_) unlink((path_ + "/" + name).c_str());
  rmdir(path_.c_str());
}

bool LinkFolder::Create(const std::string& source, const std::vector<std::string>& names) {
  std::string pattern = TemporaryRoot() + "/yorvex-tables-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  path_ = pattern;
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
