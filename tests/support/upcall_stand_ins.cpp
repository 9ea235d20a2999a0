// The tests of the lower layers run without the layers above them. Before any test, every
// upward call that start-up would install gets a stand-in that does nothing (or the call's
// Off form), so that such a test runs as it would in an engine with nothing above; a test
// that starts the engine gets the real calls. The command reader and the thread-search
// calls get none: a test that reaches them must start the engine.
#include <gtest/gtest.h>

#include "board/upcalls.h"

namespace {

class UpcallStandIns : public ::testing::Environment {
 public:
  void SetUp() override {
    SlabInitialiser = SlabCarveOnly;
    NewGameTableClear = [] {};
    NewPositionReset = [] {};
    PeriodicCheckHook = NoPeriodicCheck;
    TripleProbeHook = NoTripleProbe;
    TablebaseRootHook = [](Position*) { return false; };
    TablebaseSearchStartHook = [] {};
    TablebaseLoaderSwitchHook = [](bool) {};
    Reports = {[](int) {}, [](uint32_t, int) {}, [](Position*, int64_t, int, int, int) {},
               [](Position*, uint32_t, uint32_t, uint64_t) {}};
    SplitHook = NoSplit;
    RootSplitHook = NoRootSplit;
  }
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new UpcallStandIns);

}  // namespace
