/*
 * Keeps a waiting object above the aim point and its marker on the ground until Impact, which the
 * player's AnimEvent can reach through the reference set in Awake. Impact hands the sheet to the
 * map and spreads it, while the marker shrinks and the waiting object is then destroyed.
 */
#include "effects/IceGround.h"

#include "effects/EffectConventions.h"
#include "enemies/AnimEvent.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(IceGround, KXBehaviour) {
  t.Field("zoneImpact", &IceGround::zoneImpact);
  t.Field("iceGround", &IceGround::iceGround);
  t.Field("mask", &IceGround::mask);
  t.Method("Impact", &IceGround::Impact);
}

void IceGround::Awake() {
  KXBehaviour::Awake();
  if (iceGround) iceGround->SetActive(false);
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->iceGround = sc::Ref<sc::Behaviour>(this);
  // Bought levels widen the sheet.
  _spread = Effects::UpgradeFloat(20, Effects::UpgradeLevel("Ice Ground"));
}

void IceGround::Update() {
  if (!_impacted) transform()->SetPosition(Effects::AimPoint() + sc::Vec3(0, 5, 0));
}

void IceGround::FixedUpdate() {
  if (_impacted || !zoneImpact) return;
  // Without ground below, the marker keeps its last place.
  if (sc::Physics::Raycast(transform()->position(), sc::Vec3(0, -1, 0), HitInfo, 200, mask)) {
    zoneImpact->SetPosition(HitInfo.point + sc::Vec3(0, 0.35f, 0));
    if (sc::Transform* hitT = HitInfo.transform()) zoneImpact->SetRotation(hitT->rotation());
  }
}

void IceGround::Impact() {
  if (_impacted) return;
  _impacted = true;
  if (iceGround) {
    // The sheet leaves this object before it is destroyed, so it can outlast it.
    iceGround->transform()->SetParent(Effects::MapTransform(), true);
    iceGround->SetActive(true);
    Effects::PlaySpatial(this, "IceGround", 0.25f, 1, iceGround->transform(), 500);
    // The tween is linked to the sheet, not to this object, which is soon gone. With a spread of
    // 20 the sheet becomes 20 by 20 and 0.1 thick.
    sc::Tweens::Scale(iceGround->transform(), sc::Vec3(_spread, 0.1f, _spread), 0.25f).SetLink(iceGround.get());
  }
  sc::Ref<sc::GameObject> self(gameObject());
  auto done = [self] {
    if (self) sc::Destroy(self.get());
  };
  // At 0.26 s the shrink just outlasts the 0.25 s spread. Without a marker there is nothing to
  // wait for, and the object goes at once.
  if (zoneImpact) sc::Tweens::Scale(zoneImpact.get(), 0.1f, 0.26f).SetLink(gameObject()).OnComplete(done);
  else done();
}

}  // namespace Oxvale
