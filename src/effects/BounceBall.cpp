/*
 * Launches a physics ball with a single push and leaves its flight to the rigidbody; contacts add
 * sound, shake and a visual until one of them belongs to an enemy. Two endings compete: the enemy
 * hit destroys the object at once, while the timer set in Awake shrinks it away first.
 */
#include "effects/BounceBall.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(BounceBall, KXBehaviour) {
  t.Field("damages", &BounceBall::damages);
  t.Field("force", &BounceBall::force);
  t.Field("pushForce", &BounceBall::pushForce);
  t.Field("upForce", &BounceBall::upForce);
  t.Field("fxImpact", &BounceBall::fxImpact);
  t.Field("lifeTime", &BounceBall::lifeTime);
  t.Field("right", &BounceBall::right);
  t.Field("left", &BounceBall::left);
}

void BounceBall::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  InvokeCallback(lifeTime, [this] { End(); });
}

void BounceBall::Start() {
  const sc::Vec3 r = Effects::PlayerRight();
  // The two side weights act on one axis and cancel: right 0.2 with left 0 adds a fifth of the
  // player's right axis to the facing. The sum is not normalised, so a bend also strengthens the
  // push.
  if (_rb) _rb->AddForce((Effects::CharacterForward() + r * right - r * left) * float(force));
  Effects::PlaySpatial(this, "Fireball", 1, 1, transform(), 50);
}

void BounceBall::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  // Set only by an enemy hit, so bounces pass this test while a second enemy contact deals no more
  // damage.
  if (_hit) return;
  if (fxImpact) SpawnUnderMap(fxImpact.get(), ContactPoint(c), fxImpact->transform()->rotation());
  CamShake(Shake::Light);
  if (Enemy* e = EnemyOf(c)) {
    _hit = true;
    e->TakeDamage(float(damages), transform()->forward() * float(pushForce) + sc::Vec3(0, 1, 0) * float(upForce));
    sc::World::Current().Destroy(gameObject());
    return;
  }
  PlaySpatial(this, "Fireball", 1, 1, transform(), 50);
}

void BounceBall::End() { Effects::ShrinkAndDestroy(this, 0.1f, 1.0f); }

}  // namespace Oxvale
