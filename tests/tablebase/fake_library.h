// A stand-in for the tablebase library: functions that record every call and
// answer as the test sets them up, installed in place of the bound library for
// one test, with every tablebase global put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/yorvex_api.h"

struct FakeCall {
  std::string name;
  std::string text;  // the folder or place argument, if any
  int32_t value = 0; // the numeric argument, if any
  std::vector<uint8_t> record;  // the probe record, for coverage and probes
};

struct FakeLibrary {
  std::vector<FakeCall> calls;
  // Answers.
  bool (*covers)(const uint8_t* record) = nullptr;  // null: every record is covered
  int32_t loadAnswer = 5;  // tables found by a load or register
  uint8_t tripleSucceeds = 1;
  int32_t tripleResult = 1;
  uint8_t tripleNodes = 0;
  uint8_t totalSucceeds = 1;
  uint8_t totalResult = 1;
  // When not empty, the total answers in call order (0: failure), the last one repeated.
  std::vector<uint8_t> totalSequence;
  int32_t cacheAnswer = 0;
  int32_t maxPieces = 4;

  int Count(const std::string& name) const;
  std::vector<std::string> Names() const;
};

extern FakeLibrary Fake;

// Installs the fake as the bound library (or leaves the engine without one) and
// restores the globals of the tablebase module, its options and the triple cache.
class FakeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The engine as if no library had been found.
  void Unbind();

  std::vector<uint64_t> cache_;

 private:
  struct Saved;
  Saved* saved_ = nullptr;
};

// Everything printed while f runs.
template <class F>
std::string Printed(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}
