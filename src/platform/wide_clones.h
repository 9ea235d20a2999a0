// A hot routine marked with this is compiled twice, for the baseline (POPCNT and SSE4.2)
// and for processors with AVX2 and BMI1/2; the loader picks the copy for the processor
// at start-up. The results are the same: integer code only, the instructions differ.
#pragma once

// ThreadSanitizer instruments the loader's choice, which runs before its runtime is up, and
// Clang 14 (the fuzzing build's compiler) fails on these copies, and Windows' loader has no
// such choice to make: these get the baseline only.
#if defined(__SANITIZE_THREAD__) || defined(__clang__) || defined(_WIN32)
#define WIDE_CLONES
#else
#define WIDE_CLONES __attribute__((target_clones("default", "arch=x86-64-v3")))
#endif
