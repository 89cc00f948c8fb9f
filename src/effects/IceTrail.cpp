/*
 * Drives a growing trigger along the character's facing, damaging and slowing the enemies it
 * enters and leaving an impact visual on them. The timer set in Awake calls End, which replaces
 * the growth with a shrink that removes the object.
 */
#include "effects/IceTrail.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(IceTrail, KXBehaviour) {
  t.Field("damages", &IceTrail::damages);
  t.Field("force", &IceTrail::force);
  t.Field("pushForce", &IceTrail::pushForce);
  t.Field("fxImpact", &IceTrail::fxImpact);
  t.Field("lifeTime", &IceTrail::lifeTime);
  t.Method("End", &IceTrail::End);
}

void IceTrail::Awake() {
  using namespace Effects;
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  InvokeCallback(lifeTime, [this] { End(); });
  CamShake(Shake::Light);
  sc::Tweens::Scale(transform(), 5.0f, 4.0f).SetLink(gameObject());
  PlaySpatial(this, "IceTrail", 0.75f, 1, transform(), 500);
  damages = UpgradeInt(damages, UpgradeLevel("Ice Trail"));
}

void IceTrail::FixedUpdate() {
  // Force is added on each physics step, so the trail gathers speed and follows the character's
  // turns.
  if (_rb) _rb->AddForce(Effects::CharacterForward() * float(force));
}

void IceTrail::OnTriggerEnter(sc::Collider& other) {
  using namespace Effects;
  Enemy* e = EnemyOf(&other);
  if (!e) return;
  e->TakeDamage(float(damages), transform()->forward() * float(pushForce));
  e->SlowDown();
  // The visual appears half a unit above the enemy's position rather than at the trail's.
  if (fxImpact) SpawnUnderMap(fxImpact.get(), e->transform()->position() + sc::Vec3(0, 0.5f, 0), fxImpact->transform()->rotation());
}

void IceTrail::End() {
  // End is also registered by name, so it can be called besides the timer; only the first call
  // counts.
  if (_ending) return;
  _ending = true;
  // The growth ends at this same moment; make sure it cannot fight the shrink.
  sc::Tweens::Kill(transform());
  Effects::ShrinkAndDestroy(this);
}

}  // namespace Oxvale
