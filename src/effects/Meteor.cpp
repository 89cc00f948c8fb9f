/*
 * Aims a meteor and then drops it. Until `_dropped` is set, Update keeps this object 5 above the
 * aim point and FixedUpdate lays the marker beneath it; Activation freezes both and tweens the
 * rock to the marker in 5 s.
 */
#include "effects/Meteor.h"

#include "effects/EffectConventions.h"
#include "enemies/AnimEvent.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(Meteor, KXBehaviour) {
  t.Field("zoneImpact", &Meteor::zoneImpact);
  t.Field("meteor", &Meteor::meteor);
  t.Field("impactEffect", &Meteor::impactEffect);
  t.Field("mask", &Meteor::mask);
  t.Method("Activation", &Meteor::Activation);
}

void Meteor::Awake() {
  KXBehaviour::Awake();
  if (meteor) meteor->gameObject()->SetActive(false);
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->meteor = sc::Ref<sc::Behaviour>(this);
}

void Meteor::Update() {
  if (!_dropped) transform()->SetPosition(Effects::AimPoint() + sc::Vec3(0, 5, 0));
}

void Meteor::FixedUpdate() {
  if (_dropped || !zoneImpact) return;
  if (sc::Physics::Raycast(transform()->position(), sc::Vec3(0, -1, 0), HitInfo, 200, mask)) {
    zoneImpact->SetPosition(HitInfo.point + sc::Vec3(0, 0.35f, 0));
    if (sc::Transform* hitT = HitInfo.transform()) zoneImpact->SetRotation(hitT->rotation());
  }
}

void Meteor::Activation() {
  if (_dropped || !meteor) return;
  _dropped = true;
  meteor->gameObject()->SetActive(true);
  // The rock leaves this object's hierarchy, so it does not go with the object when the finished
  // tween destroys it.
  meteor->SetParent(Effects::MapTransform(), true);
  // The target is copied here, before the marker starts shrinking away, and does not change during
  // the fall.
  const sc::Vec3 to = zoneImpact ? zoneImpact->position() : transform()->position();
  sc::GameObject* go = gameObject();
  sc::Tweens::Move(meteor.get(), to, 5.0f).SetLink(go).OnComplete([self = sc::Ref<sc::GameObject>(go)] {
    if (self) sc::World::Current().Destroy(self.get());
  });
  if (zoneImpact) sc::Tweens::Scale(zoneImpact.get(), 0.01f, 0.26f).SetLink(go);
}

}  // namespace Oxvale
