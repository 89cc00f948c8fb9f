#pragma once
// FearZone: an aimed field that, once the casting animation arms it, frightens every enemy
// entering it during the half second after the first one, then vanishes.
#include "core/KXBehaviour.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"

namespace Oxvale {

class FearZone : public KXBehaviour {
  SC_OBJECT(FearZone)
 public:
  float time = 3;  // fear duration in seconds
  sc::Ref<sc::GameObject> zoneImpact;
  sc::Ref<sc::GameObject> impactEffect;
  int mask = 1 << 8;
  sc::Ref<sc::SpriteRenderer> diskVisual;
  sc::RaycastHit HitInfo;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;

  void Activation();
  void SetDamages();

 private:
  sc::Collider* Trigger() const;
};

}  // namespace Oxvale
