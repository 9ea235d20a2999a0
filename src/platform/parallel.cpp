/*
 * Splits a range into slices, starts a thread for each slice but the first, runs what has no
 * thread on the caller, then joins the rest. The slices live on the caller's stack, so the joins
 * must come before the return.
 */
#include "platform/parallel.h"

#include "platform/cpu_count.h"
#include "platform/native_thread.h"

namespace {

struct Slice {
  SliceWork work;
  void* context;
  uint64_t begin, end;
  NativeThread thread;
};

// Clearing memory needs little stack.
constexpr size_t SliceStackBytes = size_t(1) << 20;

void* RunSlice(void* argument) {
  Slice* s = static_cast<Slice*>(argument);
  s->work(s->context, s->begin, s->end);
  return nullptr;
}

}  // namespace

void ParallelSlices(uint64_t count, uint64_t minPerThread, SliceWork work, void* context) {
  uint64_t threads = uint64_t(ProcessorCount());
  if (minPerThread > 0 && count / minPerThread < threads) threads = count / minPerThread;
  if (threads < 2) {
    work(context, 0, count);
    return;
  }
  Slice slices[ProcessorCountLimit];
  for (uint64_t t = 0; t < threads; ++t) {
    Slice& s = slices[t];
    // Neighbours compute their shared bound alike, so no gap or overlap arises: 10 items on 3
    // threads give 0-3, 3-6 and 6-10.
    s = Slice{work, context, count * t / threads, count * (t + 1) / threads, {}};
    // The caller takes the first slice itself.
    if (t > 0) StartNativeThread(&s.thread, SliceStackBytes, RunSlice, &s);
  }
  // Slice 0 never got a thread, so it runs here too.
  for (uint64_t t = 0; t < threads; ++t)
    if (!slices[t].thread.running) work(context, slices[t].begin, slices[t].end);
  for (uint64_t t = 1; t < threads; ++t) JoinNativeThread(&slices[t].thread);
}
