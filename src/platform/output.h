// Protocol output: every line goes out whole and is flushed at once.
#pragma once

#include <cinttypes>
#include <cstdio>

// Formats under the output lock and flushes.
void SendOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Plain print for the few outputs that bypass the lock (banner, diagnostics); still flushed,
// since standard output to a pipe is fully buffered.
void PrintUnlocked(const char* format, ...) __attribute__((format(printf, 1, 2)));
