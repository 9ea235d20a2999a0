// The auto-reset event.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/event.h"

TEST(AutoResetEvent, ASetLetsExactlyOneWaitThrough) {
  AutoResetEvent event;
  EXPECT_FALSE(event.WaitFor(0));
  event.Set();
  event.Set();  // setting a set event again changes nothing
  EXPECT_TRUE(event.WaitFor(0));
  EXPECT_FALSE(event.WaitFor(0)) << "the first wait reset the event";
  event.Set();
  event.Wait();
  EXPECT_FALSE(event.WaitFor(0));
}

TEST(AutoResetEvent, SetWakesAThreadThatWaits) {
  AutoResetEvent request, reply;
  std::atomic<int> rounds{0};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      request.Wait();
      rounds.fetch_add(1);
      reply.Set();
    }
  });
  // Request and reply pass control back and forth, so one increment falls between two loads. A
  // wait that returned without a matching Set could show a wrong count, and a lost Set would leave
  // both threads waiting forever.
  for (int i = 0; i < 100; ++i) {
    request.Set();
    reply.Wait();
    EXPECT_EQ(rounds.load(), i + 1);
  }
  worker.join();
}
