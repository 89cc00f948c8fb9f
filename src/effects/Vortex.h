#pragma once
// Vortex: an aimed field that gathers the enemies walking into it while it charges, then, at
// the casting animation's impact, pulls each of them in with a hop and hurts them.
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/physics/Physics.h"

namespace Oxvale {

class Enemy;

class Vortex : public KXBehaviour {
  SC_OBJECT(Vortex)
 public:
  int damage = 2;
  sc::Ref<sc::GameObject> zoneImpact;
  sc::Ref<sc::GameObject> vortexEffect;
  int mask = 1 << 8;
  std::vector<sc::Ref<Enemy>> enemies;  // gathered while charging, in order of entry
  sc::RaycastHit HitInfo;
  bool _isCharging = true;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void OnTriggerExit(sc::Collider& other) override;

  void Impact();
  void SetDamages();
};

}  // namespace Oxvale
