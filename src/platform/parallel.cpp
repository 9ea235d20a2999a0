/*
 * Divides a range into nearly equal slices, runs the first on the calling thread and the others on
 * new threads, and joins them before returning.
 */
#include "platform/parallel.h"

#include <pthread.h>

#include "platform/cpu_count.h"

namespace {

struct Slice {
  SliceWork work;
  void* context;
  uint64_t begin, end;
  pthread_t thread;
  bool started;
};

void* RunSlice(void* argument) {
  Slice* s = static_cast<Slice*>(argument);
  s->work(s->context, s->begin, s->end);
  return nullptr;
}

}  // namespace

void ParallelSlices(uint64_t count, uint64_t minPerThread, SliceWork work, void* context) {
  uint64_t threads = uint64_t(ProcessorCount());
  // With count 100 and minPerThread 30, at most 3 threads are used.
  if (minPerThread > 0 && count / minPerThread < threads) threads = count / minPerThread;
  if (threads < 2) {
    work(context, 0, count);
    return;
  }
  // The threads read their slices from this stack frame, so it must outlive them.
  Slice slices[ProcessorCountLimit];
  for (uint64_t t = 0; t < threads; ++t) {
    Slice& s = slices[t];
    // Neighbours share a boundary, so nothing is lost to rounding: 10 items on 3 threads give 0-3,
    // 3-6 and 6-10.
    s = Slice{work, context, count * t / threads, count * (t + 1) / threads, {}, false};
    // The caller takes the first slice itself.
    if (t > 0) s.started = pthread_create(&s.thread, nullptr, RunSlice, &s) == 0;
  }
  for (uint64_t t = 0; t < threads; ++t)
    if (!slices[t].started) work(context, slices[t].begin, slices[t].end);
  for (uint64_t t = 1; t < threads; ++t)
    if (slices[t].started) pthread_join(slices[t].thread, nullptr);
}
