/*
 * Runs a character's ultimate from start to hand-back. StartUltimateMode takes control from the
 * player, remembers the step whose enemies are the targets, and SwitchUltimate starts the attack
 * chosen by currentUltType. The attacks set camera and animator triggers, spawn their objects and
 * schedule the end of the mode, while DrainGauge empties the HUD gauge alongside. EndMode accepts
 * an end only for the current run number, and UnactivateUltimateModeElements returns the character
 * to its step and restores camera and control.
 */
#include "ultimates/UltimateManager.h"

#include <algorithm>
#include <string>

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "core/Step.h"
#include "effects/ImpactBoom.h"
#include "enemies/Enemy.h"
#include "enemies/FxDictionnary.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "ultimates/DemonUlt.h"
#include "ultimates/ShadowUlt.h"

namespace Oxvale {

SC_REGISTER(UltimateManager, KXBehaviour) {
  t.Field("ultimateModeElements", &UltimateManager::ultimateModeElements);
  t.Field("mask", &UltimateManager::mask);
  t.Field("currentUltType", &UltimateManager::currentUltType);
  // Exposed under the event name that the content check demands of the ultimate clips, so renaming
  // it breaks both.
  t.Method("ActivateUltimateModeElements", &UltimateManager::ActivateUltimateModeElements);
}

namespace {

constexpr const char* kPivotName = "CamCutscenePivot";

Step* CurrentStep() { return (KXBehaviour::GAME && KXBehaviour::GAME->map) ? KXBehaviour::GAME->map->CurrentStep() : nullptr; }

MenuGame* Hud() { return KXBehaviour::GAME ? KXBehaviour::GAME->menuGame.get() : nullptr; }

sc::Transform* MapRoot() { return (KXBehaviour::GAME && KXBehaviour::GAME->map) ? KXBehaviour::GAME->map->transform() : nullptr; }

const sc::Quat kIdentity(1, 0, 0, 0);

// Switches off the sphere trigger(s) of a blast so that it stops catching enemies.
void TriggerOff(const sc::Ref<sc::GameObject>& blast) {
  if (!blast) return;
  for (sc::SphereCollider* c : blast->GetComponentsInChildren<sc::SphereCollider>(true))
    if (c->isTrigger) c->SetEnabled(false);
}

bool HasLiveEnemy(const Step* step) {
  // The list can hold references whose enemy is gone; a step with only such entries counts as
  // empty.
  return step && std::any_of(step->enemies.begin(), step->enemies.end(), [](const sc::Ref<Enemy>& e) { return bool(e); });
}

}  // namespace

std::vector<sc::Ref<Enemy>>& UltimateManager::ultimateTargets() {
  // Callers get a reference to the step's own list, so erasing from it changes the step. Without a
  // step they share this static list, emptied on each call so that nothing one caller adds reaches
  // the next.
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
  // The anchor's rest pose is taken once, before any attack. The end of the mode brings both the
  // anchor and the main camera back to it.
  _camPosBase = camPos->transform()->localPosition();
  _camRotBase = camPos->transform()->localEulerAngles();
}

void UltimateManager::Play(const std::string& sound, float volume, float pitch) {
  if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect(sound, volume, pitch, "", 0.03f);
}

// ---- start and attacks -----------------------------------------------------------------------

bool UltimateManager::HasAttack() const { return int(currentUltType) >= int(UltType::Dash) && int(currentUltType) <= int(UltType::DemonKill); }

const std::vector<std::string>& UltimateManager::CutsceneTriggers() {
  // These names must match the triggers the attacks below set on the camera. The shadow attack
  // reuses "MountainUlti", so six attacks need five names.
  static const std::vector<std::string> t{"BaseUlti", "GenkiUlti", "MountainUlti", "SwordUlti", "DemonUlti"};
  return t;
}

const std::vector<std::string>& UltimateManager::CharacterTriggers() {
  // "UltimateGenki" belongs to the massive ball; the other five attacks set "UltimateMode".
  static const std::vector<std::string> t{"UltimateMode", "UltimateGenki"};
  return t;
}

void UltimateManager::StartUltimateMode() {
  Step* step = CurrentStep();
  // Nothing has been changed yet, so a step without living enemies leaves the player in control.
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
  _modeRunning = true;
  // A new number makes every end still scheduled by an earlier run void; see EndMode.
  ++_run;
  if (PLAYER) PLAYER->_isControllable = false;
  // Has to be set before SwitchUltimate, because the attacks read their targets through it as soon
  // as they start.
  _targetStep = sc::Ref<Step>(step);
  if (MenuGame* hud = Hud()) hud->FinishLine();
  SwitchUltimate();
  if (character) character->CleanTransform();
}

void UltimateManager::SwitchUltimate() {
  switch (currentUltType) {
    case UltType::Dash: DashUltimate(); break;
    case UltType::Genkidama: GenkiUltimate(); break;
    case UltType::MountainCrush: UltiMountain(); break;
    case UltType::MasterSword: UltiSword(); break;
    case UltType::ShadowKill: ShadowUlt(); break;
    case UltType::DemonKill: DemonUlt(); break;
    // Not reached from StartUltimateMode, which lets only types 0 to 5 through.
    default: break;
  }
}

void UltimateManager::DrainGauge(float duration, std::function<void()> done) {
  MenuGame* hud = Hud();
  sc::ui::Image* fill = hud ? hud->ultimateFill.get() : nullptr;
  // Without a gauge there is nothing to wait for, so done runs at once, inside this call, and not
  // after the duration.
  if (!fill) {
    if (done) done();
    return;
  }
  // An earlier tween on the image would fight the drain over the fill amount.
  sc::Tweens::Kill(fill);
  sc::Ref<sc::ui::Image> f(fill);
  // Targeted at the image, so that the end of the mode stops it with the gauge's other tweens.
  auto drain = sc::Tweens::To([f] { return f ? f->fillAmount : 0.0f; }, [f](float v) { if (f) f->SetFillAmount(v); }, 0.0f, duration, fill)
                   .SetEase(sc::Ease::Linear);
  if (done) drain.OnComplete(std::move(done));
}

void UltimateManager::EndMode(int run) {
  // An end counts once and only for its own run. If run 3 finishes early and run 4 begins, the
  // late EndMode(3) fails the second test and run 4 goes on; with no new run, the first test stops
  // it.
  if (!_modeRunning || run != _run) return;
  if (MenuGame* hud = Hud()) hud->ResetUltimate(true);
  else UnactivateUltimateModeElements();
}

void UltimateManager::EndModeLater(float delay, bool onHud) {
  // The number is taken now, when the end is planned, and not when it fires; otherwise a late end
  // would match whatever run is current by then.
  const int run = _run;
  if (!onHud) {
    InvokeCallback(delay, [this, run] { EndMode(run); });
    return;
  }
  MenuGame* hud = Hud();
  if (!hud) return;
  // The callback sits on the HUD, which can outlive this component, so it goes through a tested
  // reference and not a bare pointer.
  sc::Ref<UltimateManager> self(this);
  hud->InvokeCallback(delay, [self, run] {
    if (self) self->EndMode(run);
  });
}

sc::GameObject* UltimateManager::SpawnUlti(int index, const sc::Vec3& position) {
  ResourcesManager* res = RESOURCESMANAGER.get();
  // An index out of range, an empty slot and a missing ResourcesManager all end in null, which
  // every caller has to accept: the attack's timing and its end do not depend on the spawned
  // object.
  sc::GameObject* tmpl = (res && index >= 0 && size_t(index) < res->ultis.size()) ? res->ultis[size_t(index)].get() : nullptr;
  if (!tmpl) {
    sc::Log::Warning(sc::Str("UltimateManager: no ultis template ", index, "; the attack goes on without it"));
    return nullptr;
  }
  // Parented to the map, not to the character, so the object does not move along when the
  // character does.
  return sc::Instantiate(tmpl, position, kIdentity, MapRoot());
}

void UltimateManager::PlayAttached(const std::string& sound, float volume, float pitch, sc::Transform* at, bool loop,
                                   const std::string& key) {
  if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect(sound, volume, pitch, at, 500, loop, key, 0.03f);
}

void UltimateManager::CinemaShake(float duration, float strength) {
  if (CAM) CAM->CinemaCamShake(duration, strength);
}

void UltimateManager::DashUltimate() {
  // The count is taken now, because the end of the mode is planned below from the wave as it
  // stands at the start.
  const int n = int(ultimateTargets().size());
  StartCamCutscene();
  if (animator) animator->SetTrigger("UltimateMode");
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetTrigger("BaseUlti");
  // The first 1.5 s belong to the opening of the cut-scene; the camera's rise and the first dash
  // start together after it.
  InvokeCallback(1.5f, [this] {
    if (CAM && CAM->camCutscene) {
      sc::Transform* cut = CAM->camCutscene->transform();
      sc::Ref<Character> chara = character;
      // The rise lasts as long as one dash of 0.15 s per remaining enemy: 0.6 s for four.
      const float rise = 0.15f * float(ultimateTargets().size());
      sc::Tweens::LocalMove(cut, {0, 5, 0}, rise)
          .SetRelative()
          .SetEase(sc::Ease::Linear)
          .SetLink(this)
          .OnUpdate([cut, chara] {
            // The camera climbs along its parent's up axis, so it is turned back to the character
            // on every update to keep it in view.
            if (chara) cut->LookAt(chara->transform()->position());
          });
    }
    DashOnEnemy();
  });
  // An upper limit: four enemies give 1.5 + 0.3 × 4 = 2.7 s, twice the 0.15 s a dash takes for
  // each of them. DashOnEnemy usually runs out of targets sooner and ends the mode itself.
  const float end = 1.5f + 0.3f * float(n);
  EndModeLater(end, true);
  DrainGauge(end);
}

void UltimateManager::DashOnEnemy() {
  // Each call handles one enemy and plans the next call, so the chain goes on until no target is
  // left or the one picked is not activated.
  RandomTarget();
  Enemy* target = _nextTarget.get();
  if (!target || !target->_activated()) {
    Play("JingleSpecialAttack2", 1, 1);
    ultimateState = false;
    // The end scheduled at the start is then void: the mode must not end a second time over
    // whatever the player has begun since.
    EndMode(_run);
    return;
  }
  Play("SwordSwipe" + std::to_string(sc::Random::Range(1, 5)), 1, sc::Random::Range(0.8f, 1.2f));
  Play("GamePunch" + std::to_string(sc::Random::Range(1, 6)), 1, sc::Random::Range(0.8f, 1.2f));
  sc::Transform* me = transform();
  const sc::Vec3 at = target->transform()->position();
  sc::Tweens::LookAt(me, at, 0.1f).SetLink(this);
  // The enemy can vanish during the 0.15 s flight, so the strike works on a tested reference.
  sc::Ref<Enemy> victim(target);
  sc::Tweens::Move(me, at, 0.15f).SetEase(sc::Ease::Linear).SetLink(this).OnComplete([this, victim] {
    if (!victim) return;
    const sc::Vec3 where = victim->transform()->position();
    // The blow follows the direction the character faces on arrival, not the direction of its
    // path.
    victim->Die(transform()->forward() * 1000.0f);
    FxDictionnary::Instantiate("MetalHit2D", where, sc::Quat(1, 0, 0, 0), GAME && GAME->map ? GAME->map->transform() : nullptr);
  });
  // Same length as the move above, so the next dash begins as this one arrives.
  InvokeCallback(0.15f, [this] { DashOnEnemy(); });
}

void UltimateManager::RandomTarget() {
  auto& list = ultimateTargets();
  // Remembered so that the same enemy is not struck twice running while another is available.
  const Enemy* previous = _nextTarget.get();
  sc::Ref<Enemy> pick;
  do {
    if (list.empty()) {
      _nextTarget = sc::Ref<Enemy>();
      return;
    }
    // The draw repeats while it hits the previous target. The size test in the loop condition is
    // essential: with one enemy left every draw would repeat, and the loop would never end.
    pick = list[size_t(sc::Random::Range(0, int(list.size())))];
  } while (previous && pick.get() == previous && list.size() > 1);
  _nextTarget = list.size() == 1 ? list.front() : pick;
}

void UltimateManager::RemoveTarget(Enemy* e) {
  if (!e) return;
  auto& list = ultimateTargets();
  // Works on the step's own list, and entries whose enemy is already gone are swept out in the
  // same pass.
  list.erase(std::remove_if(list.begin(), list.end(), [e](const sc::Ref<Enemy>& r) { return !r || r.get() == e; }), list.end());
  // Clearing the pick lets the next draw accept any enemy and leaves no reference to the removed
  // one.
  if (_nextTarget.get() == e) _nextTarget = sc::Ref<Enemy>();
}

// ---- massive ball ----------------------------------------------------------------------------

void UltimateManager::GenkiUltimate() {
  // Timeline: the ball appears 10 units overhead and swells for 2.5 s, is thrown at 2 s, lands at
  // 3.5 s, its blast stops catching enemies at 5 s and the mode ends at 5.5 s.
  StartCamCutscene();
  sc::Transform* me = transform();
  sc::GameObject* ball = SpawnUlti(kUltiBall, me->position() + sc::Vec3(0, 10, 0));
  sc::Ref<sc::GameObject> ballRef(ball);
  // Linked to the ball and not to this component; it is still running for the first 0.5 s of the
  // throw.
  if (ball) sc::Tweens::Scale(ball->transform(), 10.0f, 2.5f).SetLink(ball);
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetTrigger("GenkiUlti");
  if (animator) animator->SetTrigger("UltimateGenki");
  if (ball) PlayAttached("BuildLaser", 1, 1.5f, ball->transform(), false, "BuildLaser" + std::to_string(ball->GetInstanceID()));
  InvokeCallback(2.0f, [this, ballRef] {
    Play("WindBlow", 1, 1);
    if (sc::GameObject* b = ballRef.get()) {
      // The goal is fixed at the moment of the throw, so turning afterwards does not bend the
      // flight.
      const sc::Vec3 to = transform()->position() + transform()->forward() * 25.0f + sc::Vec3(0, 1, 0);
      sc::Tweens::Move(b->transform(), to, 1.5f).SetEase(sc::Ease::Linear).SetLink(this).OnComplete([this, ballRef] {
        sc::GameObject* ballGo = ballRef.get();
        if (!ballGo) return;
        if (sc::Transform* blastT = ballGo->transform()->GetChild(0)) {
          sc::GameObject* blast = blastT->gameObject();
          // The blast has to leave the ball before the ball is destroyed below, or it would be
          // destroyed with it.
          blastT->SetParent(MapRoot(), true);
          // Set while the blast is still inactive, so the flag is in place when the component
          // comes alive.
          if (auto* boom = blast->GetComponent<ImpactBoom>()) boom->isUlt = true;
          blast->SetActive(true);
          sc::Ref<sc::GameObject> blastRef(blast);
          // Runs on this component, since the ball is gone by then; the reference covers a blast
          // that has already removed itself.
          InvokeCallback(1.5f, [blastRef] { TriggerOff(blastRef); });
        }
        CinemaShake(0.5f, 5);
        Play("ExplosionMeteor", 1, 1);
        sc::Destroy(ballGo);
      });
    }
    if (CAM && CAM->camCutscene)
      sc::Tweens::LocalMove(CAM->camCutscene->transform(), {0, 5, 0}, 0.15f * float(ultimateTargets().size()))
          .SetRelative()
          .SetEase(sc::Ease::Linear)
          .SetLink(this);
  });
  EndModeLater(5.5f, true);
  // The tween belongs to the HUD image and can finish after this component is gone, hence the
  // tested reference.
  DrainGauge(5.5f, [self = sc::Ref<UltimateManager>(this)] {
    if (self) self->ultimateState = false;
  });
}

// ---- earth crush -----------------------------------------------------------------------------

void UltimateManager::UltiMountain() {
  // Timeline: the mountain waits 50 units below, starts to rise at 1 s, stands at the character's
  // height at 4 s, has split open at 4.25 s, and sinks from 5.25 s, when the mode ends too.
  StartCamCutscene();
  if (animator) animator->SetTrigger("UltimateMode");
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetTrigger("MountainUlti");
  CinemaShake(4.5f, 2.5f);
  sc::Transform* me = transform();
  sc::GameObject* mountain = SpawnUlti(kUltiMountain, me->position() + me->forward() * 25.0f - sc::Vec3(0, 50, 0));
  sc::Ref<sc::GameObject> mountainRef(mountain);
  sc::Transform* half0 = mountain ? mountain->transform()->GetChild(0) : nullptr;
  sc::Transform* half1 = mountain ? mountain->transform()->GetChild(1) : nullptr;
  std::vector<sc::Ref<sc::GameObject>> dirt;
  for (sc::Transform* half : {half0, half1}) {
    if (!half) continue;
    // The dirt appears at height 0 above each half, not at the half itself, which is still far
    // below.
    const sc::Vec3 p = half->position();
    if (sc::GameObject* fx = FxDictionnary::Instantiate("DirtExplosionLoop", {p.x, 0, p.z}, kIdentity, MapRoot())) dirt.emplace_back(fx);
  }
  // The instance number makes the sound key unique, so two mountains do not share one key.
  if (mountain)
    PlayAttached("EarthQuake2", 1, 1, mountain->transform(), true, "EarthQuake2" + std::to_string(mountain->GetInstanceID()));
  // The halves are used a second later, so they are kept as references that can be tested then.
  sc::Ref<sc::Transform> h0(half0), h1(half1);
  InvokeCallback(1.0f, [this, mountainRef, h0, h1] {
    sc::GameObject* m = mountainRef.get();
    if (!m) return;
    // Linked to this component, whose callbacks it runs; the mountain's end kills it too.
    sc::Sequence seq = sc::Tweens::NewSequence(m);
    seq.SetLink(this);
    // The character's height is read when the rise starts; the two shakes run beside it for the
    // same 3 s.
    seq.Append(sc::Tweens::MoveY(m->transform(), transform()->position().y, 3.0f).SetEase(sc::Ease::Linear));
    if (h0) seq.Join(sc::Tweens::ShakePosition(h0.get(), 3.0f, 10, 10, 90, false, true));
    if (h1) seq.Join(sc::Tweens::ShakePosition(h1.get(), 3.0f, 10, 10, 90, false, true));
    // The mountain splits open at fixed world places, whatever the level's placement.
    bool first = true;
    for (const auto& [half, x] : {std::pair{h0, 10.0f}, std::pair{h1, -10.0f}}) {
      if (!half) continue;
      auto t = sc::Tweens::MoveX(half.get(), x, 0.25f).SetEase(sc::Ease::OutCubic);
      // The first half that exists opens a new stage after the rise and the other one joins it. If
      // half 0 is missing, half 1 takes over the append, so the split never starts during the
      // rise.
      if (first) seq.Append(t);
      else seq.Join(t);
      first = false;
    }
    seq.OnComplete([this, mountainRef] {
      sc::GameObject* mm = mountainRef.get();
      if (!mm) return;
      if (sc::GameObject* smoke = FxDictionnary::Instantiate("SmokeExplosionDark", mm->transform()->position(), kIdentity, MapRoot()))
        smoke->transform()->SetLocalScale(sc::Vec3(50));
      PlayAttached("SismicRock", 1, 1, mm->transform(), false, "SismicRock" + std::to_string(mm->GetInstanceID()));
      CinemaShake(0.5f, 5);
      // Child 2 stays inactive until this moment, so its trigger cannot catch enemies while the
      // mountain is still moving.
      if (sc::Transform* impact = mm->transform()->GetChild(2)) impact->gameObject()->SetActive(true);
    });
  });
  // Captured by the callback for the same reason as in EndModeLater, which this attack bypasses
  // because the sinking starts with the end of the mode.
  const int run = _run;
  InvokeCallback(5.25f, [this, run, mountainRef, dirt] {
    EndMode(run);
    sc::GameObject* m = mountainRef.get();
    if (!m) {
      // The dirt effects hang on the map, so they stay behind when the mountain goes first and
      // have to be destroyed here.
      for (auto& d : dirt)
        if (d) sc::Destroy(d.get());
      return;
    }
    // A rise or shake still running on the mountain would work against the sinking.
    sc::Tweens::Kill(m->transform());
    // Linked to the mountain, so it sinks and cleans up even if this component goes meanwhile.
    sc::Tweens::MoveY(m->transform(), -150.0f, 1.0f).SetLink(m).OnComplete([mountainRef, dirt] {
      if (mountainRef) sc::Destroy(mountainRef.get());
      for (auto& d : dirt)
        if (d) sc::Destroy(d.get());
    });
  });
  // 4.25 s is when the split is complete: 1 s of waiting, 3 s of rising and 0.25 s of opening.
  DrainGauge(4.25f, [self = sc::Ref<UltimateManager>(this)] {
    if (self) self->ultimateState = false;
  });
}

// ---- master sword ----------------------------------------------------------------------------

void UltimateManager::UltiSword() {
  // Nothing but the cut-scene happens for 2 s. Then three swords are hung 50 units up, 25 ahead,
  // in the middle, to the right and to the left, and the end is planned from that moment, 6.01 s
  // after the start.
  StartCamCutscene();
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetTrigger("SwordUlti");
  if (animator) animator->SetTrigger("UltimateMode");
  InvokeCallback(2.0f, [this] {
    sc::Transform* me = transform();
    const sc::Vec3 base = me->position() + me->forward() * 25.0f + sc::Vec3(0, 50, 0);
    const sc::Vec3 right = me->right() * 10.0f;
    const sc::Vec3 places[3] = {base, base + right, base - right};
    // The swords fall one after another in the order of the places: middle, right, left.
    const float delays[3] = {0.0f, 0.26f, 0.51f};
    for (int i = 0; i < 3; ++i)
      if (sc::GameObject* sword = SpawnUlti(kUltiSword, places[i])) SwordManager(sword, delays[i]);
    // With four segments, the last sword needs 0.51 s of delay, 1 s of fall, 3 × 0.5 s of driving
    // and 1 s of reddening, together 4.01 s.
    EndModeLater(4.01f, true);
    DrainGauge(4.01f, [self = sc::Ref<UltimateManager>(this)] {
      if (self) self->ultimateState = false;
    });
  });
}

void UltimateManager::SwordManager(sc::GameObject* swordParent, float delay) {
  if (!swordParent) return;
  sc::Ref<sc::GameObject> swordRef(swordParent);
  // Relies on the template's order of children: 0 the blade, 1 the segments, 2 the blast.
  InvokeCallback(delay, [this, swordRef] {
    sc::GameObject* sword = swordRef.get();
    if (!sword) return;
    Play("MeteorComing", 1, sc::Random::Range(0.8f, 1.2f));
    sc::Transform* st = sword->transform();
    sc::RaycastHit hit;
    if (!sc::Physics::Raycast(st->position(), sc::Vec3(0, -1, 0), hit, 200, mask)) {
      sc::Destroy(sword);  // no ground: no blast
      return;
    }
    sc::Transform* blade = st->GetChild(0);
    sc::Transform* segments = st->GetChild(1);
    // The sequence is targeted at the sword but linked to this component, whose methods its
    // callbacks use.
    sc::Sequence seq = sc::Tweens::NewSequence(sword);
    seq.SetLink(this);
    // Shared by the landing, with shake 5, and by each further segment, with 2.5.
    auto landFx = [this, swordRef](float shake) {
      Play("SismicRock", 1, sc::Random::Range(0.8f, 1.2f));
      if (swordRef) FxDictionnary::Instantiate("DirtExplosion", swordRef->transform()->position(), kIdentity, MapRoot());
      CinemaShake(0.25f, shake);
    };
    sc::Ref<sc::Transform> segRef(segments);
    seq.Append(sc::Tweens::Move(st, hit.point, 1.0f).SetEase(sc::Ease::InQuart).OnComplete([landFx, segRef] {
      landFx(5);
      if (!segRef) return;
      // The segments start inactive and become visible at the moment of impact; the first one
      // springs out at once.
      segRef->gameObject()->SetActive(true);
      if (sc::Transform* first = segRef->GetChild(0)) sc::Tweens::LocalMoveZ(first, 7, 0.1f).SetLink(first);
    }));
    // The targets are computed from this starting height and not from the previous stage: the
    // blade goes to 2 below it for segment 1, 4 below it for segment 2.
    const float bladeY = blade ? blade->localPosition().y : 0.0f;
    const int count = segments ? segments->childCount() : 0;
    // Starts at 1 because the landing has already moved segment 0.
    for (int i = 1; i < count; ++i) {
      if (blade) seq.Append(sc::Tweens::LocalMoveY(blade, bladeY - 2.0f * float(i), 0.5f).SetEase(sc::Ease::InQuart));
      // Without a blade the segments are appended, so they still rise one after another.
      auto rise = sc::Tweens::LocalMoveZ(segments->GetChild(i), 7, 0.5f).OnComplete([landFx] { landFx(2.5f); });
      if (blade) seq.Join(rise);
      else seq.Append(rise);
    }
    if (auto* mesh = blade ? blade->gameObject()->GetComponent<sc::MeshRenderer>() : nullptr) {
      sc::Ref<sc::MeshRenderer> m(mesh);
      // Colours this sword's material over 1 s as a warning before the blast; getter and setter
      // tolerate a mesh that has gone.
      seq.Append(sc::Tweens::To([m] { return m ? m->material.color : sc::Color(); },
                                [m](const sc::Color& c) {
                                  if (m) m->material.color = c;
                                },
                                sc::Color(1, 0, 0, 1), 1.0f, mesh));
    }
    seq.OnComplete([this, swordRef] {
      sc::GameObject* s = swordRef.get();
      if (!s) return;
      Play("FirePunch", 1, sc::Random::Range(0.8f, 1.2f));
      if (sc::Transform* blastT = s->transform()->GetChild(2)) {
        sc::GameObject* blast = blastT->gameObject();
        blast->SetActive(true);
        // The sword is destroyed right below, so the blast has to move to the map first to outlive
        // it.
        blastT->SetParent(MapRoot(), true);
        sc::Ref<sc::GameObject> blastRef(blast);
        // The blast catches enemies for a quarter of a second only; afterwards the effect may
        // linger without killing.
        InvokeCallback(0.25f, [blastRef] { TriggerOff(blastRef); });
      }
      sc::Destroy(s);
    });
  });
}

// ---- shadow ----------------------------------------------------------------------------------

void UltimateManager::ShadowUlt() {
  StartCamCutscene();
  if (animator) animator->SetTrigger("UltimateMode");
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetTrigger("MountainUlti");
  InvokeCallback(3.75f, [this] { CinemaShake(0.5f, 5); });
  // A copy, because the callbacks are planned from fixed positions in the wave while the step's
  // list can change.
  const std::vector<sc::Ref<Enemy>> wave = ultimateTargets();
  const int n = int(wave.size());
  for (int a = 0; a < n; ++a) {
    sc::Ref<Enemy> e = wave[size_t(a)];
    // The shadows appear 0.25 s apart: at 0.1, 0.35 and 0.6 s for the first three.
    InvokeCallback(0.1f + 0.25f * float(a), [this, e] {
      Enemy* enemy = e.get();
      if (!enemy || enemy->_onceDead) return;  // died meanwhile: no longer a target
      // Tweens, physics, animation and navigation are all stopped, so the enemy holds the spot
      // behind which its shadow is placed.
      sc::Tweens::Kill(enemy->transform());
      if (enemy->rb()) enemy->rb()->isKinematic = true;
      if (enemy->animator()) enemy->animator()->SetEnabled(false);
      if (enemy->agent()) enemy->agent()->speed = 0;
      enemy->Bubbled();
      Play("PortalOpen", 0.5f, sc::Random::Range(0.75f, 1.2f));
      // Five units against the facing direction, so the ninja comes up at the enemy's back.
      const sc::Vec3 behind = enemy->transform()->position() - enemy->transform()->forward() * 5.0f;
      if (sc::GameObject* shadow = SpawnUlti(kUltiShadow, behind)) {
        // Qualified because inside this class the plain name means the method ShadowUlt, not the
        // component.
        if (auto* comp = shadow->GetComponent<Oxvale::ShadowUlt>()) comp->PopShadow(enemy);
        else sc::Log::Warning("UltimateManager: the shadow template has no ShadowUlt");
      }
    });
  }
  // Integer halving, as the timeline is laid out.
  const float t = 0.1f * float(n) + 0.25f * float((n * (n + 1)) / 2);
  // For four enemies t is 0.1 × 4 + 0.25 × 10 = 2.9 s, where 10 is 4 × 5 / 2; n(n + 1) is always
  // even, so the halving loses nothing.
  EndModeLater(t, true);
  DrainGauge(t);
}

// ---- demon -----------------------------------------------------------------------------------

void UltimateManager::DemonUlt() {
  // Timeline: the demon is hung 50 units up at 2 s and lands at 3 s, then DemonUlt runs its own
  // stages.
  StartCamCutscene();
  if (CAM && CAM->cutsceneAnim) CAM->cutsceneAnim->SetTrigger("DemonUlti");
  if (animator) animator->SetTrigger("UltimateMode");
  InvokeCallback(2.0f, [this] {
    sc::Transform* me = transform();
    sc::GameObject* demon = SpawnUlti(kUltiDemon, me->position() + me->forward() * 25.0f + sc::Vec3(0, 50, 0));
    Play("MeteorComing", 1, sc::Random::Range(0.8f, 1.2f));
    sc::RaycastHit hit;
    if (demon && sc::Physics::Raycast(demon->transform()->position(), sc::Vec3(0, -1, 0), hit, 200, mask)) {
      sc::Ref<sc::GameObject> demonRef(demon);
      // The step is fixed here, since _targetStep could name another one by the time the demon
      // lands.
      sc::Ref<Step> targets = _targetStep;
      sc::Tweens::Move(demon->transform(), hit.point, 1.0f).SetEase(sc::Ease::InQuart).SetLink(this).OnComplete([this, demonRef, targets] {
        Play("SismicRock", 1, sc::Random::Range(0.8f, 1.2f));
        CinemaShake(0.25f, 5);
        if (!demonRef || !targets) return;
        // The step is passed along with its list, because the list lives inside it and must not be
        // read after it is gone.
        if (auto* comp = demonRef->GetComponent<Oxvale::DemonUlt>()) comp->LaunchDemon(targets->enemies, targets.get());
        else sc::Log::Warning("UltimateManager: the demon template has no DemonUlt");
      });
    }
    // One second of fall plus the 6.5 s after which DemonUlt begins to leave. It is planned even
    // when no ground was found and no demon was launched, so control comes back either way.
    EndModeLater(7.5f, true);
    DrainGauge(7.5f);
  });
}

// ---- cut-scene camera ------------------------------------------------------------------------

sc::Transform* UltimateManager::CutscenePivot() {
  if (!CAM) return nullptr;
  sc::Transform* rig = CAM->transform();
  // The pivot is made once and found again by its name, so repeated ultimates do not pile up
  // objects under the rig.
  for (sc::Transform* c : rig->children())
    if (c->gameObject()->name() == kPivotName) return c;
  return sc::World::Current().CreateGameObject(kPivotName, rig)->transform();
}

void UltimateManager::StartCamCutscene() {
  if (!CAM) {
    sc::Log::Warning("UltimateManager: no camera rig; the ultimate plays without its cut-scene");
    return;
  }
  // The main camera goes off before the cut-scene camera comes on; ResetCamCutscene reverses this.
  if (CAM->kxCamera) CAM->kxCamera->gameObject()->SetActive(false);
  if (!CAM->camCutscene) return;
  CAM->camCutscene->SetActive(true);
  sc::Transform* cut = CAM->camCutscene->transform();
  if (sc::Transform* pivot = CutscenePivot()) {
    // The pivot takes the character's pose before the camera is hung under it, so local camera
    // moves, such as the 5-unit climb, follow the character's axes.
    pivot->SetPositionAndRotation(transform()->position(), transform()->rotation());
    cut->SetParent(pivot, true);
  }
  cut->SetPositionAndRotation(transform()->position(), transform()->rotation());
}

void UltimateManager::ResetCamCutscene() {
  if (!CAM || !CAM->camCutscene) return;
  sc::Transform* cut = CAM->camCutscene->transform();
  // A climb still running from the attack would pull against the return.
  sc::Tweens::Kill(cut);
  // Linked to the rig, not to this component: the main camera must come back even if the
  // character goes meanwhile.
  sc::Tweens::LocalRotate(cut, {0, 0, 0}, 0.2f).SetLink(CAM.get());
  sc::Ref<Cam> cam = CAM;
  // The switch back to the main camera waits until the cut-scene camera has reached the character,
  // at the position it has now.
  sc::Tweens::Move(cut, transform()->position(), 0.2f).SetLink(CAM.get()).OnComplete([cam, cut] {
    if (!cam) return;
    sc::Tweens::Kill(cut);
    // The main camera is switched on before the other goes off, so one of them is active
    // throughout.
    if (cam->kxCamera) cam->kxCamera->gameObject()->SetActive(true);
    if (cam->camCutscene) cam->camCutscene->SetActive(false);
  });
}

// ---- mode elements and end -------------------------------------------------------------------

void UltimateManager::ActivateUltimateModeElements() {
  if (CAM) CAM->CamShakeHeavy();
  // Entries may be empty. UnactivateUltimateModeElements switches the same list off.
  for (auto& e : ultimateModeElements)
    if (e) e->SetActive(true);
}

void UltimateManager::UnactivateUltimateModeElements() {
  for (auto& e : ultimateModeElements)
    if (e) e->SetActive(false);
  ultimateState = false;
  // Cleared first, so an end still on its way is ignored by EndMode while the return below plays.
  _modeRunning = false;
  Step* step = CurrentStep();
  if (!step) return;
  sc::Transform* me = transform();
  // A step change may be jumping the character too; its tween must finish to start the wave.
  sc::Tweens::Jump(me, step->transform()->position(), 1, 1, 0.2f).SetLink(this);
  // Camera, control and animator are restored only when this turn completes, 0.2 s later, so the
  // player cannot steer against it.
  sc::Tweens::Rotate(me, step->transform()->localEulerAngles(), 0.2f).SetLink(this).OnComplete([this] {
    ResetCamCutscene();
    if (PLAYER) PLAYER->_isControllable = true;
    if (camPos) {
      sc::Transform* anchor = camPos->transform();
      // The anchor returns to the body, child 0, because its rest pose is local to that parent;
      // its world pose is kept, so the tweens below start without a jump.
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
        // From the body's space to world space, and below from there into the camera parent's
        // space. Without a parent the world pose already is the local one.
        pos = body->TransformPoint(_camPosBase);
        rot = body->rotation() * rot;
        if (sc::Transform* p = cam->parent()) {
          pos = p->InverseTransformPoint(pos);
          rot = glm::inverse(p->rotation()) * rot;
        }
      }
      // Leftover camera tweens would compete with the two started next.
      sc::Tweens::Kill(cam);
      sc::Tweens::LocalMove(cam, pos, 0.2f).SetLink(this);
      sc::Tweens::LocalRotate(cam, sc::math::ToEuler(rot), 0.2f).SetLink(this).OnComplete([this, cam] {
        sc::Tweens::Kill(cam);
        if (animator) {
          animator->SetEnabled(true);
          // The name is put back before Rebind, so the animator binds with the object under that
          // name.
          if (camPos) camPos->SetName("camPos");
          animator->Rebind();
        } else if (camPos) {
          camPos->SetName("camPos");
        }
      });
    }
    // Runs as soon as the camera tweens have been started, not after they finish.
    if (CAM) CAM->SetCamBase();
  });
}

}  // namespace Oxvale
