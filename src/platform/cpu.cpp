/*
 * Queries CPUID afresh on each call and turns its feature bits into answers about the processor.
 * ReadFeatures gathers the flags in one record, which stays all false when leaf 1 is not offered.
 * CodePathLine tests that record from the oldest extension to the newest and returns at the first
 * gap, so a later flag counts only when the earlier ones are present.
 */
#include "platform/cpu.h"

#include <cpuid.h>

#include <cstdint>

namespace {

struct CpuFeatures {
  bool sse3, ssse3, sse41, sse42, popcnt, avx, pclmul, aes, osxsave, avx2;
};

// The instruction faults unless the operating system has enabled XSAVE, so osxsave must be tested
// before the call.
uint64_t ReadXcr0() {
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t(hi) << 32) | lo;
}

CpuFeatures ReadFeatures() {
  CpuFeatures f{};
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  f.sse3 = ecx & bit_SSE3;
  f.pclmul = ecx & bit_PCLMUL;
  f.ssse3 = ecx & bit_SSSE3;
  f.sse41 = ecx & bit_SSE4_1;
  f.sse42 = ecx & bit_SSE4_2;
  f.popcnt = ecx & bit_POPCNT;
  f.aes = ecx & bit_AES;
  f.osxsave = ecx & bit_OSXSAVE;
  f.avx = ecx & bit_AVX;
  // Leaf 7 overwrites ecx, so it is read only after the leaf 1 flags are stored.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) f.avx2 = ebx & bit_AVX2;
  return f;
}

}  // namespace

bool CpuHasPopcnt() { return ReadFeatures().popcnt; }

bool CpuHasFastBitExtract() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) || !(ebx & bit_BMI2)) return false;
  __get_cpuid(0, &eax, &ebx, &ecx, &edx);
  // "AuthenticAMD" and "HygonGenuine", vendor words in EBX, EDX, ECX order.
  const bool amd = (ebx == 0x68747541 && edx == 0x69746E65 && ecx == 0x444D4163) ||
                   (ebx == 0x6F677948 && edx == 0x6E65476E && ecx == 0x656E6975);
  if (!amd) return true;
  __get_cpuid(1, &eax, &ebx, &ecx, &edx);
  // The extended family is added only when the base family is 15: 0xF + 0xA gives 0x19, the lowest
  // family accepted below.
  const unsigned family = ((eax >> 8) & 0xF) + (((eax >> 8) & 0xF) == 0xF ? (eax >> 20) & 0xFF : 0);
  return family >= 0x19;
}

const char* CodePathLine() {
  const CpuFeatures f = ReadFeatures();
  if (!f.sse3) return "SSE2 codepath selected\n";
  if (!f.ssse3) return "SSE3 codepath selected\n";
  if (!f.sse41) return "SSSE3 codepath selected\n";
  if (!f.popcnt || !f.sse42) return "SSE4.1 codepath selected\n";
  // The AVX registers are usable only when the OS saves them: XCR0 bits 1 (SSE) and 2 (AVX).
  const bool avxState = f.osxsave && (ReadXcr0() & 6) == 6;
  if (!avxState || !f.avx || !f.pclmul || !f.aes) return "SSE4.2 codepath selected\n";
  if (!f.avx2) return "AVX & PCMUL & AES codepath selected\n";
  return "";
}
