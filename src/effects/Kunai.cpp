/*
 * Throws a blade with one push in Start and settles its fate at the first collision. Awake fetches
 * the body and fixes the damage before that; `_hit` then makes later collisions do nothing.
 * `storm` changes the flight direction, the source of the damage and how citizens are treated.
 */
#include "effects/Kunai.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(Kunai, KXBehaviour) {
  t.Field("damages", &Kunai::damages);
  t.Field("force", &Kunai::force);
  t.Field("pushForce", &Kunai::pushForce);
  t.Field("upForce", &Kunai::upForce);
  t.Field("fxImpact", &Kunai::fxImpact);
  t.Field("storm", &Kunai::storm);
}

void Kunai::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  SetDamages();
}

// Storm kunais take their damage from the storm's own upgrade rule instead.
void Kunai::SetDamages() {
  if (!storm) damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Kunais"));
}

void Kunai::Start() {
  const sc::Vec3 fwd = storm ? transform()->forward() : Effects::CharacterForward();
  if (_rb) _rb->AddForce(fwd * float(force));
  Effects::PlaySpatial(this, "Kunai", 1, 1, transform(), 500);
}

void Kunai::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  if (_hit) return;
  _hit = true;
  if (fxImpact) SpawnUnderMapAsAuthored(fxImpact.get());
  CamShake(Shake::Light);
  // With its collider off and its body frozen, the blade halts where it struck before the branches
  // below decide whether it vanishes or stays.
  if (auto* col = GetComponent<sc::Collider>()) col->SetEnabled(false);
  if (_rb) _rb->constraints = sc::RigidbodyConstraints::FreezeAll;
  if (Enemy* e = EnemyOf(c)) {
    if (storm && e->citizen) return;  // stays stuck without hurting
    e->TakeDamage(float(damages), transform()->forward() * float(pushForce) + sc::Vec3(0, 1, 0) * float(upForce));
    sc::World::Current().Destroy(gameObject());
    return;
  }
  // Held as a Ref because the struck object may be gone when the 0.2 s delay ends; the blade then
  // keeps its old parent.
  sc::Ref<sc::Transform> into(c.transform);
  InvokeCallback(0.2f, [this, into] {
    if (into) transform()->SetParent(into.get(), true);
  });
}

}  // namespace Oxvale
