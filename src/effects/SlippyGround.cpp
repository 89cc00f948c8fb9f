/*
 * Makes an enemy that enters the trigger fall flat with a light camera shake; colliders rejected
 * by the filter do nothing.
 */
#include "effects/SlippyGround.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(SlippyGround, KXBehaviour) {}

void SlippyGround::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::FilteredEnemy(&other, Effects::kSkipSoldier);
  if (!e) return;
  Effects::CamShake(Effects::Shake::Light);
  e->FallFlat();
}

}  // namespace Oxvale
