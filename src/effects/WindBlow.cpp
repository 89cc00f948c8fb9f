#include "effects/WindBlow.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(WindBlow, KXBehaviour) {
  t.Field("damages", &WindBlow::damages);
  t.Field("force", &WindBlow::force);
  t.Field("pushForce", &WindBlow::pushForce);
  t.Field("fxImpact", &WindBlow::fxImpact);
  t.Field("lifeTime", &WindBlow::lifeTime);
  t.Method("End", &WindBlow::End);
}

void WindBlow::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  InvokeCallback(lifeTime, [this] { End(); });
  Effects::PlaySound("WindBlow", 1, 1);
  SetDamages();
}

void WindBlow::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Wind")); }

void WindBlow::FixedUpdate() {
  if (_rb) _rb->AddForce(Effects::CharacterForward() * float(force));
}

void WindBlow::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  const sc::Vec3 d = TravelDirection();
  e->TakeDamage(float(damages), d * float(pushForce));
  if (sc::Rigidbody* body = e->rb()) body->AddForce(d * float(pushForce));
  if (fxImpact) {
    sc::GameObject* fx = Effects::SpawnUnderMap(fxImpact.get(), e->transform()->position() + sc::Vec3(0, 0.5f, 0),
                                                fxImpact->transform()->rotation());
    if (fx) fx->transform()->SetLocalScale(sc::Vec3(0.3f));
  }
}

sc::Vec3 WindBlow::TravelDirection() const {
  // The gust pushes the way it flies; before it gathers speed, the way it was sent (its own
  // facing, the caster's at the cast). Never its parent's: that is the map, not the caster.
  if (_rb) {
    sc::Vec3 v = _rb->velocity();
    v.y = 0;
    if (glm::length(v) > 0.05f) return glm::normalize(v);
  }
  sc::Vec3 f = transform()->forward();
  f.y = 0;
  return glm::length(f) > 1e-4f ? glm::normalize(f) : sc::Vec3(0, 0, 1);
}

void WindBlow::End() { Effects::ShrinkAndDestroy(this, 0.1f, 1.0f); }

}  // namespace Oxvale
