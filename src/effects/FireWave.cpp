/*
 * Launches a trigger volume with one push along its own forward and destroys it after lifeTime.
 * Enemies are hurt and set burning as they enter, and no hit ends the flight.
 */
#include "effects/FireWave.h"

#include "effects/EffectConventions.h"
#include "effects/dot.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(FireWave, KXBehaviour) {
  t.Field("dot", &FireWave::dot);
  t.Field("damages", &FireWave::damages);
  t.Field("force", &FireWave::force);
  t.Field("pushForce", &FireWave::pushForce);
  t.Field("lifeTime", &FireWave::lifeTime);
}

void FireWave::Start() {
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  if (_rb) _rb->AddForce(transform()->forward() * float(force));
  sc::Ref<sc::GameObject> self(gameObject());
  InvokeCallback(lifeTime, [self] {
    // The reference is tested because the object may have been destroyed before the timer fires.
    if (self) sc::Destroy(self.get());
  });
  SetDamages();
}

void FireWave::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Fire Wave")); }

void FireWave::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  e->TakeDamage(float(damages), transform()->forward() * float(pushForce));
  // The burn is attached to the enemy, so it does not travel on with the wave.
  Oxvale::dot::Attach(dot.get(), e);
}

}  // namespace Oxvale
