#include "engine/prefs/PrefsSystem.h"

#include "engine/core/Log.h"

namespace sc {

void PrefsSystem::Init(const EngineConfig& config) {
  if (config.dataDir.empty()) {
    // Nowhere to keep them: values live in memory for this run.
    Log::Warning("prefs: no data folder configured; preferences are kept in memory and will not be saved");
    PlayerPrefs::Close();
    return;
  }
  file_ = config.dataDir / kFileName;
  PlayerPrefs::Open(file_);
}

void PrefsSystem::Shutdown() {
  // Objects destroyed after the quit notification may still have written values.
  PlayerPrefs::Close();
}

SC_REGISTER_SYSTEM(PrefsSystem);

}  // namespace sc
