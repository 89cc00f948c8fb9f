/*
 * Runs each test on its own engine: SetUp builds and initialises it, Frame advances it by a
 * constant step, so timing does not hang on the wall clock, and TearDown destroys it. World
 * pointers are therefore good only within one test.
 */
#pragma once
// A headless engine with the repository's content, for tests that run frames.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/Core.h"

namespace sc::test {

inline EngineConfig HeadlessConfig() {
  EngineConfig c;
  c.headless = true;
  c.contentDir = SC_TEST_CONTENT_DIR;
  c.generatedDir = SC_TEST_GENERATED_DIR;
  c.dataDir = ::testing::TempDir() + "sealcast-test-data";
  return c;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>(HeadlessConfig());
    engine_->Init();
  }
  void TearDown() override { engine_.reset(); }
  World& world() { return engine_->world(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->RunFrame(Engine::kHeadlessFrame);
  }
  std::unique_ptr<Engine> engine_;
};

}  // namespace sc::test
