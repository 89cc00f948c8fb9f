#pragma once
// Decoy: a stand-in of the caster. It waits above the aim point, marking the ground below; its
// activation sets it down on the marker, where it lures every enemy that comes in range. The
// first enemy to bump into it starts its time; then it turns into a log and lets them go.
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"

namespace Oxvale {

class Enemy;

class Decoy : public KXBehaviour {
  SC_OBJECT(Decoy)
 public:
  sc::Ref<sc::Transform> zoneImpact;
  sc::Ref<sc::GameObject> decoyParent;
  sc::Ref<sc::GameObject> decoy;
  sc::Ref<sc::GameObject> log;
  int mask = sc::Physics::DefaultRaycastLayers;
  std::vector<sc::Ref<Enemy>> enemyList;
  sc::RaycastHit HitInfo;
  float durationDecoy = 5;
  sc::Ref<sc::SpriteRenderer> disk;

  bool decoyActive() const { return _decoyActive; }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void OnCollisionEnter(const sc::Collision& c) override;

  void Activation();
  void Desactivation();

 private:
  // The luring range (sphere trigger) and the solid figure (capsule).
  std::vector<sc::Collider*> LureColliders();
  bool _decoyActive = false;
  bool _once = false;
  bool _ended = false;
};

}  // namespace Oxvale
