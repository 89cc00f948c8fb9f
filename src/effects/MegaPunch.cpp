/*
 * Hits what the fist collides with during its 4 s life. Start schedules the swing sound and the
 * removal and applies the upgrade level to size and damage; OnCollisionEnter keeps no record of
 * past targets, so an enemy that makes contact again is hit again.
 */
#include "effects/MegaPunch.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

SC_REGISTER(MegaPunch, KXBehaviour) {
  t.Field("force", &MegaPunch::force);
  t.Field("forceUp", &MegaPunch::forceUp);
  t.Field("damages", &MegaPunch::damages);
  t.Field("forcePush", &MegaPunch::forcePush);
}

void MegaPunch::Start() {
  InvokeCallback(4.0f, [this] { sc::Destroy(gameObject()); });
  InvokeCallback(0.5f, [] { Effects::PlaySound("ThrowPunch", 1, Effects::Range(1.2f, 2.0f)); });
  SetDamages();
}

void MegaPunch::SetDamages() {
  const int level = Effects::UpgradeLevel("MegaPunch");
  Effects::UpgradeTransformScale(transform(), level);
  damages = Effects::UpgradeFloat(damages, level);
}

void MegaPunch::OnCollisionEnter(const sc::Collision& collision) {
  Enemy* e = Effects::FilteredEnemy(collision.collider, Effects::kSkipProps);
  // A `forcePush` of zero or less switches off the whole hit, damage included, not just the shove.
  if (!e || forcePush <= 0) return;
  const sc::Vec3 fwd = transform()->forward();
  const sc::Vec3 up(0, 1, 0);
  if (sc::Rigidbody* body = e->rb()) body->AddForce(fwd * float(forcePush) + up * float(forceUp));
  Effects::CamShake(Effects::Shake::Heavy);
  Effects::PlaySound("Punch", 1, 1.2f);
  e->TakeDamage(damages, fwd * float(force) + up * float(forceUp));
}

}  // namespace Oxvale
