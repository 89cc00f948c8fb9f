/*
 * Drives a growing trigger forward by force, damaging and burning the enemies that enter it. Awake
 * starts both the growth and the timer that calls End, which swaps the growth for the final
 * shrink.
 */
#include "effects/FireTrail.h"

#include "effects/EffectConventions.h"
#include "effects/dot.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(FireTrail, KXBehaviour) {
  t.Field("damages", &FireTrail::damages);
  t.Field("force", &FireTrail::force);
  t.Field("pushForce", &FireTrail::pushForce);
  t.Field("upForce", &FireTrail::upForce);
  t.Field("fxImpact", &FireTrail::fxImpact);
  t.Field("lifeTime", &FireTrail::lifeTime);
  t.Field("followEffect", &FireTrail::followEffect);
  t.Field("dot", &FireTrail::dot);
  t.Field("target", &FireTrail::target);
  t.Method("End", &FireTrail::End);
}

void FireTrail::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  InvokeCallback(lifeTime, [this] { End(); });
  // Scale 5 is reached after 4 s, which is also the default lifeTime, so full size and End
  // coincide.
  sc::Tweens::Scale(transform(), 5.0f, 4.0f).SetLink(gameObject());
  Effects::PlaySpatial(this, "FireTrail", 0.75f, 1, transform(), 250);
  SetDamages();
}

void FireTrail::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Fire Trail")); }

void FireTrail::FixedUpdate() {
  // The facing is read again on each physics step, so the trail bends when the character turns.
  if (_rb) _rb->AddForce(Effects::CharacterForward() * float(force));
}

void FireTrail::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  Effects::CamShake(Effects::Shake::Light);
  e->TakeDamage(float(damages), transform()->forward() * float(pushForce));
  Oxvale::dot::Attach(dot.get(), e);
}

void FireTrail::End() {
  if (_ending) return;
  _ending = true;
  // The growth must stop first, or two tweens would set the same scale.
  sc::Tweens::Kill(transform());
  Effects::ShrinkAndDestroy(this);
}

}  // namespace Oxvale
