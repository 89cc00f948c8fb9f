#pragma once
// Base of the game's test fixtures: a headless engine on the repository's content with a fresh
// data folder named after the test and the process, a fixed seed, frame stepping, and an optional content root
// of the test's own searched before the repository's (for small maps and scenes).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/data/Resources.h"

namespace Oxvale::test {

class HeadlessGameTest : public ::testing::Test {
 protected:
  // `area` names the temporary folder; call first thing in SetUp.
  void StartEngine(const std::string& area, uint64_t seed) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id keeps runs of the same test from several checkouts at once apart.
    dataDir_ = std::filesystem::path(::testing::TempDir()) / ("sealcast-" + area + "-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dataDir_);
    sc::EngineConfig c;
    c.headless = true;
    c.contentDir = SC_TEST_CONTENT_DIR;
    c.generatedDir = SC_TEST_GENERATED_DIR;
    c.dataDir = dataDir_ / "data";
    c.seed = seed;
    engine_ = std::make_unique<sc::Engine>(c);
    engine_->Init();
  }
  void TearDown() override {
    engine_.reset();
    std::filesystem::remove_all(dataDir_);
  }
  // The test's own content folder, searched before the repository's.
  std::filesystem::path ContentRoot() const { return dataDir_ / "content"; }
  void UseContentRoot() { sc::Resources::SetRoots({ContentRoot(), SC_TEST_CONTENT_DIR, SC_TEST_GENERATED_DIR}); }

  sc::World& world() { return engine_->world(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->RunFrame(sc::Engine::kHeadlessFrame);
  }
  void Seconds(float s) { Frame(int(s * 60 + 0.5f)); }

  std::filesystem::path dataDir_;
  std::unique_ptr<sc::Engine> engine_;
};

}  // namespace Oxvale::test
