/*
 * Fires a trigger ball at constant heading and ends it either on the first eligible enemy or when
 * the lifetime callback shrinks it away.
 */
#include "effects/GhostBall.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(GhostBall, KXBehaviour) {
  t.Field("damages", &GhostBall::damages);
  t.Field("speed", &GhostBall::speed);
  t.Field("pushForce", &GhostBall::pushForce);
  t.Field("upForce", &GhostBall::upForce);
  t.Field("fxImpact", &GhostBall::fxImpact);
  t.Field("lifeTime", &GhostBall::lifeTime);
}

void GhostBall::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  // At the default speed of 20 and lifeTime of 2 s, an undamped ball covers about 40 units before
  // it starts to shrink.
  InvokeCallback(lifeTime, [this] { Effects::ShrinkAndDestroy(this, 0.1f, 0.5f); });
}

void GhostBall::Start() {
  // Its heading was set when it was fired; it keeps it.
  if (_rb) _rb->AddForce(transform()->forward() * speed, sc::ForceMode::VelocityChange);
}

void GhostBall::OnTriggerEnter(sc::Collider& other) {
  using namespace Effects;
  if (_hit) return;
  Enemy* e = FilteredEnemy(&other, kSkipProps | kSkipCitizen | kSkipInactive);
  // A turned enemy fights for the player: the ball passes it by.
  if (!e || e->mindControlled() || e->_onceDead) return;
  // Set only after the filters, so contact with scenery or a skipped enemy does not use up the
  // ball.
  _hit = true;
  if (fxImpact) SpawnUnderMap(fxImpact.get(), transform()->position(), fxImpact->transform()->rotation());
  CamShake(Shake::Micro);
  e->TakeDamage(damages, transform()->forward() * float(pushForce) + sc::Vec3(0, 1, 0) * float(upForce));
  sc::World::Current().Destroy(gameObject());
}

}  // namespace Oxvale
