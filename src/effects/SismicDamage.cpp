#include "effects/SismicDamage.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(SismicDamage, KXBehaviour) { t.Field("damage", &SismicDamage::damage); }

void SismicDamage::Awake() {
  KXBehaviour::Awake();
  damage = Effects::UpgradeFloat(damage, Effects::UpgradeLevel("Sismic Rock"));
}

void SismicDamage::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  CamShake(Shake::Light);
  if (Enemy* e = FilteredEnemy(c.collider, kSkipProps | kSkipInactive)) e->TakeDamage(damage, sc::Vec3(0, 3000, 0));
}

}  // namespace Oxvale
