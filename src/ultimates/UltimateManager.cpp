#include "ultimates/UltimateManager.h"

#include <algorithm>

#include "casting/Character.h"
#include "core/Cam.h"
#include "core/Step.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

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

void UltimateManager::Start() {
  character = sc::Ref<Character>(GetComponent<Character>());
  if (!character) {
    sc::Log::Warning(sc::Str("UltimateManager on '", gameObject()->name(), "': no Character beside it"));
    return;
  }
  animator = character->animator;
  camPos = character->camPos;
  if (!camPos) {
    sc::Log::Warning(sc::Str("UltimateManager on '", gameObject()->name(), "': the character has no camPos"));
    return;
  }
  _camPosBase = camPos->transform()->localPosition();
  _camRotBase = camPos->transform()->localEulerAngles();
}

void UltimateManager::ResetCamCutscene() {
  if (!CAM || !CAM->camCutscene) return;
  sc::Transform* cut = CAM->camCutscene->transform();
  sc::Tweens::Kill(cut);
  sc::Tweens::LocalRotate(cut, {0, 0, 0}, 0.2f).SetLink(this);
  sc::Ref<Cam> cam = CAM;
  sc::Tweens::Move(cut, transform()->position(), 0.2f).SetLink(this).OnComplete([cam, cut] {
    if (!cam) return;
    sc::Tweens::Kill(cut);
    if (cam->kxCamera) cam->kxCamera->gameObject()->SetActive(true);
    if (cam->camCutscene) cam->camCutscene->SetActive(false);
  });
}

void UltimateManager::RemoveTarget(Enemy* e) {
  if (!e) return;
  auto& list = ultimateTargets();
  list.erase(std::remove_if(list.begin(), list.end(), [e](const sc::Ref<Enemy>& r) { return !r || r.get() == e; }), list.end());
  if (_nextTarget.get() == e) _nextTarget = sc::Ref<Enemy>();
}

}  // namespace Oxvale
