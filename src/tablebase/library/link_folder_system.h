// What a folder of links needs of the system: a private folder in the temporary folder
// (the folders that ended engines left there are removed first), links, and removal.
#pragma once

#include <sys/types.h>

#include <string>

namespace yorvex {

// The new folder's path, empty when none can be made.
std::string MakeLinkFolder();
pid_t OwnProcess();
bool LinkFile(const std::string& file, const std::string& link);
void RemoveLink(const std::string& link);
void RemoveEmptyFolder(const std::string& folder);

}  // namespace yorvex
