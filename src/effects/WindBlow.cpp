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
  // The gust blows along its parent's facing (the map's, as spawned).
  sc::Transform* p = transform()->parent();
  sc::Vec3 d = p ? p->forward() : transform()->forward();
  e->TakeDamage(float(damages), d * float(pushForce));
  if (sc::Rigidbody* body = e->rb()) body->AddForce(d * float(pushForce));
  if (fxImpact) {
    sc::GameObject* fx = Effects::SpawnUnderMap(fxImpact.get(), e->transform()->position() + sc::Vec3(0, 0.5f, 0),
                                                fxImpact->transform()->rotation());
    if (fx) fx->transform()->SetLocalScale(sc::Vec3(0.3f));
  }
}

void WindBlow::End() { Effects::ShrinkAndDestroy(this, 0.1f, 1.0f); }

}  // namespace Oxvale
