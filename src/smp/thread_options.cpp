#include "smp/thread_options.h"

// The start-up sequence sets the defaults; these initial values match them.
int32_t RuzivurCPUsSizings = 4;
