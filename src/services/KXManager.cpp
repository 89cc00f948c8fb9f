/*
 * Runs the launch and level flow of the service library. Awake claims the single instance and
 * settles the configuration, Start counts the launch if a data manager has registered itself, and
 * the level callbacks pass each start and finish on to analytics and the store. HasGameStarted
 * pairs the callbacks, so a repeated start or a finish without a start is ignored.
 */
#include "services/KXManager.h"

#include "engine/platform/Application.h"
#include "services/KXDataManager.h"

namespace Oxvale::Brisklib {

sc::Ref<KXManager> KXManager::instance;

SC_REGISTER(KXManager, BaseManager) {
  t.Field("kxConfig", &KXManager::kxConfig);
}

void KXManager::Awake() {
  if (instance && instance.get() != this) {
    // A second service root: it must not register its services, so switch it off before its
    // children wake, and let it go at the end of the frame.
    sc::GameObject* root = transform()->root()->gameObject();
    root->SetActive(false);
    sc::Destroy(root);
    return;
  }
  instance = sc::Ref<KXManager>(this);
  SetKxManager(this);
  sc::DontDestroyOnLoad(gameObject());
  if (!kxConfig) {
    KXConfig::LogWarning(" the facade has no configuration; using KXConfigData");
    kxConfig = sc::Ref<KXConfig>(KXConfig::Create());
  }
  // Outside test builds the library's logging is off whatever the asset says; the change is made
  // to the loaded object, not the file.
  if (!IsTestBuild() && kxConfig) {
    kxConfig->activeLogs = KXLogCategories::None;
    kxConfig->ABDebugLog = false;
  }
  sc::Log::Info("[Brisklib] KXManager : Initialize !");
}

void KXManager::Start() {
  // A duplicate root must not count the launch again.
  if (instance.get() != this) return;
  if (!dataManager) {
    sc::Log::Error("[Brisklib] KXManager : no data manager on the service root; launch not counted");
    return;
  }
  dataManager->IncrementPlayerLaunchCount();
  // Read back after the increment, so this holds on the 20th launch and not on later ones; the
  // event itself waits for OnMmpsInit.
  if (dataManager->GetPlayerLaunchCount() == 20) {
    if (!mmpManager) {
      sc::Log::Debug("[Brisklib] KXManager : no measurement service; 20_game_launch not sent");
      return;
    }
    sc::Ref<KXMeasurementService> mmp = mmpManager;
    mmpManager->OnMmpsInit.Subscribe(this, [mmp] {
      if (mmp) mmp->SendEvent("20_game_launch");
    });
  }
}

void KXManager::OnGameStarted(int level) {
  if (HasGameStarted) return;
  HasGameStarted = true;
  if (analyticsManager) analyticsManager->OnGameStarted(level);
  else sc::Log::Debug("[Brisklib] KXManager : no analytics service; game start not recorded");
  if (dataManager) dataManager->SetPlayerGameCount(dataManager->GetPlayerGameCount() + 1);
  // Kept for OnGameFinished, which is not given the level.
  _currentLevel = level;
}

void KXManager::OnGameFinished(bool levelComplete, float score) {
  if (!HasGameStarted) return;
  HasGameStarted = false;
  if (analyticsManager) analyticsManager->OnGameFinished(levelComplete, score);
  else sc::Log::Debug("[Brisklib] KXManager : no analytics service; game finish not recorded");
  if (dataManager) dataManager->IncrementLevelPlayed(_currentLevel, levelComplete);
}

int KXManager::GetPlayerLaunchCount() const { return dataManager ? dataManager->GetPlayerLaunchCount() : 0; }

// Meaningful only after Start has counted this launch: before that, a first launch reads 0 and a
// second reads 1.
bool KXManager::IsFirstTimeAppLaunched() const { return GetPlayerLaunchCount() == 1; }

bool KXManager::IsTestBuild() {
  return sc::Application::isDevelopmentBuild();
}

}  // namespace Oxvale::Brisklib
