#include "effects/FlashImpact.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(FlashImpact, KXBehaviour) {
  t.Field("time", &FlashImpact::time);
  t.Field("currentType", &FlashImpact::currentType);
}

void FlashImpact::Start() {
  if (currentType == FlashType::grenade) SetDamages();
}

void FlashImpact::SetDamages() { time = Effects::UpgradeFloat(time, Effects::UpgradeLevel("Flash Grenade")); }

void FlashImpact::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  e->Flashed(time);
  // The first catch decides: later ones would only schedule a later end.
  if (_closing) return;
  _closing = true;
  sc::World::Current().Destroy(gameObject(), 0.5f);
}

}  // namespace Oxvale
