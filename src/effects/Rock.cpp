/*
 * Holds a rock in the hand, throws it and breaks it on the first obstacle. Awake switches off the
 * collider and makes the body kinematic, Throw reverses both and pushes the rock, and
 * OnCollisionEnter does the breaking. `_threw` guards the throw, while the model's active state
 * records whether the rock is still whole.
 */
#include "effects/Rock.h"

#include "casting/Character.h"
#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(Rock, KXBehaviour) {
  t.Field("damages", &Rock::damages);
  t.Field("force", &Rock::force);
  t.Field("forceUp", &Rock::forceUp);
  t.Field("pushForce", &Rock::pushForce);
  t.Field("upForce", &Rock::upForce);
  t.Field("fxImpact", &Rock::fxImpact);
  t.Field("model", &Rock::model);
  t.Field("fractures", &Rock::fractures);
  t.Method("Throw", &Rock::Throw);
}

sc::SphereCollider* Rock::Sphere() { return GetComponent<sc::SphereCollider>(); }

void Rock::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  if (sc::SphereCollider* s = Sphere()) s->SetEnabled(false);
  // It rides in the hand until thrown.
  if (_rb) _rb->isKinematic = true;
  damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Throw Rock"));
}

void Rock::Throw() {
  using namespace Effects;
  if (_threw) return;
  Character* c = PlayerCharacter();
  PlaySound("Launch", 1, RandomPitch());
  // Builds a name such as "AttackWoman3"; with no player character the man's voice is used.
  PlaySound(std::string("Attack") + (c && !c->isMan ? "Woman" : "Man") + std::to_string(sc::Random::Range(1, 6)), 1, RandomPitch());
  _threw = true;
  // Must come before AddForce, as a kinematic body ignores forces.
  if (_rb) _rb->isKinematic = false;
  transform()->SetParent(MapTransform(), true);
  // The rock is pointed at the aim, but the flight force below follows the character's facing.
  transform()->LookAt(AimPoint());
  if (sc::SphereCollider* s = Sphere()) s->SetEnabled(true);
  if (_rb) _rb->AddForce(CharacterForward() * float(force) + sc::Vec3(0, 1, 0) * float(forceUp));
}

void Rock::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  // The ground never breaks it; any other obstacle does, once.
  if (IsGround(c.gameObject) || !_threw || !model || !model->activeSelf()) return;
  PlaySound("DroppingRocks", 1, RandomPitch());
  if (sc::SphereCollider* s = Sphere()) s->SetEnabled(false);
  if (fxImpact && c.transform) SpawnUnderMap(fxImpact.get(), c.transform->position(), fxImpact->transform()->rotation());
  CamShake(Shake::Heavy);
  if (Enemy* e = EnemyOf(c))
    e->TakeDamage(float(damages), transform()->forward() * float(pushForce) + sc::Vec3(0, 1, 0) * float(upForce));
  // Hiding the model marks the rock as broken, so a further contact before its removal returns at
  // the top.
  model->SetActive(false);
  if (fractures) {
    fractures->transform()->SetParent(MapTransform(), true);
    fractures->SetActive(true);
    const sc::Vec3 centre = transform()->position();
    for (auto* rb : fractures->GetComponentsInChildren<sc::Rigidbody>()) rb->AddExplosionForce(500, centre, 5);
  }
  // Nothing is left of the rock but its fragments, which now belong to the map.
  sc::Destroy(gameObject());
}

}  // namespace Oxvale
