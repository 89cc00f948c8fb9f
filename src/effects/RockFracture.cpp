/*
 * Sets up the collision layers as the fragment wakes, picks damage and life from its kind on the
 * first frame, then waits for a contact or the end of its life. The contact path strikes and
 * destroys at once, while the timer path shrinks the object first and destroys it when the tween
 * completes.
 */
#include "effects/RockFracture.h"

#include "casting/Character.h"
#include "effects/EffectConventions.h"
#include "effects/dot.h"
#include "enemies/Enemy.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(RockFracture, KXBehaviour) {
  t.Field("damage", &RockFracture::damage);
  t.Field("rockType", &RockFracture::type);  // "type" names the component in authored data
  t.Field("dot", &RockFracture::dot);
  t.Method("Kill", &RockFracture::Kill);
}

void RockFracture::Awake() {
  KXBehaviour::Awake();
  // Fragments start packed together inside their rock and leave from the caster's hand.
  auto ignore = [](int other) {
    // The ignore table is kept per pair of layers, not per object, so the first fragment sets it
    // for the later ones.
    if (!sc::Physics::GetIgnoreLayerCollision(kFragmentLayer, other)) sc::Physics::IgnoreLayerCollision(kFragmentLayer, other, true);
  };
  ignore(kFragmentLayer);
  ignore(Effects::kSpellLayer);
  if (Character* c = Effects::PlayerCharacter()) ignore(c->gameObject()->layer());
  gameObject()->SetLayer(kFragmentLayer);
}

void RockFracture::Start() {
  float life = 2;
  switch (type) {
    case RockType::ice:
      damage = Effects::UpgradeFloat(1, Effects::UpgradeLevel("Ice Rock"));
      break;
    case RockType::fire:
      damage = Effects::UpgradeFloat(3, Effects::UpgradeLevel("Meteor"));
      life = 5;
      break;
    default:
      damage = Effects::UpgradeFloat(2, Effects::UpgradeLevel("Throw Rock"));
      break;
  }
  // The shrink adds 0.5 s to the life: an untouched fire fragment goes at 5.5 s, the others at 2.5
  // s.
  InvokeCallback(life, [this] { Kill(); });
}

void RockFracture::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  // Contacts after the first are dropped here, so one fragment cannot deal its damage twice.
  if (_hit) return;
  _hit = true;
  CamShake(Shake::Micro);
  if (Enemy* e = FilteredEnemy(c.collider, kSkipProps)) {
    e->TakeDamage(damage, transform()->forward() * 200.0f + sc::Vec3(0, 1, 0) * 200.0f);
    if (type == RockType::fire) Oxvale::dot::Attach(dot.get(), e);
    if (type == RockType::ice) e->SlowDown();
  }
  sc::Destroy(gameObject());
}

void RockFracture::Kill() {
  if (_done) return;
  _done = true;
  sc::Ref<sc::GameObject> self(gameObject());
  sc::Tweens::Scale(transform(), sc::Vec3(0.1f, 0.1f, 0), 0.5f).SetLink(gameObject()).OnComplete([self] {
    if (self) sc::Destroy(self.get());
  });
}

}  // namespace Oxvale
