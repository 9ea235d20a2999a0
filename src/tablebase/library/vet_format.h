// What the readers take on trust in a table file, checked before they see it: the
// magic, the size rules and the header of each format.
#pragma once

#include <string>

namespace yorvex {

// Why the file cannot be a table of the kind its name gives, or null when its
// layout holds together.
const char* FormatFault(const std::string& path, const std::string& name);

}  // namespace yorvex
