// What tells one version of a file from another: a file rewritten or replaced changes
// its size, its time or its identity on the disk.
#pragma once

#include <string>

namespace yorvex {

// Empty-valued fields for a file that cannot be read.
std::string FileIdentity(const std::string& path);

}  // namespace yorvex
