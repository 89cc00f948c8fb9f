/*
 * Drives a shot forward and spends it on one enemy. Awake sets the damage and triggers the shake
 * and sound, Start pushes the body, and OnTriggerEnter delivers the hit and removes the shot.
 */
#include "effects/LaserBeam.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(LaserBeam, KXBehaviour) {
  t.Field("damages", &LaserBeam::damages);
  t.Field("force", &LaserBeam::force);
  t.Field("pushForce", &LaserBeam::pushForce);
  t.Field("upForce", &LaserBeam::upForce);
  t.Field("fxImpact", &LaserBeam::fxImpact);
}

void LaserBeam::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  Effects::CamShake(Effects::Shake::Mini);
  Effects::PlaySpatial(this, "LaserShoot", 1, 1, transform(), 50);
  SetDamages();
}

void LaserBeam::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Laser Shot")); }

void LaserBeam::Start() {
  if (_rb) _rb->AddForce(Effects::CharacterForward() * float(force));
}

void LaserBeam::OnTriggerEnter(sc::Collider& other) {
  if (_done) return;
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  // Set before the hit is dealt, so another enemy entered before the shot is gone takes nothing.
  _done = true;
  // The impact effect keeps its template's rotation rather than the beam's.
  if (fxImpact) Effects::SpawnUnderMap(fxImpact.get(), transform()->position(), fxImpact->transform()->rotation());
  Effects::CamShake(Effects::Shake::Light);
  e->TakeDamage(float(damages), transform()->forward() * float(pushForce) + sc::Vec3(0, float(upForce), 0));
  sc::Destroy(gameObject());
}

}  // namespace Oxvale
