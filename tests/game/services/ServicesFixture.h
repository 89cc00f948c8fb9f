#pragma once
// A headless engine with the repository's content and a fresh data folder per test, and the
// service root started the way the program starts it. Restart() ends the engine and starts a
// new one on the same data folder, as a second launch of the application.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/core/Core.h"
#include "engine/platform/OutsideSdks.h"
#include "services/KXBootstrapper.h"
#include "services/KXDataManager.h"
#include "services/KXManager.h"
#include "services/KXMeasurementService.h"

namespace Oxvale::Brisklib::test {

// The analytics event SDK, recording event names instead of sending them.
class RecordingAnalyticsEvents : public sc::AnalyticsEvents {
 public:
  std::vector<std::string> names;
  const char* serviceName() const override { return "recording analytics"; }
  void CheckAndFixDependencies(std::function<void(bool)> done) override {
    if (done) done(true);
  }
  void SetCollectionEnabled(bool on) override { enabled = on; }
  bool collectionEnabled() const override { return enabled; }
  void LogEvent(const std::string& name, const std::vector<sc::AnalyticsParameter>&) override { names.push_back(name); }
  bool enabled = true;
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dataDir_ = std::filesystem::path(::testing::TempDir()) / ("sealcast-services-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dataDir_);
  }
  void TearDown() override {
    engine_.reset();
    std::filesystem::remove_all(dataDir_);
    std::filesystem::remove_all(dataDir_.string() + "-content");
  }

  // Starts an engine (development build unless told otherwise), without the services.
  void StartEngine(bool development = true, const std::filesystem::path& content = SC_TEST_CONTENT_DIR) {
    engine_.reset();
    sc::EngineConfig c;
    c.headless = true;
    c.contentDir = content;
    c.generatedDir = SC_TEST_GENERATED_DIR;
    c.dataDir = dataDir_;
    c.development = development;
    engine_ = std::make_unique<sc::Engine>(c);
    engine_->Init();
    auto rec = std::make_unique<RecordingAnalyticsEvents>();
    events_ = rec.get();
    sc::AnalyticsEvents::Set(std::move(rec));
  }
  // Starts an engine and the service root, then runs the first frame.
  void Launch(bool development = true) {
    StartEngine(development);
    KXBootstrapper::ExecuteKXManager();
    Frame();
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->RunFrame(sc::Engine::kHeadlessFrame);
  }
  // The repository's content with only the English text catalogue (links, in the data folder's
  // sibling): a game that knows a single language.
  std::filesystem::path EnglishOnlyContent() {
    const std::filesystem::path root = dataDir_.string() + "-content";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "I18n");
    for (const auto& e : std::filesystem::directory_iterator(SC_TEST_CONTENT_DIR))
      if (e.path().filename() != "I18n") std::filesystem::create_directory_symlink(e.path(), root / e.path().filename());
    std::filesystem::create_symlink(std::filesystem::path(SC_TEST_CONTENT_DIR) / "I18n" / "EN.json", root / "I18n" / "EN.json");
    return root;
  }
  KXManager* kx() const { return KXManager::instance.get(); }
  KXDataManager* data() const { return kx() ? kx()->dataManager.get() : nullptr; }

  // Names of the analytics events logged since the engine started.
  const std::vector<std::string>& events() const { return events_->names; }

  std::filesystem::path dataDir_;
  std::unique_ptr<sc::Engine> engine_;
  RecordingAnalyticsEvents* events_ = nullptr;
};

// A measurement service that records what it is asked to send.
class RecordingMmp : public KXMeasurementService {
 public:
  std::vector<std::string> sent;
  bool started = true;  // a partner that has not started takes nothing
  bool SendEvent(const std::string& eventName) override {
    if (started) sent.push_back(eventName);
    return started;
  }
  const sc::TypeInfo& GetType() const override { return KXMeasurementService::StaticType(); }
};

// Adds a recording measurement service to the facade, as the partner service would register.
inline RecordingMmp* AttachMmp(KXManager* kx) {
  auto* mmp = kx->gameObject()->AddComponent<RecordingMmp>();
  kx->mmpManager = sc::Ref<KXMeasurementService>(mmp);
  return mmp;
}

}  // namespace Oxvale::Brisklib::test
