/*
 * Stdio buffers are not flushed, so output still held there is lost.
 */
#include "platform/exit_now.h"

#include <unistd.h>

void ExitNow(int status) { _exit(status); }
