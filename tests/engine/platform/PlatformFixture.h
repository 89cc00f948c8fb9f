#pragma once
// A headless engine with its own empty data folder, and helpers to read what the stand-ins
// recorded and to tap the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/input/Pointer.h"
#include "engine/platform/StandInSupport.h"

namespace sc::test {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir_ = std::filesystem::path(::testing::TempDir()) / (std::string("sc-platform-") + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    Start();
  }
  void TearDown() override { engine_.reset(); }

  // A fresh engine on the same data folder (a restart of the game).
  void Start(uint64_t seed = 7) {
    engine_.reset();
    EngineConfig c = HeadlessConfig();
    c.dataDir = dataDir_;
    c.seed = seed;
    engine_ = std::make_unique<Engine>(c);
    engine_->Init();
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->RunFrame(Engine::kHeadlessFrame);
  }
  void Seconds(double s) { Frame(int(s * 60.0 + 0.5)); }
  World& world() { return engine_->world(); }

  // Press and release at `p` (screen pixels); delivered over the next two frames.
  void Tap(Vec2 p) {
    Input::Queue({0, PointerPhase::Down, p});
    Frame();
    Input::Queue({0, PointerPhase::Up, p});
    Frame();
  }
  static Vec2 Centre(const Vec4& r) { return {r.x + r.z * 0.5f, r.y + r.w * 0.5f}; }

  std::vector<Json> Records(const std::string& channel) const {
    std::vector<Json> out;
    std::ifstream in(dataDir_ / "standins" / (channel + ".jsonl"));
    std::string line;
    while (std::getline(in, line)) {
      Json j = Json::parse(line, nullptr, false);
      EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
      out.push_back(j);
    }
    return out;
  }
  // The "event" fields of the records, in order.
  std::vector<std::string> RecordedEvents(const std::string& channel) const {
    std::vector<std::string> out;
    for (auto& j : Records(channel))
      if (j.contains("event")) out.push_back(j["event"]);
    return out;
  }
  std::string FileText(const std::filesystem::path& p) const {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dataDir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace sc::test
