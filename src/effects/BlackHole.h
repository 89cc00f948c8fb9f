#pragma once
// BlackHole: an aimed field hovering over the aim point until the casting animation releases
// it; then it drops on its ground marker, sucks in and bubbles every enemy it touches, and 5 s
// after its creation collapses, killing them all in one blast.
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"

namespace Oxvale {

class Enemy;

class BlackHole : public KXBehaviour {
  SC_OBJECT(BlackHole)
 public:
  sc::Ref<sc::GameObject> zoneImpact;
  sc::Ref<sc::GameObject> impactEffect;
  sc::Ref<sc::Transform> roundAttract;
  int mask = 1 << 8;
  sc::Ref<sc::SpriteRenderer> diskVisual;
  sc::Ref<sc::Transform> tractPoint;
  sc::RaycastHit HitInfo;
  bool _activated = false;
  std::vector<sc::Ref<Enemy>> _enemyList;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerStay(sc::Collider& other) override;

  void Activation();
  void Annulation();
  void SetDamages();

 private:
  sc::Collider* Trigger() const;
};

}  // namespace Oxvale
