// Weak stand-ins for the tablebase services of the driver; the tablebase module's own
// definitions replace them.
#include "search/tb_root.h"

#define PENDING __attribute__((weak))

PENDING bool TBRootCheck(Position*) { return false; }
PENDING void TablebaseSearchStart() {}
PENDING void TablebaseLoaderSwitch(bool) {}
