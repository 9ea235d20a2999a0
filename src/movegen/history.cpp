#include "movegen/history.h"

#include <algorithm>

#include "platform/memory.h"

namespace {
uint16_t OwnHistory[MaxHistoryThreads * HistoryThreadStride];
int16_t OwnGain[MaxHistoryThreads * GainThreadStride];
}  // namespace

uint16_t* History = OwnHistory;
int16_t* Gain = OwnGain;

void ClearHistory() { std::fill_n(History, MaxHistoryThreads * HistoryThreadStride, HistoryStart); }

void ClearGain() { ZeroMemory(Gain, sizeof(int16_t) * MaxHistoryThreads * GainThreadStride); }

void SetHistoryRegions(uint16_t* history, int16_t* gain) {
  History = history ? history : OwnHistory;
  Gain = gain ? gain : OwnGain;
}
