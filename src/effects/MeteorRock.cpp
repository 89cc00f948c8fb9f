/*
 * Bursts a rock after it lands and damages enemies that stay in its blast. The first ground
 * contact sets `_landed` and schedules Burst, which swaps the colliders, starts the effects and
 * plans the removal; OnTriggerStay deals the damage. FixedUpdate empties `_hitThisStep`, so the
 * limit of one hit starts afresh at each physics step.
 */
#include "effects/MeteorRock.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

SC_REGISTER(MeteorRock, KXBehaviour) {
  t.Field("damages", &MeteorRock::damages);
  t.Field("pushForce", &MeteorRock::pushForce);
  t.Field("upForce", &MeteorRock::upForce);
  t.Field("fractures", &MeteorRock::fractures);
  t.Field("model", &MeteorRock::model);
  t.Field("fxDirt", &MeteorRock::fxDirt);
  t.Field("smokeHalo", &MeteorRock::smokeHalo);
  t.Field("explosion", &MeteorRock::explosion);
  t.Field("colliders", &MeteorRock::colliders);
}

void MeteorRock::Start() {
  if (colliders.empty())
    for (auto* s : gameObject()->GetComponents<sc::SphereCollider>()) colliders.emplace_back(s);
  // The first collider stays off until Burst, which turns it on and the second one off. The list
  // order therefore matters; an empty list is filled in the order the sphere components are
  // returned.
  if (!colliders.empty() && colliders[0]) colliders[0]->SetEnabled(false);
  Effects::PlaySpatial(this, "MeteorComing", 1, 1, transform(), 500);
  SetDamages();
}

void MeteorRock::SetDamages() {
  const int level = Effects::UpgradeLevel("Meteor");
  damages = Effects::UpgradeFloat(damages, level);
  Effects::UpgradeTransformScale(transform(), level);
}

void MeteorRock::FixedUpdate() { _hitThisStep.clear(); }

void MeteorRock::OnCollisionEnter(const sc::Collision& c) {
  if (_landed || !Effects::IsGround(c.gameObject)) return;
  _landed = true;
  InvokeCallback(0.2f, [this] { Burst(); });
}

void MeteorRock::Burst() {
  using namespace Effects;
  if (colliders.size() > 0 && colliders[0]) colliders[0]->SetEnabled(true);
  if (colliders.size() > 1 && colliders[1]) colliders[1]->SetEnabled(false);
  if (model) model->SetActive(false);
  CamShake(Shake::Heavy);
  if (fxDirt) fxDirt->Play();
  if (smokeHalo) smokeHalo->Play();
  if (explosion) {
    explosion->gameObject()->SetActive(true);
    explosion->Play();
  }
  if (fractures) {
    // Handed to the map so that the fragments remain when the rock is removed 2 s later.
    fractures->transform()->SetParent(MapTransform(), true);
    fractures->SetActive(true);
    const sc::Vec3 centre = transform()->position();
    for (auto* rb : fractures->GetComponentsInChildren<sc::Rigidbody>()) rb->AddExplosionForce(5000, centre, 5);
  }
  PlaySpatial(this, "MeteorExplosion", 1, 1, transform(), 250);
  sc::Ref<sc::GameObject> self(gameObject());
  InvokeCallback(2.0f, [self] {
    if (self) sc::World::Current().Destroy(self.get());
  });
}

void MeteorRock::OnTriggerStay(sc::Collider& other) {
  if (!_landed) return;
  Enemy* e = Effects::FilteredEnemy(&other, Effects::kSkipProps);
  // The insert reports false for an enemy already hit in this step, as when several of its
  // colliders are inside. Two steps inside mean two hits, of 25 each at the default damage.
  if (!e || !_hitThisStep.insert(e).second) return;
  e->TakeDamage(damages, transform()->forward() * pushForce + sc::Vec3(0, 1, 0) * upForce);
}

}  // namespace Oxvale
