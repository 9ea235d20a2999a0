// Windows takes no such hint for a file that is read, not mapped, here: the readers map
// the tables and the system pages them in on first use, as it would anyway.
#include "tablebase/library/read_ahead.h"

namespace yorvex {

void AdviseFile(const char*, bool) {}

}  // namespace yorvex
