/*
 * Remembers the name of each link it makes, so that dropping a name or destroying the object
 * removes those links by name.
 */
#include "tablebase/library/link_folder.h"

#include <algorithm>

#include "tablebase/library/link_folder_system.h"

namespace yorvex {

LinkFolder::~LinkFolder() {
  if (path_.empty() || owner_ != OwnProcess()) return;
  for (const std::string& name : names_) RemoveLink(path_ + "/" + name);
  RemoveEmptyFolder(path_);
}

bool LinkFolder::Create(const std::string& source, const std::vector<std::string>& names) {
  path_ = MakeLinkFolder();
  if (path_.empty()) return false;
  // Set before the first link, so that after a failure midway the destructor still clears the
  // links made so far.
  owner_ = OwnProcess();
  for (const std::string& name : names) {
    if (!LinkFile(source + "/" + name, path_ + "/" + name)) return false;
    names_.push_back(name);
  }
  created_ = true;
  return true;
}

void LinkFolder::Drop(const std::string& name) {
  auto found = std::find(names_.begin(), names_.end(), name);
  if (found == names_.end()) return;
  RemoveLink(path_ + "/" + name);
  names_.erase(found);
}

}  // namespace yorvex
