#pragma once
// ImpactBoom: a push explosion. A trigger sphere that grows to `range` in a quarter second,
// hurting and pushing every enemy it reaches once, then removes itself; an ultimate blast
// kills what it touches and stays as long as its ultimate keeps it.
#include <string>

#include "core/KXBehaviour.h"

namespace Oxvale {

enum class PushType : int { ult = 0, impact = 1, firePunch = 2, lightning = 3, ground = 4, grenade = 5, landMine = 6, cloud = 7 };

// The upgrade name of a blast type ("" for the ultimate).
std::string PushTypeUpgradeName(PushType t);

class ImpactBoom : public KXBehaviour {
  SC_OBJECT(ImpactBoom)
 public:
  int range = 5;
  int force = 2000;
  int forceUp = 100;
  float damages = 5;
  int forcePush = 0;
  sc::Ref<sc::GameObject> fxImpact;
  bool shakeMini = false;
  bool shakeLight = false;
  bool shakeHeavy = false;
  PushType currentType = PushType::ult;
  bool isUlt = false;
  bool _camShake = false;

  void Start() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void SetDamages(const std::string& upgradeType);
};

}  // namespace Oxvale
