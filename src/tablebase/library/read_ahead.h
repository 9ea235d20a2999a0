// Hints to the system that a table file will be read soon, or no longer: what bulk
// loading and detaching do.
#pragma once

namespace yorvex {

// A file that is not a table is left alone.
void AdviseFile(const char* path, bool soon);

}  // namespace yorvex
