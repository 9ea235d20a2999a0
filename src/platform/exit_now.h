// Ending the process at once: no static destructors, no library clean-up, while other
// threads may still run or wait on locks.
#pragma once

[[noreturn]] void ExitNow(int status);
