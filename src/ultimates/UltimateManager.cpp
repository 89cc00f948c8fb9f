#include "ultimates/UltimateManager.h"

#include "core/Pending.h"
#include "core/Step.h"

namespace Oxvale {

SC_REGISTER(UltimateManager, KXBehaviour) {
  t.Field("ultimateModeElements", &UltimateManager::ultimateModeElements);
  t.Field("mask", &UltimateManager::mask);
  t.Field("currentUltType", &UltimateManager::currentUltType);
}

std::vector<sc::Ref<Enemy>>& UltimateManager::ultimateTargets() {
  static std::vector<sc::Ref<Enemy>> none;
  none.clear();
  return _targetStep ? _targetStep->enemies : none;
}

void UltimateManager::Awake() { KXBehaviour::Awake(); }
void UltimateManager::Start() {}
void UltimateManager::ResetCamCutscene() { SC_PENDING(); }
void UltimateManager::RemoveTarget(Enemy*) { SC_PENDING(); }

}  // namespace Oxvale
