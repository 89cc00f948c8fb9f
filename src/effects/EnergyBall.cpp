/*
 * Steers by turning the object, since the push always follows its current forward axis. Each
 * physics step adds force, picks a goal and rotates a limited amount toward it; the trigger
 * callback only supplies the target, and the collision callback bursts the ball. A timer set in
 * Awake covers the case where nothing is struck.
 */
#include "effects/EnergyBall.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(EnergyBall, KXBehaviour) {
  t.Field("damages", &EnergyBall::damages);
  t.Field("force", &EnergyBall::force);
  t.Field("pushForce", &EnergyBall::pushForce);
  t.Field("upForce", &EnergyBall::upForce);
  t.Field("fxImpact", &EnergyBall::fxImpact);
  t.Field("lifeTime", &EnergyBall::lifeTime);
  t.Field("followEffect", &EnergyBall::followEffect);
  t.Field("target", &EnergyBall::target);
}

void EnergyBall::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  SetDamages();
  InvokeCallback(lifeTime, [this] { End(); });
}

// Overwrites the field with its upgraded value, so it must run only once per ball; Awake is its
// one caller.
void EnergyBall::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Poison Balls")); }

void EnergyBall::FixedUpdate() {
  sc::Transform* t = transform();
  if (_rb) _rb->AddForce(t->forward() * float(force));
  sc::Vec3 goal = Effects::AimPoint();
  // The height is drawn again every physics step, between 1 and 2.5 above the enemy's position, so
  // the goal jitters instead of resting on one point.
  if (target) goal = target->transform()->position() + sc::Vec3(0, 1, 0) * Effects::Range(1.0f, 2.5f);
  const sc::Vec3 to = goal - t->position();
  // Normalising a vector of almost no length gives no usable direction, so the ball keeps its
  // rotation for this step.
  if (glm::length(to) < 1e-4f) return;
  const sc::Quat want = sc::math::LookRotation(glm::normalize(to));
  // The turn per step is capped: a followEffect of 30 with a step of 0.02 allows 0.6, which makes
  // the ball curve rather than snap round.
  t->SetRotation(sc::math::RotateTowards(t->rotation(), want, followEffect * sc::Time::fixedDeltaTime()));
}

void EnergyBall::OnTriggerEnter(sc::Collider& other) {
  // The first choice is kept while its reference holds; once that enemy is gone, a later one can
  // be taken.
  if (target) return;
  Enemy* e = Effects::EnemyOf(&other);
  if (e && !e->citizen) target = sc::Ref<Enemy>(e);
}

void EnergyBall::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  if (_hit) return;
  // Set on contact with anything, so several contacts reported together give one burst and one lot
  // of damage.
  _hit = true;
  if (fxImpact) SpawnUnderMap(fxImpact.get(), ContactPoint(c), fxImpact->transform()->rotation());
  CamShake(Shake::Mini);
  if (Enemy* e = EnemyOf(c))
    e->TakeDamage(float(damages), transform()->forward() * float(pushForce) + sc::Vec3(0, 1, 0) * float(upForce));
  sc::World::Current().Destroy(gameObject());
}

// Shrinking does not set _hit, so the ball keeps homing and can still burst during that last
// second.
void EnergyBall::End() { Effects::ShrinkAndDestroy(this, 0.1f, 1.0f); }

}  // namespace Oxvale
