// The number of search threads, as the option sets it (1..16). Written only while
// no search runs; the handler restarts the threads.
#pragma once

#include <cstdint>

extern int32_t RuzivurCPUsSizings;
