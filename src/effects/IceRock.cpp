/*
 * Holds a rock inert until Throw, which aims it, hides the model, launches the shards and destroys
 * the rock in the same call. The shards are moved to the map first, so they survive it.
 */
#include "effects/IceRock.h"

#include "effects/EffectConventions.h"

namespace Oxvale {

SC_REGISTER(IceRock, KXBehaviour) {
  t.Field("damages", &IceRock::damages);
  t.Field("force", &IceRock::force);
  t.Field("forceUp", &IceRock::forceUp);
  t.Field("pushForce", &IceRock::pushForce);
  t.Field("upForce", &IceRock::upForce);
  t.Field("fxImpact", &IceRock::fxImpact);
  t.Field("model", &IceRock::model);
  t.Field("fractures", &IceRock::fractures);
  t.Method("Throw", &IceRock::Throw);
}

void IceRock::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  if (auto* s = GetComponent<sc::SphereCollider>()) s->SetEnabled(false);
  // While held, the rock is moved by its parent; physics and collisions stay off until the throw.
  if (_rb) _rb->isKinematic = true;
  Effects::PlaySpatial(this, "GettingRock", 0.75f, 1, transform(), 500);
}

void IceRock::Throw() {
  using namespace Effects;
  if (_threw) return;
  _threw = true;
  if (_rb) _rb->isKinematic = false;
  transform()->SetParent(MapTransform(), true);
  // Aiming must precede the push, which is built from the new forward. With the defaults and
  // forward (0, 0, 1) it is (0, 500, 5000).
  transform()->LookAt(AimPoint());
  if (auto* s = GetComponent<sc::SphereCollider>()) s->SetEnabled(true);
  const sc::Vec3 push = transform()->forward() * float(force) + sc::Vec3(0, 1, 0) * float(forceUp);
  if (_rb) _rb->AddForce(push);
  if (fractures) {
    fractures->transform()->SetParent(MapTransform(), true);
    if (model) model->SetActive(false);
    fractures->SetActive(true);
    PlaySpatial(this, "IceRock", 1, 1, fractures->transform(), 500);
  } else if (model) {
    model->SetActive(false);
  }
  CamShake(Shake::Light);
  if (fractures) {
    const sc::Vec3 centre = transform()->position();
    for (auto* rb : fractures->GetComponentsInChildren<sc::Rigidbody>()) {
      // The burst scatters shards within 5 units of the rock's centre; each then gets the full
      // push, not a share of it.
      rb->AddExplosionForce(750, centre, 5);
      rb->AddForce(push);
    }
  }
  sc::Destroy(gameObject());
}

}  // namespace Oxvale
