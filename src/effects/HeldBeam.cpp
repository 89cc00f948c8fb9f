/*
 * Implements the life of a held beam once and leaves registration, upgrades, sounds and the effect
 * on an enemy to virtual methods. Start gathers and hides the lines, then registers the beam with
 * the player's AnimEvent. Activation shows the lines and sets _active, after which Update casts
 * the ray and redraws the beam each frame. An enemy under the ray is passed to Hit, where the
 * three beams differ in push, slowing and the order of their steps.
 */
#include "effects/HeldBeam.h"

#include "effects/EffectConventions.h"
#include "enemies/AnimEvent.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(HeldBeam, KXBehaviour) {
  t.Field("damages", &HeldBeam::damages);
  t.Field("pushForce", &HeldBeam::pushForce);
  t.Field("laserHit", &HeldBeam::laserHit);
  t.Method("Activation", &HeldBeam::Activation);
}
// The three beams register no fields of their own; the shared ones belong to HeldBeam.
SC_REGISTER(KameHa, HeldBeam) {}
SC_REGISTER(LaserStraight, HeldBeam) {}
SC_REGISTER(IceLaser, HeldBeam) {}

void HeldBeam::Start() {
  _lr = sc::Ref<sc::LineRenderer>(GetComponentInChildren<sc::LineRenderer>(true));
  // Further lines (a bright core inside the glow) follow the same two points.
  for (sc::LineRenderer* l : GetComponentsInChildren<sc::LineRenderer>(true))
    if (l != _lr.get()) _glowLines.emplace_back(l);
  // No line while charging: it appears when the beam fires.
  ForEachLine([](sc::LineRenderer& l) { l.SetEnabled(false); });
  // Registering comes after the lines are gathered and hidden, so a beam released through the
  // receiver has its lines ready to show.
  Register();
  PlayCharge();
  SetDamages();
}

void HeldBeam::Activation() {
  // A repeated activation event must not fold the line back to the hand or replay the firing
  // sound.
  if (_active) return;
  _active = true;
  if (laserHit) laserHit->SetActive(true);
  // The line starts folded at the hand until the first ray lands.
  const sc::Vec3 p = transform()->position();
  ForEachLine([&](sc::LineRenderer& l) {
    l.positions = {p, p};
    l.SetEnabled(true);
  });
  PlayFire();
}

void HeldBeam::ForEachLine(const std::function<void(sc::LineRenderer&)>& fn) {
  if (_lr) fn(*_lr);
  for (auto& l : _glowLines)
    if (l) fn(*l);
}

void HeldBeam::Update() {
  if (_active) UpdateLaser();
}

void HeldBeam::UpdateLaser() {
  const sc::Vec3 from = transform()->position();
  // The ray follows the character's facing, not the beam's own forward, and reaches 500 units.
  // When it meets nothing, the line and flare stay as they were and no enemy is hit.
  if (!sc::Physics::Raycast(from, Effects::CharacterForward(), HitInfo, 500)) return;
  if (laserHit) laserHit->transform()->SetPosition(HitInfo.point);
  ForEachLine([&](sc::LineRenderer& l) {
    // Both ends are written by index below, so two points must exist.
    if (l.positionCount() < 2) l.positions.resize(2);
    l.SetPosition(0, from);
    l.SetPosition(1, HitInfo.point);
  });
  // This runs once per frame, so damages is an amount per frame: 1 at 60 frames per second makes
  // 60 calls of 1 each second.
  if (Enemy* e = Effects::EnemyOf(HitInfo.collider)) Hit(*e);
}

// ---- the charged beam -----------------------------------------------------------------------

void KameHa::Register() {
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->kameHa = sc::Ref<sc::Behaviour>(this);
}
void KameHa::SetDamages() { damages = Effects::UpgradeFloat(damages, Effects::UpgradeLevel("Light Beam")); }
void KameHa::PlayCharge() { Effects::PlaySpatial(this, "chargeKame2", 1, 2, transform(), 250); }
void KameHa::PlayFire() { Effects::PlaySpatial(this, "Kamehameha2", 1, 1, transform(), 250); }
void KameHa::Hit(Enemy& e) {
  const sc::Vec3 f = transform()->forward();
  // TakeDamage may end the enemy, so the reference is tested again before its body is used.
  sc::Ref<Enemy> ref(&e);
  // This force goes with the damage and is fixed; pushForce scales only the separate push below.
  // With forward (0, 0, 1) it is (0, 10000, 5000), more up than back.
  e.TakeDamage(damages, f * 5000.0f + sc::Vec3(0, 10000, 0));
  if (ref && ref->rb()) ref->rb()->AddForce(f * pushForce);
}

// ---- the straight laser ---------------------------------------------------------------------

void LaserStraight::Register() {
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->laserStraight = sc::Ref<sc::Behaviour>(this);
}
void LaserStraight::SetDamages() { damages = Effects::UpgradeFloatExact(damages, Effects::UpgradeLevel("Laser")); }
void LaserStraight::PlayCharge() { Effects::PlaySpatial(this, "BuildLaser", 0.5f, 2, transform(), 500); }
void LaserStraight::PlayFire() { Effects::PlaySpatial(this, "Laser", 0.5f, 1.5f, transform(), 500); }
void LaserStraight::Hit(Enemy& e) {
  const sc::Vec3 f = transform()->forward();
  sc::Ref<Enemy> ref(&e);
  e.TakeDamage(damages, f * pushForce);
  // pushForce is used twice here, once with the damage and once directly on the body.
  if (ref && ref->rb()) ref->rb()->AddForce(f * pushForce);
}

// ---- the ice laser --------------------------------------------------------------------------

void IceLaser::Register() {
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->iceLaser = sc::Ref<sc::Behaviour>(this);
}
void IceLaser::SetDamages() { damages = Effects::UpgradeFloat(damages, Effects::UpgradeLevel("Ice Laser")); }
void IceLaser::PlayCharge() { Effects::PlaySpatial(this, "BuildLaser", 0.5f, 2, transform(), 500); }
void IceLaser::PlayFire() { Effects::PlaySpatial(this, "IceLaser", 0.5f, 0.75f, transform(), 500); }
void IceLaser::Hit(Enemy& e) {
  const sc::Vec3 f = transform()->forward();
  // Slowing and pushing come before the damage, so the enemy is not touched after a call that may
  // end it.
  e.SlowDown();
  if (e.rb()) e.rb()->AddForce(f * pushForce);
  e.TakeDamage(damages, f * pushForce);
}

}  // namespace Oxvale
