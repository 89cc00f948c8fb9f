/*
 * Hurts enemies through OnTriggerStay, so damage repeats for as long as a collider remains inside.
 * Start lays the object flat, applies the upgrade and sets off a sound that reschedules itself.
 */
#include "effects/Whirl.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(Whirl, KXBehaviour) {
  t.Field("damages", &Whirl::damages);
  t.Method("WhirlSound", &Whirl::WhirlSound);
}

void Whirl::Start() {
  transform()->SetLocalEulerAngles(sc::Vec3(-90, 0, 0));
  Effects::PlaySpatial(this, "Tornado", 0.25f, 1, transform(), 500);
  WhirlSound();
  SetDamages();
}

void Whirl::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Whirl")); }

// One random number sets both pitch and pause: 1.0 repeats after 0.35 s, 1.5 after 0.525 s.
void Whirl::WhirlSound() {
  float p = Effects::Range(1.0f, 1.5f);
  Effects::PlaySpatial(this, "Swing", 1, p, transform(), 500);
  InvokeCallback(p * 0.35f, [this] { WhirlSound(); });
}

void Whirl::OnTriggerStay(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  Effects::PlaySound("Punch", 1, 1.2f);
  e->TakeDamage(float(damages), transform()->forward() * 1500.0f + sc::Vec3(0, 450, 0));
}

}  // namespace Oxvale
