// A private folder of links to the sound tables of a folder: the readers find
// tables by name in the folders they are given, so a damaged file is kept from
// them by giving them this folder instead.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace yorvex {

class LinkFolder {
 public:
  LinkFolder() = default;
  LinkFolder(const LinkFolder&) = delete;
  LinkFolder& operator=(const LinkFolder&) = delete;
  // Removes the folder, in the process that made it only: a forked process that
  // ends must leave its parent's folder in place.
  ~LinkFolder();

  // Links every named file of the source folder; false when the folder cannot be made.
  bool Create(const std::string& source, const std::vector<std::string>& names);
  void Drop(const std::string& name);
  const std::string& Path() const { return path_; }
  bool Created() const { return created_; }

 private:
  std::string path_;
  bool created_ = false;
  pid_t owner_ = 0;
  std::vector<std::string> names_;
};

}  // namespace yorvex
