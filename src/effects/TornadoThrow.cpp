/*
 * Grows and drifts from the moment it is created, with no separate release: Awake starts the
 * growth, the sound and the timer that calls End after lifeTime. Each physics step pushes it along
 * the caster's current facing, and each enemy collider that enters takes one hit.
 */
#include "effects/TornadoThrow.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(TornadoThrow, KXBehaviour) {
  t.Field("damages", &TornadoThrow::damages);
  t.Field("force", &TornadoThrow::force);
  t.Field("pushForce", &TornadoThrow::pushForce);
  t.Field("fxImpact", &TornadoThrow::fxImpact);
  t.Field("lifeTime", &TornadoThrow::lifeTime);
  t.Method("End", &TornadoThrow::End);
}

void TornadoThrow::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  InvokeCallback(lifeTime, [this] { End(); });
  Effects::CamShake(Effects::Shake::Light);
  // Growth lasts 4 s, the same as the default lifeTime; a shorter lifeTime ends it early.
  sc::Tweens::Scale(transform(), 5.0f, 4.0f).SetLink(this);
  Effects::PlaySpatial(this, "Tornado", 1, 1, transform(), 250);
  SetDamages();
}

void TornadoThrow::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Tornado")); }

void TornadoThrow::FixedUpdate() {
  if (_rb) _rb->AddForce(Effects::CharacterForward() * float(force));
}

// The hit force follows the tornado's own forward axis, not the caster's. The impact effect
// appears half a unit above the enemy's position and keeps its template's rotation.
void TornadoThrow::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  Effects::CamShake(Effects::Shake::Light);
  e->TakeDamage(float(damages), transform()->forward() * float(pushForce));
  if (fxImpact)
    Effects::SpawnUnderMap(fxImpact.get(), e->transform()->position() + sc::Vec3(0, 0.5f, 0), fxImpact->transform()->rotation());
}

void TornadoThrow::End() {
  // The growth stops where it is; the shrink takes over.
  sc::Tweens::Kill(transform());
  Effects::ShrinkAndDestroy(this, 0.1f, 1.0f);
}

}  // namespace Oxvale
