/*
 * Grows a trigger sphere and strikes the enemies it enters. Start detaches the effect, launches
 * the growth that ends in the blast's removal, and applies the upgrade for the blast's type;
 * OnTriggerEnter then hits with the resulting `damages`. `isUlt` and `currentType` are separate
 * switches: the first governs growth, removal and the kill, the second picks the upgrade.
 */
#include "effects/ImpactBoom.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(ImpactBoom, KXBehaviour) {
  t.Field("range", &ImpactBoom::range);
  t.Field("force", &ImpactBoom::force);
  t.Field("forceUp", &ImpactBoom::forceUp);
  t.Field("damages", &ImpactBoom::damages);
  t.Field("forcePush", &ImpactBoom::forcePush);
  t.Field("fxImpact", &ImpactBoom::fxImpact);
  t.Field("shakeMini", &ImpactBoom::shakeMini);
  t.Field("shakeLight", &ImpactBoom::shakeLight);
  t.Field("shakeHeavy", &ImpactBoom::shakeHeavy);
  t.Field("currentType", &ImpactBoom::currentType);
  t.Field("isUlt", &ImpactBoom::isUlt);
  t.Method("SetDamages", &ImpactBoom::SetDamages);
}

std::string PushTypeUpgradeName(PushType t) {
  switch (t) {
    case PushType::impact: return "Impact Push";
    case PushType::firePunch: return "Fire Punch";
    case PushType::lightning: return "Lightning";
    case PushType::ground: return "Ground Impact";
    case PushType::grenade: return "Grenade";
    case PushType::landMine: return "Landmine";
    case PushType::cloud: return "Cloud";
    case PushType::ult: break;
  }
  return "";
}

void ImpactBoom::Start() {
  if (fxImpact) fxImpact->transform()->SetParent(Effects::MapTransform(), true);
  if (!isUlt) {
    sc::GameObject* go = gameObject();
    sc::Tweens::Scale(transform(), float(range), 0.25f)
        .SetEase(sc::Ease::Linear)
        .SetLink(go)
        .OnComplete([self = sc::Ref<sc::GameObject>(go)] {
          if (self) sc::World::Current().Destroy(self.get());
        });
  }
  // `ult` is 0 and falls outside 1 to 7, so its damage is left alone here. A grenade, type 5, is
  // upgraded by the level of "Grenade".
  const int type = int(currentType);
  if (type >= 1 && type <= 7) SetDamages(PushTypeUpgradeName(currentType));
}

// Overwrites `damages` with the upgraded value, so a second call on one blast starts from the
// raised figure, not the authored one.
void ImpactBoom::SetDamages(const std::string& upgradeType) {
  damages = Effects::UpgradeFloat(damages, Effects::UpgradeLevel(upgradeType));
}

void ImpactBoom::OnTriggerEnter(sc::Collider& other) {
  using namespace Effects;
  Enemy* e = FilteredEnemy(&other, kSkipSoldier | kSkipCitizen | kSkipInactive | kSkipProps);
  if (!e) return;
  // One shake per blast, however many enemies it enters; with several flags set, mini wins over
  // light and light over heavy.
  if (!_camShake) {
    _camShake = true;
    if (shakeMini) CamShake(Shake::Mini);
    else if (shakeLight) CamShake(Shake::Light);
    else if (shakeHeavy) CamShake(Shake::Heavy);
  }
  const sc::Vec3 fwd = transform()->forward();
  const sc::Vec3 up(0, 1, 0);
  if (forcePush > 0 && e->rb()) e->rb()->AddForce(fwd * float(forcePush) + up * float(forceUp));
  // With the default forces and a level facing along z this is (0, 100, 2000). The direct push
  // above shares `forceUp` but is skipped while `forcePush` is 0.
  const sc::Vec3 projection = fwd * float(force) + up * float(forceUp);
  e->TakeDamage(damages, projection);
  if (isUlt) e->Die(projection);
}

}  // namespace Oxvale
