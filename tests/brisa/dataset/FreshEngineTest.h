#pragma once
// Tests that each run on a freshly started engine, as a new process would.

#include <gtest/gtest.h>

#include "brisa/dataset/Engine.h"

namespace quillo::testing {

class FreshEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { BrisaEngine().Stop(); }
  // Stops and starts the engine again: every database is let go.
  static void Restart() {
    BrisaEngine().Stop();
    BrisaEngine().Start();
  }
};

}  // namespace quillo::testing
