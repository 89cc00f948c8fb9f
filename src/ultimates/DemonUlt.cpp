/*
 * Runs the demon's attack as a chain of timed stages: LaunchDemon opens the pool and raises the
 * demon, then Suck, Blow and Leave each schedule the next. Targets reads the step's live list,
 * while _caught keeps the enemies that Suck pulled in, and only those are killed by Blow. With all
 * parts set, Suck starts 4 s after launch, Blow at 5.5 s and Leave at 6.5 s.
 */
#include "ultimates/DemonUlt.h"

#include <cmath>

#include "core/Cam.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Step.h"
#include "enemies/Enemy.h"
#include "enemies/FxDictionnary.h"
#include "engine/tween/Tween.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "enemies/EnemyBarrel.h"

namespace Oxvale {

SC_REGISTER(DemonUlt, KXBehaviour) {
  t.Field("demonAnim", &DemonUlt::demonAnim);
  t.Field("demon", &DemonUlt::demon);
  t.Field("shadowObj", &DemonUlt::shadowObj);
  t.Field("blackHole", &DemonUlt::blackHole);
  t.Field("meteorPoint", &DemonUlt::meteorPoint);
}

namespace {
void Play(const std::string& sound, float volume, float pitch) {
  if (KXBehaviour::KXMANAGER && KXBehaviour::KXMANAGER->soundManager)
    KXBehaviour::KXMANAGER->soundManager->PlayEffect(sound, volume, pitch, "", 0.03f);
}

// A random direction of unit length in the x-y plane (zero at the very centre of the disc).
sc::Vec3 FlatBlow() {
  // The disc point is stretched to unit length, so each blow has strength 5000 whatever its
  // distance from the centre; the length test prevents a division by zero.
  sc::Vec2 p = sc::Random::insideUnitCircle();
  const float len = glm::length(p);
  if (len < 0.00001f) return sc::Vec3(0);
  p /= len;
  return {p.x * 5000.0f, p.y * 5000.0f, 0};
}
}  // namespace

std::vector<sc::Ref<Enemy>> DemonUlt::Targets() const {
  // _hasOwner tells a launch without an owner, whose list is always read, from one whose owner has
  // since gone, whose list must not be touched. The result is a copy, so a caller's loop is
  // unaffected by changes to the list.
  if (!_list || (_hasOwner && !_owner)) return {};
  return *_list;
}

void DemonUlt::LaunchDemon(std::vector<sc::Ref<Enemy>>& enemyList, Step* owner) {
  _list = &enemyList;
  _owner = sc::Ref<Step>(owner);
  _hasOwner = owner != nullptr;
  _caught.clear();
  Play("PortalOpen", 0.5f, 2);
  sc::Sequence seq = sc::Tweens::NewSequence(this);
  seq.SetLink(this);
  if (shadowObj) seq.Append(sc::Tweens::Scale(shadowObj.get(), 50.0f, 1.0f));
  if (meteorPoint) {
    auto shrink = sc::Tweens::Scale(meteorPoint->transform(), 0.01f, 1.0f);
    // Pool and marker scale together, so this stage lasts 1 s with either or both; the interval
    // below keeps that length when neither is set.
    if (shadowObj) seq.Join(shrink);
    else seq.Append(shrink);
  }
  if (!shadowObj && !meteorPoint) seq.AppendInterval(1.0f);
  seq.AppendCallback([this] {
    if (demon) demon->SetActive(true);
    Play("DemonSpeak", 1, sc::Random::Range(0.8f, 1.2f));
    if (meteorPoint) sc::Destroy(meteorPoint.get());
    for (auto& e : Targets())
      if (e) e->Fear(10);
  });
  if (demon) seq.Append(sc::Tweens::LocalMoveY(demon->transform(), -10.0f, 2.0f));
  else seq.AppendInterval(2.0f);
  seq.OnComplete([this] {
    if (blackHole) blackHole->SetActive(true);
    if (demonAnim) demonAnim->SetTrigger("BlackHole");
    Play("ChargeBlackHole", 1, 1);
    InvokeCallback(1.0f, [this] { Suck(); });
  });
}

void DemonUlt::Suck() {
  // Without a hole nobody is caught, yet the chain still reaches Leave, which removes this object.
  if (!blackHole) {
    InvokeCallback(0.5f, [this] { Blow(); });
    return;
  }
  sc::Tweens::Scale(blackHole->transform(), 6.0f, 0.5f).SetEase(sc::Ease::OutQuart).SetLink(this).OnComplete([this] {
    const sc::Vec3 hole = blackHole ? blackHole->transform()->position() : transform()->position();
    for (auto& e : Targets()) {
      if (!e) continue;
      e->Bubbled();
      // The body slides to its root's origin while the root travels to the hole, so the visible
      // enemy ends at the centre.
      if (sc::Transform* body = e->transform()->GetChild(0)) sc::Tweens::LocalMove(body, sc::Vec3(0), 0.1f).SetLink(body);
      sc::Tweens::Move(e->transform(), hole, 0.5f).SetLink(e.get());
      _caught.push_back(e);
    }
    InvokeCallback(1.0f, [this] { Blow(); });
  });
}

void DemonUlt::Blow() {
  if (CAM) CAM->CinemaCamShake(0.5f, 5);
  if (blackHole) sc::Tweens::Scale(blackHole->transform(), 0.1f, 0.1f).SetLink(this);
  const sc::Vec3 hole = blackHole ? blackHole->transform()->position() : transform()->position();
  sc::Transform* map = (GAME && GAME->map) ? GAME->map->transform() : nullptr;
  const std::vector<sc::Ref<Enemy>> caught = _caught;
  for (auto& e : caught) {
    if (!e) continue;
    // A barrel enemy has to be told before it dies that it is to release nothing.
    EnemyBarrel::Crush(e.get());
    e->Die(FlatBlow());
    Play("MeteorExplosion", 1, 1);
    FxDictionnary::Instantiate("BlackHoleExplosion", hole, sc::Quat(1, 0, 0, 0), map);
  }
  InvokeCallback(1.0f, [this] { Leave(); });
}

void DemonUlt::Leave() {
  sc::Sequence seq = sc::Tweens::NewSequence(this);
  seq.SetLink(this);
  if (demon) seq.Append(sc::Tweens::LocalMoveY(demon->transform(), -50.0f, 1.0f));
  if (blackHole) {
    // The callback holds its own reference and tests it, so it needs neither this component nor a
    // hole that still exists.
    sc::Ref<sc::GameObject> hole = blackHole;
    auto close = sc::Tweens::Scale(blackHole->transform(), 0.01f, 0.25f).OnComplete([hole] {
      if (hole) sc::Destroy(hole.get());
    });
    if (demon) seq.Join(close);
    else seq.Append(close);
  }
  if (shadowObj) seq.Append(sc::Tweens::Scale(shadowObj.get(), 0.01f, 0.5f));
  seq.OnComplete([go = sc::Ref<sc::GameObject>(gameObject())] {
    if (go) sc::Destroy(go.get());
  });
}

}  // namespace Oxvale
