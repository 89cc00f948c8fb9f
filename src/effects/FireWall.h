#pragma once
// FireWall: the waiting wall of flames. It hovers over the aim point with a marker on the ground
// until the casting clip releases it; then it stands on the marker for `lifeTime` s, burning
// every enemy that walks in and scorching those that stay, and sinks away.
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"

namespace Oxvale {

class FireWall : public KXBehaviour {
  SC_OBJECT(FireWall)
 public:
  sc::Ref<sc::Transform> zoneImpact;
  sc::Ref<sc::Transform> fireWallSpell;
  int mask = sc::Physics::DefaultRaycastLayers;
  sc::Ref<sc::SpriteRenderer> img;
  sc::RaycastHit HitInfo;
  bool _activated = false;
  sc::Ref<sc::GameObject> dot;
  int damages = 2;
  int force = 3000;
  int pushForce = 500;
  float lifeTime = 5;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void Activation();
  void OnTriggerEnter(sc::Collider& other) override;
  void OnTriggerStay(sc::Collider& other) override;
  void SetDamages();
};

}  // namespace Oxvale
