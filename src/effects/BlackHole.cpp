/*
 * Runs a field that pulls enemies in and kills them when it collapses. While it waits, its trigger
 * is off and it follows the aim with its zone marker. Activation moves it onto the marker and,
 * after a burst, arms the trigger. OnTriggerStay then catches enemies into _enemyList, and
 * Annulation shrinks the field, throws out those it holds and destroys the object.
 */
#include "effects/BlackHole.h"

#include <cmath>

#include "casting/Character.h"
#include "effects/EffectConventions.h"
#include "effects/FieldAiming.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyBarrel.h"
#include "enemies/FxDictionnary.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(BlackHole, KXBehaviour) {
  t.Field("zoneImpact", &BlackHole::zoneImpact);
  t.Field("impactEffect", &BlackHole::impactEffect);
  t.Field("roundAttract", &BlackHole::roundAttract);
  t.Field("mask", &BlackHole::mask);
  t.Field("diskVisual", &BlackHole::diskVisual);
  t.Field("tractPoint", &BlackHole::tractPoint);
  t.Method("Activation", &BlackHole::Activation);
  t.Method("Annulation", &BlackHole::Annulation);
}

namespace {
constexpr float kLifeBeforeCollapse = 5.0f;
constexpr float kThrowForce = 5000.0f;
}  // namespace

sc::Collider* BlackHole::Trigger() const {
  for (sc::Collider* c : gameObject()->GetComponents<sc::Collider>())
    if (c->isTrigger) return c;
  return nullptr;
}

void BlackHole::Awake() {
  KXBehaviour::Awake();
  // The field catches nothing until its release burst is over.
  if (sc::Collider* c = Trigger()) c->SetEnabled(false);
  else sc::Log::Warning(sc::Str("BlackHole '", gameObject()->name(), "': no trigger collider; it will catch nothing"));
  Fields::RegisterWaiting(this);
  // The 5 s count from Awake, not from Activation.
  InvokeCallback(kLifeBeforeCollapse, [this] { Annulation(); });
  SetDamages();
}

void BlackHole::SetDamages() { Effects::UpgradeTransformScale(transform(), Effects::UpgradeLevel("BlackHole")); }

void BlackHole::Update() {
  if (!_activated) Fields::FollowAim(transform());
}

void BlackHole::FixedUpdate() {
  if (!_activated) Fields::PlaceZone(transform(), zoneImpact.get(), mask, HitInfo);
}

void BlackHole::Activation() {
  Effects::PlaySpatial(this, "BlackHole", 1, 1, transform(), 500);
  InvokeCallback(1.0f, [this] { Effects::PlaySpatial(this, "Tornado", 1, 1, transform(), 500); });

  sc::Transform* map = Effects::MapTransform();
  transform()->SetParent(map, true);
  if (diskVisual) diskVisual->SetEnabled(false);
  if (zoneImpact) {
    sc::Transform* zone = zoneImpact->transform();
    // The marker is detached before the field moves onto it, since a marker parented to the field
    // would be carried along. It is attached again once the field is in place.
    zone->SetParent(map, true);
    // Only the yaw of the marker is kept: the field stands upright on sloped ground.
    sc::Quat q = zone->rotation();
    sc::Quat yaw(q.w, 0, q.y, 0);
    // Dropping x and z shortens the quaternion, so it is normalised again: w = 0.6 and y = 0.6
    // have length 0.849 and become 0.707 each, a 90° turn. When both are near zero, as for a half
    // turn about the x axis, dividing is impossible and no rotation is used.
    float len = std::sqrt(yaw.w * yaw.w + yaw.y * yaw.y);
    transform()->SetPositionAndRotation(zone->position(), len > 1e-5f ? glm::normalize(yaw) : sc::Quat(1, 0, 0, 0));
    zone->SetParent(transform(), true);
  }

  auto armed = [this] {
    if (sc::Collider* c = Trigger()) c->SetEnabled(true);
    _activated = true;
    if (roundAttract) sc::Tweens::Scale(roundAttract.get(), 5.0f, 0.5f).SetLoops(-1, sc::LoopType::Yoyo).SetLink(this);
  };
  // With no burst to wait for, the field is armed at once.
  if (!impactEffect) {
    armed();
    return;
  }
  sc::Transform* burst = impactEffect->transform();
  impactEffect->SetActive(true);
  sc::Tweens::Scale(burst, -2.0f, 0.5f).SetLink(this);
  // Arming hangs on the end of this move, so the trigger comes on 0.5 s after the release. The
  // tween is linked to the field: if the field is destroyed first, it is never armed.
  sc::Tweens::Move(burst, burst->position() + transform()->up() * 5.0f, 0.5f).SetLink(this).OnComplete(armed);
}

void BlackHole::OnTriggerStay(sc::Collider& other) {
  Enemy* e = Effects::FilteredEnemy(&other, Effects::kSkipProps | Effects::kSkipKinematic);
  if (!e) return;
  // This hook keeps firing while a body stays inside. Without the search, each call would bubble
  // the enemy again, restart its pull and list it twice.
  for (auto& held : _enemyList)
    if (held.get() == e) return;
  _enemyList.emplace_back(e);
  e->Bubbled();
  // The pull dies with the field, so a collapse never drags a thrown body.
  if (e->hips) sc::Tweens::LocalMove(e->hips.get(), sc::Vec3(0), 2.0f).SetLink(this);
  sc::Vec3 to = tractPoint ? tractPoint->position() : transform()->position();
  sc::Tweens::Move(e->transform(), to, 2.0f).SetLink(this);
}

void BlackHole::Annulation() {
  // Switched off before the shrinking starts, so that the field stops catching enemies while it
  // collapses.
  if (sc::Collider* c = Trigger()) c->SetEnabled(false);
  sc::Tweens::Scale(transform(), 0.01f, 0.5f).SetLink(this).OnComplete([this] {
    sc::Vec3 at = transform()->position();
    FxDictionnary::Instantiate("BlackHoleExplosion", at, sc::Quat(1, 0, 0, 0), Effects::MapTransform());
    Effects::PlaySpatial(this, "ExplosionMeteor", 1, 1, transform(), 500);
    Effects::CamShake(Effects::Shake::Heavy);
    // A copy, so that a change to _enemyList while enemies die cannot upset the loop.
    std::vector<sc::Ref<Enemy>> caught = _enemyList;
    for (auto& ref : caught) {
      Enemy* e = ref.get();
      if (!e) continue;
      // The pull lasts 2 s and may still be running: an enemy caught 0.5 s before the collapse
      // began has 1 s of it left here, which would work against the throw.
      sc::Tweens::Kill(e->transform());
      if (e->hips) sc::Tweens::Kill(e->hips.get());
      EnemyBarrel::Crush(e);  // swallowed with its carrier: nothing comes out
      sc::Vec2 p = sc::Random::insideUnitCircle();
      float len = std::sqrt(p.x * p.x + p.y * p.y);
      // Only the direction of the random point counts: (0.3, 0.4) has length 0.5, becomes (0.6,
      // 0.8) and gives a force of (3000, 4000, 0). A point at the centre has no direction and
      // gives no force.
      sc::Vec2 d = len > 0.00001f ? p / len : sc::Vec2(0);
      e->Die(sc::Vec3(d.x * kThrowForce, d.y * kThrowForce, 0));
    }
  });
  // Must stay longer than the 0.5 s shrink: that tween is linked to this component, so destroying
  // the object earlier would cancel the explosion and leave the caught enemies alive.
  InvokeCallback(1.0f, [this] { sc::Destroy(gameObject()); });
}

}  // namespace Oxvale
