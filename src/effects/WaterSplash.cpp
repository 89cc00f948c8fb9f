/*
 * Moves a growing blob along the caster's facing while a coroutine switches its collider on and
 * off. Awake must find the collider before it starts Pulse, and each switching on lets
 * OnTriggerEnter fire anew for enemies already inside. After lifeTime, End stops the growth and
 * shrinks the blob away.
 */
#include "effects/WaterSplash.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(WaterSplash, KXBehaviour) {
  t.Field("damages", &WaterSplash::damages);
  t.Field("force", &WaterSplash::force);
  t.Field("pushForce", &WaterSplash::pushForce);
  t.Field("upForce", &WaterSplash::upForce);
  t.Field("fxImpact", &WaterSplash::fxImpact);
  t.Field("lifeTime", &WaterSplash::lifeTime);
  t.Field("followEffect", &WaterSplash::followEffect);
  t.Field("target", &WaterSplash::target);
  t.Field("fxSplash", &WaterSplash::fxSplash);
  t.Method("End", &WaterSplash::End);
}

void WaterSplash::Awake() {
  KXBehaviour::Awake();
  _coll = sc::Ref<sc::Collider>(GetComponent<sc::Collider>());
  // The pulse switches it on; it starts off so that every hit belongs to a pulse.
  if (_coll) _coll->SetEnabled(false);
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  InvokeCallback(lifeTime, [this] { End(); });
  sc::Tweens::Scale(transform(), 5.0f, 4.0f).SetLink(gameObject());
  StartCoroutine(Pulse());
  Effects::PlaySpatial(this, "Watercanon", 0.75f, 1, transform(), 250);
  SetDamages();
}

void WaterSplash::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Splash Attack")); }

// Has no exit of its own and keeps pulsing while the blob shrinks. One round takes about 0.15 s,
// so the default 4 s lifetime holds roughly 26 pulses, each with its own splash effect.
sc::Task WaterSplash::Pulse() {
  for (;;) {
    co_await sc::WaitForSeconds(0.1f);
    if (fxSplash)
      if (sc::GameObject* fx = Effects::SpawnUnderMap(fxSplash.get(), transform()->position(), sc::Quat(1, 0, 0, 0)))
        fx->transform()->SetLocalEulerAngles(sc::Vec3(-90, 0, 0));
    if (_coll) _coll->SetEnabled(true);
    co_await sc::WaitForSeconds(0.05f);
    if (_coll) _coll->SetEnabled(false);
  }
}

void WaterSplash::FixedUpdate() {
  if (_rb) _rb->AddForce(Effects::CharacterForward() * float(force));
}

void WaterSplash::OnTriggerEnter(sc::Collider& other) {
  using namespace Effects;
  Enemy* e = EnemyOf(&other);
  if (!e) return;
  CamShake(Shake::Light);
  // The push follows the blob's own up axis, so its orientation decides where an enemy is thrown.
  e->TakeDamage(float(damages), transform()->up() * float(pushForce));
  if (fxImpact) SpawnUnderMap(fxImpact.get(), e->transform()->position() + sc::Vec3(0, 0.5f, 0), fxImpact->transform()->rotation());
}

void WaterSplash::End() {
  // End is reachable both from the timer and by its registered name; the flag lets only the first
  // call start the shrink.
  if (_ending) return;
  _ending = true;
  // Growth and shrink both drive the scale, so the first has to stop before the second begins.
  sc::Tweens::Kill(transform());
  Effects::ShrinkAndDestroy(this);
}

}  // namespace Oxvale
