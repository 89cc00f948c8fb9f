#pragma once
// Lighning: the waiting lightning strike. It follows the aim point above the ground, marking
// where the bolt will fall; its impact event drops the bolt and the blast on the marker.
#include "core/KXBehaviour.h"
#include "engine/physics/Physics.h"

namespace Oxvale {

class Lighning : public KXBehaviour {
  SC_OBJECT(Lighning)
 public:
  sc::Ref<sc::Transform> zoneImpact;
  sc::Ref<sc::GameObject> lightning;
  sc::Ref<sc::GameObject> impactEffect;
  int mask = sc::Physics::DefaultRaycastLayers;
  sc::RaycastHit HitInfo;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void Impact();

 private:
  bool _struck = false;
};

// Cloud: the waiting thunder cloud. Released, it rises above the caster and drifts away along
// the caster's facing for ten seconds, striking the ground below one of its three strike
// points at random every `timerThunder` seconds.
class Cloud : public KXBehaviour {
  SC_OBJECT(Cloud)
 public:
  sc::Ref<sc::Transform> zoneImpact;
  sc::Ref<sc::Transform> cloudSpell;
  sc::Ref<sc::Transform> cloud;
  sc::Ref<sc::GameObject> impactEffect;
  int mask = sc::Physics::DefaultRaycastLayers;
  float timerThunder = 1;
  sc::RaycastHit HitInfo;

  float strikeTimer() const { return _timer; }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void Activation();
  // One strike below a strike point picked at random.
  void Strike();

 private:
  void SetDamages();
  bool _activated = false;
  float _timer = 0;
};

}  // namespace Oxvale
