// Processor identification through CPUID.
#pragma once

bool CpuHasPopcnt();
// BMI2 with a parallel bit extract in hardware: AMD processors before Zen 3 run it in
// microcode, slower than a multiply.
bool CpuHasFastBitExtract();

// The line naming the instruction-set level ("SSE4.2 codepath selected\n" ...), or "" when the
// processor and the operating system offer AVX2.
const char* CodePathLine();
