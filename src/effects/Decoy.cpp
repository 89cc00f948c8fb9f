/*
 * Runs through three states: aiming, active and ended. While aiming, Update holds the object above
 * the aim point and FixedUpdate lays the marker on the ground below. Activation freezes both and
 * enables the colliders, after which the trigger callback redirects enemies and records them. The
 * first enemy collision starts the timer for Desactivation, which uses that record to give the
 * enemies back their normal target.
 */
#include "effects/Decoy.h"

#include "effects/EffectConventions.h"
#include "enemies/AnimEvent.h"
#include "enemies/Enemy.h"
#include <cmath>

#include "engine/physics/Collider.h"

namespace Oxvale {

SC_REGISTER(Decoy, KXBehaviour) {
  t.Field("zoneImpact", &Decoy::zoneImpact);
  t.Field("decoyParent", &Decoy::decoyParent);
  t.Field("decoy", &Decoy::decoy);
  t.Field("log", &Decoy::log);
  t.Field("mask", &Decoy::mask);
  t.Field("durationDecoy", &Decoy::durationDecoy);
  t.Field("disk", &Decoy::disk);
  t.Method("Activation", &Decoy::Activation);
  t.Method("Desactivation", &Decoy::Desactivation);
}

void Decoy::Awake() {
  KXBehaviour::Awake();
  // Aiming, it lures and blocks nothing; the activation switches both volumes on.
  for (sc::Collider* c : LureColliders()) c->SetEnabled(false);
  // The player's animation event receiver gets a reference to this object, so the one being aimed
  // is the one it holds.
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->decoy = sc::Ref<sc::Behaviour>(this);
  // Truncation applies: 5 seconds at level 2 gives 7.5 and is stored as 7.
  durationDecoy = Effects::UpgradeFloat(durationDecoy, Effects::UpgradeLevel("Decoy"));
}

// Picks by shape, so a collider of another kind, such as a box, keeps the state it was authored
// with.
std::vector<sc::Collider*> Decoy::LureColliders() {
  std::vector<sc::Collider*> out;
  for (sc::Collider* c : gameObject()->GetComponents<sc::Collider>())
    if (dynamic_cast<sc::SphereCollider*>(c) || dynamic_cast<sc::CapsuleCollider*>(c)) out.push_back(c);
  return out;
}

void Decoy::Update() {
  // The height of 5 gives the downward ray in FixedUpdate a start above the ground.
  if (!_decoyActive) transform()->SetPosition(Effects::AimPoint() + sc::Vec3(0, 5, 0));
}

void Decoy::FixedUpdate() {
  if (_decoyActive || !zoneImpact) return;
  // When the ray finds nothing, the marker stays at its last place, and Activation would use that
  // place.
  if (sc::Physics::Raycast(transform()->position(), sc::Vec3(0, -1, 0), HitInfo, 200, mask)) {
    zoneImpact->SetPosition(HitInfo.point + sc::Vec3(0, 0.35f, 0));
    if (sc::Transform* hitT = HitInfo.transform()) zoneImpact->SetRotation(hitT->rotation());
  }
}

void Decoy::Activation() {
  if (_decoyActive) return;
  Effects::PlaySpatial(this, "Poof", 1, 1, transform(), 500);
  _decoyActive = true;
  for (sc::Collider* c : LureColliders()) c->SetEnabled(true);
  sc::Transform* map = Effects::MapTransform();
  if (zoneImpact) {
    // The marker leaves for the map before the decoy moves, because as a child it would be dragged
    // along by the very move that reads its position. It is attached again once the decoy stands
    // on it.
    zoneImpact->SetParent(map, true);
    // Only the marker's turn about the vertical axis is kept: the figure stands upright.
    const sc::Quat q = zoneImpact->rotation();
    sc::Quat yaw(q.w, 0, q.y, 0);
    // Dropping x and z shortens the quaternion, so it is scaled back to length 1. A half turn
    // about a horizontal axis leaves w and y both zero; the identity then avoids a division by
    // zero.
    const float n = std::sqrt(yaw.w * yaw.w + yaw.y * yaw.y);
    yaw = n > 1e-6f ? sc::Quat(yaw.w / n, 0, yaw.y / n, 0) : sc::Quat(1, 0, 0, 0);
    transform()->SetPositionAndRotation(zoneImpact->position(), yaw);
    zoneImpact->SetParent(transform(), true);
  }
  if (decoyParent) decoyParent->SetActive(true);
  transform()->SetParent(map, true);
  if (disk) disk->SetEnabled(false);
}

void Decoy::OnTriggerEnter(sc::Collider& other) {
  if (!_decoyActive || _ended) return;
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  // Enemies are pointed at the visible figure when one is assigned, otherwise at this object.
  e->ChangeTarget(true, decoy ? decoy->transform() : transform());
  enemyList.push_back(sc::Ref<Enemy>(e));
}

void Decoy::OnCollisionEnter(const sc::Collision& c) {
  if (!_decoyActive || _once || !Effects::EnemyOf(c)) return;
  _once = true;
  InvokeCallback(durationDecoy, [this] { Desactivation(); });
}

void Decoy::Desactivation() {
  // Both the timer and a call by the registered method name can arrive here; only the first takes
  // effect.
  if (_ended) return;
  _ended = true;
  if (decoy) decoy->SetActive(false);
  if (log) log->SetActive(true);
  Effects::PlaySpatial(this, "Poof", 1, Effects::Range(1.2f, 1.5f), transform(), 500);
  for (const sc::Ref<Enemy>& e : enemyList) {
    // A lured enemy that has died, been bubbled or stopped with the end of the level keeps
    // its agent as it is.
    if (!e || e->_onceDead || e->_bubbled || !e->_activated()) continue;
    e->ChangeTarget(false, nullptr);
  }
  enemyList.clear();
  // The delay leaves the log standing for 1.5 seconds.
  sc::Destroy(gameObject(), 1.5f);
}

}  // namespace Oxvale
