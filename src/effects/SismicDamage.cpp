#include "effects/SismicDamage.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/core/Time.h"

namespace Oxvale {

SC_REGISTER(SismicDamage, KXBehaviour) { t.Field("damage", &SismicDamage::damage); }

void SismicDamage::Awake() {
  KXBehaviour::Awake();
  damage = Effects::UpgradeFloat(damage, Effects::UpgradeLevel("Sismic Rock"));
  _lastPosition = transform()->position();
}

// The stratum is driven by its tweens, frame by frame; it counts as moving for a short while
// after its last displacement, so that steps falling between two frames still see it move.
void SismicDamage::FixedUpdate() {
  const sc::Vec3 p = transform()->position();
  if (glm::distance(p, _lastPosition) > 1e-4f) _movedAt = sc::Time::time();
  _lastPosition = p;
}

void SismicDamage::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  CamShake(Shake::Light);
  if (_movedAt < 0 || sc::Time::time() - _movedAt > 0.1f) return;
  Enemy* e = FilteredEnemy(c.collider, kSkipProps | kSkipInactive);
  // A body pushed through by its tween can lose and find its contact again: one strike each.
  if (!e || !_struck.insert(e).second) return;
  e->TakeDamage(damage, sc::Vec3(0, 3000, 0));
}

}  // namespace Oxvale
