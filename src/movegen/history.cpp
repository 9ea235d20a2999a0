#include "movegen/history.h"

#include <algorithm>

#include "platform/memory.h"

namespace {
uint16_t OwnHistory[MaxHistoryThreads * HistoryThreadStride];
int16_t OwnGain[MaxHistoryThreads * GainThreadStride];
}  // namespace

uint16_t* History = OwnHistory;
int16_t* Gain = OwnGain;

// A table already clear is only read, so a forked process keeps sharing its pages.
void ClearHistory() {
  uint16_t* const end = History + MaxHistoryThreads * HistoryThreadStride;
  if (std::any_of(History, end, [](uint16_t value) { return value != HistoryStart; }))
    std::fill(History, end, HistoryStart);
}

void ClearGain() { ZeroMemory(Gain, sizeof(int16_t) * MaxHistoryThreads * GainThreadStride); }

void SetHistoryRegions(uint16_t* history, int16_t* gain) {
  History = history ? history : OwnHistory;
  Gain = gain ? gain : OwnGain;
}
