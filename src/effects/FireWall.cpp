/*
 * Runs a wall in two phases split by _activated. While waiting, Update holds the object above the
 * aim point and FixedUpdate drops a ray from there to lay the marker on the ground. Activation,
 * reached through the reference that Awake leaves in the player's AnimEvent, moves the wall onto
 * the marker, enables its trigger box and starts the life timer. From then on the trigger
 * callbacks deal the damage, until the wall sinks and is destroyed.
 */
#include "effects/FireWall.h"

#include "casting/Character.h"
#include "effects/EffectConventions.h"
#include "effects/dot.h"
#include "enemies/AnimEvent.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(FireWall, KXBehaviour) {
  t.Field("zoneImpact", &FireWall::zoneImpact);
  t.Field("fireWallSpell", &FireWall::fireWallSpell);
  t.Field("mask", &FireWall::mask);
  t.Field("img", &FireWall::img);
  t.Field("dot", &FireWall::dot);
  t.Field("damages", &FireWall::damages);
  t.Field("force", &FireWall::force);
  t.Field("pushForce", &FireWall::pushForce);
  t.Field("lifeTime", &FireWall::lifeTime);
  t.Method("Activation", &FireWall::Activation);
}

void FireWall::Awake() {
  KXBehaviour::Awake();
  if (fireWallSpell) fireWallSpell->gameObject()->SetActive(false);
  // There is one slot, so a later wall replaces an earlier one as the wall to be released.
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->fireWall = sc::Ref<sc::Behaviour>(this);
  // Nothing burns before the release.
  if (auto* box = GetComponent<sc::BoxCollider>()) box->SetEnabled(false);
  SetDamages();
}

void FireWall::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("FireWall")); }

void FireWall::Update() {
  if (!_activated) transform()->SetPosition(Effects::AimPoint() + sc::Vec3(0, 5, 0));
}

void FireWall::FixedUpdate() {
  if (_activated || !zoneImpact) return;
  // On a miss the marker keeps its last pose. On a hit at height 2 it lies at 2.35, clear of the
  // surface.
  if (!sc::Physics::Raycast(transform()->position(), sc::Vec3(0, -1, 0), HitInfo, 200, mask)) return;
  zoneImpact->SetPosition(HitInfo.point + sc::Vec3(0, 0.35f, 0));
  if (sc::Transform* hitT = HitInfo.transform()) zoneImpact->SetRotation(hitT->rotation());
  // The wall stands across the caster's line of sight.
  if (Character* c = Effects::PlayerCharacter()) {
    // Only the y angle is replaced; x and z keep the tilt taken from the ground.
    sc::Vec3 e = zoneImpact->localEulerAngles();
    e.y = c->transform()->localEulerAngles().y;
    zoneImpact->SetLocalEulerAngles(e);
  }
}

void FireWall::Activation() {
  using namespace Effects;
  if (_activated) return;
  PlaySpatial(this, "FireWhoosh", 1, 1, transform(), 500);
  PlaySpatial(this, "FirePlace", 1, 1, transform(), 500);
  sc::Transform* map = MapTransform();
  transform()->SetParent(map, true);
  if (zoneImpact) {
    // The marker leaves for the map before the wall moves and becomes the wall's child last, so
    // its pose can be copied undisturbed and it then sinks along with the wall.
    zoneImpact->SetParent(map, true);
    const sc::Quat q = zoneImpact->rotation();
    // Keeping only w and y leaves the turn about the vertical, so the wall stands upright on
    // sloping ground. For example (0.5, 0.5, 0.5, 0.5) becomes (0.5, 0, 0.5, 0), normalized to
    // (0.707, 0, 0.707, 0), a 90 degree yaw. When w and y are both near zero there is no yaw to
    // normalize, and the identity is used.
    const sc::Quat yaw(q.w, 0, q.y, 0);
    const float len = glm::length(yaw);
    transform()->SetPositionAndRotation(zoneImpact->position(), len > 1e-5f ? glm::normalize(yaw) : sc::Quat(1, 0, 0, 0));
    zoneImpact->SetParent(transform(), true);
  }
  _activated = true;
  if (auto* box = GetComponent<sc::BoxCollider>()) box->SetEnabled(true);
  if (img) img->gameObject()->SetActive(false);
  if (fireWallSpell) {
    fireWallSpell->gameObject()->SetActive(true);
    sc::Tweens::Scale(fireWallSpell.get(), 1.0f, 1.0f).SetLink(gameObject());
  }
  InvokeCallback(lifeTime, [this] {
    sc::Ref<sc::GameObject> self(gameObject());
    // The target is worked out when the timer fires, 10 below the wall's height at that time.
    sc::Tweens::MoveY(transform(), transform()->position().y - 10, 1.0f).SetLink(gameObject()).OnComplete([self] {
      if (self) sc::Destroy(self.get());
    });
  });
}

void FireWall::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  e->TakeDamage(float(damages), transform()->forward() * float(pushForce));
  Oxvale::dot::Attach(dot.get(), e);
}

void FireWall::OnTriggerStay(sc::Collider& other) {
  // A fixed 0.25 per report, independent of damages and its upgrades: 40 reports add up to 10.
  if (Enemy* e = Effects::EnemyOf(&other)) e->TakeDamage(0.25f, transform()->forward() * float(pushForce));
}

}  // namespace Oxvale
