#pragma once
// PrefsSystem: opens "<dataDir>/prefs.sqlite" at start and commits PlayerPrefs changes at every
// frame end, when the application is paused, on quit and at shutdown (all on the main thread).
#include "engine/core/EngineSystem.h"
#include "engine/prefs/PlayerPrefs.h"

namespace sc {

class PrefsSystem : public EngineSystem {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";
  const char* name() const override { return "Prefs"; }
  int order() const override { return SystemOrder::Prefs; }
  void Init(const EngineConfig& config) override;
  void EndFrame() override { PlayerPrefs::Save(); }
  void OnApplicationPause(bool paused) override {
    if (paused) PlayerPrefs::Save();
  }
  void OnApplicationQuit() override { PlayerPrefs::Save(); }
  void Shutdown() override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace sc
