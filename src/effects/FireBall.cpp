/*
 * Pushes a projectile once along the character's facing, then lets its first collision end it with
 * an impact visual, a camera shake, damage to an enemy if one was hit, and destruction.
 */
#include "effects/FireBall.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(FireBall, KXBehaviour) {
  t.Field("damages", &FireBall::damages);
  t.Field("force", &FireBall::force);
  t.Field("pushForce", &FireBall::pushForce);
  t.Field("upForce", &FireBall::upForce);
  t.Field("fxImpact", &FireBall::fxImpact);
}

void FireBall::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  SetDamages();
}

void FireBall::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Blue FireBall")); }

void FireBall::Start() {
  if (_rb) _rb->AddForce(Effects::CharacterForward() * float(force));
}

void FireBall::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  // Further contacts may be reported before the object is gone; only the first may deal damage.
  if (_hit) return;
  _hit = true;
  if (fxImpact) SpawnUnderMap(fxImpact.get(), ContactPoint(c), fxImpact->transform()->rotation());
  CamShake(Shake::Light);
  // With the default forces and a facing of (0, 0, 1), the push is (0, 200, 1500).
  if (Enemy* e = EnemyOf(c))
    e->TakeDamage(float(damages), CharacterForward() * float(pushForce) + sc::Vec3(0, 1, 0) * float(upForce));
  sc::World::Current().Destroy(gameObject());
}

}  // namespace Oxvale
