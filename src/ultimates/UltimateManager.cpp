#include "ultimates/UltimateManager.h"

#include <algorithm>
#include <string>

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Step.h"
#include "enemies/Enemy.h"
#include "enemies/FxDictionnary.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"

namespace Oxvale {

SC_REGISTER(UltimateManager, KXBehaviour) {
  t.Field("ultimateModeElements", &UltimateManager::ultimateModeElements);
  t.Field("mask", &UltimateManager::mask);
  t.Field("currentUltType", &UltimateManager::currentUltType);
  t.Method("ActivateUltimateModeElements", &UltimateManager::ActivateUltimateModeElements);
}

namespace {

constexpr const char* kPivotName = "CamCutscenePivot";

Step* CurrentStep() { return (KXBehaviour::GAME && KXBehaviour::GAME->map) ? KXBehaviour::GAME->map->CurrentStep() : nullptr; }

MenuGame* Hud() { return KXBehaviour::GAME ? KXBehaviour::GAME->menuGame.get() : nullptr; }

bool HasLiveEnemy(const Step* step) {
  return step && std::any_of(step->enemies.begin(), step->enemies.end(), [](const sc::Ref<Enemy>& e) { return bool(e); });
}

}  // namespace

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

void UltimateManager::Play(const std::string& sound, float volume, float pitch) {
  if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect(sound, volume, pitch, "", 0.03f);
}

// ---- start and attacks -----------------------------------------------------------------------

bool UltimateManager::HasAttack() const { return currentUltType == UltType::Dash; }

void UltimateManager::StartUltimateMode() {
  Step* step = CurrentStep();
  if (!HasLiveEnemy(step)) return;
  if (!HasAttack()) {
    // Starting would take control away with nothing to give it back: leave the mode off.
    sc::Log::Warning(sc::Str("UltimateManager: no attack for ultimate type ", int(currentUltType), "; the ultimate does not start"));
    return;
  }
  sc::Log::Info(sc::Str("UltimateManager: ultimate ", int(currentUltType), " against ", step->enemies.size(), " enemies"));
  Play("NinjaCry", 1, sc::Random::Range(0.8f, 1.2f));
  Play("JingleSpecialAttack1", 1, 1);
  ultimateState = true;
  if (PLAYER) PLAYER->_isControllable = false;
  _targetStep = sc::Ref<Step>(step);
  if (MenuGame* hud = Hud()) hud->FinishLine();
  SwitchUltimate();
  if (character) character->CleanTransform();
}

void UltimateManager::SwitchUltimate() {
  switch (currentUltType) {
    case UltType::Dash: DashUltimate(); break;
    default: break;  // the other attacks are not part of this build
  }
}

void UltimateManager::DrainGauge(float duration) {
  MenuGame* hud = Hud();
  sc::ui::Image* fill = hud ? hud->ultimateFill.get() : nullptr;
  if (!fill) return;
  sc::Tweens::Kill(fill);
  sc::Ref<sc::ui::Image> f(fill);
  // Targeted at the image, so that the end of the mode stops it with the gauge's other tweens.
  sc::Tweens::To([f] { return f ? f->fillAmount : 0.0f; }, [f](float v) { if (f) f->SetFillAmount(v); }, 0.0f, duration, fill)
      .SetEase(sc::Ease::Linear);
}

void UltimateManager::DashUltimate() {
  const int n = int(ultimateTargets().size());
  StartCamCutscene();
  if (animator) animator->SetTrigger("UltimateMode");
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetTrigger("BaseUlti");
  InvokeCallback(1.5f, [this] {
    if (CAM && CAM->camCutscene) {
      sc::Transform* cut = CAM->camCutscene->transform();
      sc::Ref<Character> chara = character;
      const float rise = 0.15f * float(ultimateTargets().size());
      sc::Tweens::LocalMove(cut, {0, 5, 0}, rise)
          .SetRelative()
          .SetEase(sc::Ease::Linear)
          .SetLink(this)
          .OnUpdate([cut, chara] {
            if (chara) cut->LookAt(chara->transform()->position());
          });
    }
    DashOnEnemy();
  });
  const float end = 1.5f + 0.3f * float(n);
  if (MenuGame* hud = Hud()) {
    hud->InvokeCallback(end, [] {
      if (MenuGame* h = Hud()) h->ResetUltimate(true);
    });
  }
  DrainGauge(end);
}

void UltimateManager::DashOnEnemy() {
  RandomTarget();
  Enemy* target = _nextTarget.get();
  if (!target || !target->_activated()) {
    Play("JingleSpecialAttack2", 1, 1);
    ultimateState = false;
    if (MenuGame* hud = Hud()) hud->ResetUltimate(true);
    return;
  }
  Play("SwordSwipe" + std::to_string(sc::Random::Range(1, 5)), 1, sc::Random::Range(0.8f, 1.2f));
  Play("GamePunch" + std::to_string(sc::Random::Range(1, 6)), 1, sc::Random::Range(0.8f, 1.2f));
  sc::Transform* me = transform();
  const sc::Vec3 at = target->transform()->position();
  sc::Tweens::LookAt(me, at, 0.1f).SetLink(this);
  sc::Ref<Enemy> victim(target);
  sc::Tweens::Move(me, at, 0.15f).SetEase(sc::Ease::Linear).SetLink(this).OnComplete([this, victim] {
    if (!victim) return;
    const sc::Vec3 where = victim->transform()->position();
    victim->Die(transform()->forward() * 1000.0f);
    FxDictionnary::Instantiate("MetalHit2D", where, sc::Quat(1, 0, 0, 0), GAME && GAME->map ? GAME->map->transform() : nullptr);
  });
  InvokeCallback(0.15f, [this] { DashOnEnemy(); });
}

void UltimateManager::RandomTarget() {
  auto& list = ultimateTargets();
  const Enemy* previous = _nextTarget.get();
  sc::Ref<Enemy> pick;
  do {
    if (list.empty()) {
      _nextTarget = sc::Ref<Enemy>();
      return;
    }
    pick = list[size_t(sc::Random::Range(0, int(list.size())))];
  } while (previous && pick.get() == previous && list.size() > 1);
  _nextTarget = list.size() == 1 ? list.front() : pick;
}

void UltimateManager::RemoveTarget(Enemy* e) {
  if (!e) return;
  auto& list = ultimateTargets();
  list.erase(std::remove_if(list.begin(), list.end(), [e](const sc::Ref<Enemy>& r) { return !r || r.get() == e; }), list.end());
  if (_nextTarget.get() == e) _nextTarget = sc::Ref<Enemy>();
}

// ---- cut-scene camera ------------------------------------------------------------------------

sc::Transform* UltimateManager::CutscenePivot() {
  if (!CAM) return nullptr;
  sc::Transform* rig = CAM->transform();
  for (sc::Transform* c : rig->children())
    if (c->gameObject()->name() == kPivotName) return c;
  return sc::World::Current().CreateGameObject(kPivotName, rig)->transform();
}

void UltimateManager::StartCamCutscene() {
  if (!CAM) {
    sc::Log::Warning("UltimateManager: no camera rig; the ultimate plays without its cut-scene");
    return;
  }
  if (CAM->kxCamera) CAM->kxCamera->gameObject()->SetActive(false);
  if (!CAM->camCutscene) return;
  CAM->camCutscene->SetActive(true);
  sc::Transform* cut = CAM->camCutscene->transform();
  if (sc::Transform* pivot = CutscenePivot()) {
    pivot->SetPositionAndRotation(transform()->position(), transform()->rotation());
    cut->SetParent(pivot, true);
  }
  cut->SetPositionAndRotation(transform()->position(), transform()->rotation());
}

void UltimateManager::ResetCamCutscene() {
  if (!CAM || !CAM->camCutscene) return;
  sc::Transform* cut = CAM->camCutscene->transform();
  sc::Tweens::Kill(cut);
  // Linked to the rig, not to this component: the main camera must come back even if the
  // character goes meanwhile.
  sc::Tweens::LocalRotate(cut, {0, 0, 0}, 0.2f).SetLink(CAM.get());
  sc::Ref<Cam> cam = CAM;
  sc::Tweens::Move(cut, transform()->position(), 0.2f).SetLink(CAM.get()).OnComplete([cam, cut] {
    if (!cam) return;
    sc::Tweens::Kill(cut);
    if (cam->kxCamera) cam->kxCamera->gameObject()->SetActive(true);
    if (cam->camCutscene) cam->camCutscene->SetActive(false);
  });
}

// ---- mode elements and end -------------------------------------------------------------------

void UltimateManager::ActivateUltimateModeElements() {
  if (CAM) CAM->CamShakeHeavy();
  for (auto& e : ultimateModeElements)
    if (e) e->SetActive(true);
}

void UltimateManager::UnactivateUltimateModeElements() {
  for (auto& e : ultimateModeElements)
    if (e) e->SetActive(false);
  ultimateState = false;
  Step* step = CurrentStep();
  if (!step) return;
  sc::Transform* me = transform();
  // A step change may be jumping the character too; its tween must finish to start the wave.
  sc::Tweens::Jump(me, step->transform()->position(), 1, 1, 0.2f).SetLink(this);
  sc::Tweens::Rotate(me, step->transform()->localEulerAngles(), 0.2f).SetLink(this).OnComplete([this] {
    ResetCamCutscene();
    if (PLAYER) PLAYER->_isControllable = true;
    if (camPos) {
      sc::Transform* anchor = camPos->transform();
      if (sc::Transform* body = transform()->GetChild(0)) anchor->SetParent(body, true);
      sc::Tweens::Kill(anchor);
      sc::Tweens::LocalMove(anchor, _camPosBase, 0.2f).SetLink(this);
      sc::Tweens::LocalRotate(anchor, _camRotBase, 0.2f).SetLink(this);
    }
    if (CAM && CAM->kxCamera) {
      sc::Transform* cam = CAM->kxCamera->transform();
      // The main camera rides on the character at the anchor's rest pose (the rig's own
      // convention): that pose, in the camera's parent space, is where it settles.
      sc::Vec3 pos = _camPosBase;
      sc::Quat rot = sc::math::FromEuler(_camRotBase);
      if (camPos && camPos->transform()->parent()) {
        sc::Transform* body = camPos->transform()->parent();
        pos = body->TransformPoint(_camPosBase);
        rot = body->rotation() * rot;
        if (sc::Transform* p = cam->parent()) {
          pos = p->InverseTransformPoint(pos);
          rot = glm::inverse(p->rotation()) * rot;
        }
      }
      sc::Tweens::Kill(cam);
      sc::Tweens::LocalMove(cam, pos, 0.2f).SetLink(this);
      sc::Tweens::LocalRotate(cam, sc::math::ToEuler(rot), 0.2f).SetLink(this).OnComplete([this, cam] {
        sc::Tweens::Kill(cam);
        if (animator) {
          animator->SetEnabled(true);
          if (camPos) camPos->SetName("camPos");
          animator->Rebind();
        } else if (camPos) {
          camPos->SetName("camPos");
        }
      });
    }
    if (CAM) CAM->SetCamBase();
  });
}

}  // namespace Oxvale
