// A position record on the heap with its own state stack, for tests that set up
// boards without the engine's start-up.
#pragma once

#include <memory>

#include "board/position.h"
#include "support/board_setup.h"

class TestPosition {
 public:
  TestPosition() : pos_(std::make_unique<Position>()) {
    InitBoardForTests();
    InitPositionStack(pos_.get());
  }
  ~TestPosition() { FreePositionStack(pos_.get()); }
  TestPosition(const TestPosition&) = delete;
  TestPosition& operator=(const TestPosition&) = delete;

  Position* get() { return pos_.get(); }
  Position* operator->() { return pos_.get(); }

 private:
  std::unique_ptr<Position> pos_;  // value-initialised: every field starts at zero
};
