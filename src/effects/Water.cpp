/*
 * Turns each entry of an enemy's collider into a splash at that collider's position, if an effect
 * is set, and a death without any throwing force.
 */
#include "effects/Water.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(Water, KXBehaviour) { t.Field("fxWaterSplash", &Water::fxWaterSplash); }

void Water::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  if (fxWaterSplash) Effects::SpawnUnderMap(fxWaterSplash.get(), other.transform()->position(), fxWaterSplash->transform()->rotation());
  e->Die(sc::Vec3(0));
}

}  // namespace Oxvale
