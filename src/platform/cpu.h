// Processor identification through CPUID.
#pragma once

bool CpuHasPopcnt();

// The line naming the instruction-set level ("SSE4.2 codepath selected\n" ...), or "" when the
// processor and the operating system offer AVX2.
const char* CodePathLine();
