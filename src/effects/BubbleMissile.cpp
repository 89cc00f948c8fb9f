/*
 * Takes a bubble through three stages, each started by the one before: free flight under one push,
 * a short growth after the capture, and a slow tweened rise with the enemy attached. The trigger
 * callback makes the capture and sets the flag that allows only one; the end of the growth tween
 * calls Carry, and the end of the rise destroys the object.
 */
#include "effects/BubbleMissile.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(BubbleMissile, KXBehaviour) {
  t.Field("force", &BubbleMissile::force);
  t.Field("fxImpact", &BubbleMissile::fxImpact);
  t.Field("bubblePoint", &BubbleMissile::bubblePoint);
}

void BubbleMissile::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  SetDamages();
}

// Works on the size the object starts with: scale 1 becomes 1.5 at level 2. The growth after a
// capture aims at 10 whatever the level.
void BubbleMissile::SetDamages() { Effects::UpgradeTransformScale(transform(), Effects::UpgradeLevel("Bubble Missile")); }

void BubbleMissile::Start() {
  if (_rb) _rb->AddForce(transform()->forward() * float(force));
  Effects::PlaySpatial(this, "BubbleShot", 1, 1, transform(), 500);
}

void BubbleMissile::OnTriggerEnter(sc::Collider& other) {
  using namespace Effects;
  // Effect and shake come before the enemy test, so touching scenery triggers them too.
  if (fxImpact) SpawnUnderMapAsAuthored(fxImpact.get());
  CamShake(Shake::Light);
  Enemy* e = EnemyOf(&other);
  // An enemy of a wave still waiting is passed by like any other collider: capturing it would
  // keep it in its step's list after its object is gone, and that wave could never end.
  if (!e || _once || !e->_activated()) return;
  _once = true;
  PlaySpatial(this, "BubbleGet", 1, 1, transform(), 500);
  if (_rb) {
    // With its speed cleared and its body kinematic, the bubble is no longer driven by forces,
    // leaving its movement to the tweens.
    _rb->SetVelocity(sc::Vec3(0));
    _rb->isKinematic = true;
  }
  sc::Ref<Enemy> enemy(e);
  // The enemy may disappear during the quarter second of growth, so a reference is captured and
  // Carry tests it again.
  sc::Tweens::Scale(transform(), 10.0f, 0.25f).SetLink(gameObject()).OnComplete([this, enemy] { Carry(enemy); });
}

void BubbleMissile::Carry(sc::Ref<Enemy> enemy) {
  if (enemy) {
    enemy->transform()->SetParent(transform(), true);
    enemy->Die(sc::Vec3(0));
    enemy->Bubbled();
  }
  sc::GameObject* go = gameObject();
  // The goal is fixed when the rise starts: from height 3 the bubble climbs to 53, on average 5
  // per second.
  sc::Tweens::MoveY(transform(), transform()->position().y + 50.0f, 10.0f)
      .SetLink(go)
      .OnUpdate([this, enemy] {
        // Repositioning on each tween update keeps the enemy at the bubble's centre point, even if
        // something else has shifted it.
        if (enemy && bubblePoint) enemy->transform()->SetPosition(bubblePoint->position());
      })
      .OnComplete([self = sc::Ref<sc::GameObject>(go)] {
        if (self) sc::World::Current().Destroy(self.get());
      });
}

}  // namespace Oxvale
