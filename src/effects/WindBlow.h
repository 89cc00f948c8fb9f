#pragma once
// WindBlow: a gust launched from the caster's hand that drifts the way the caster faces,
// hurting and shoving back every enemy it passes through, then shrinks away.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class WindBlow : public KXBehaviour {
  SC_OBJECT(WindBlow)
 public:
  int damages = 1;
  int force = 5;        // push on the gust itself, every physics step
  int pushForce = 500;  // push on a hit enemy
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 4;
  sc::Ref<sc::Rigidbody> _rb;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;

  void End();
  void SetDamages();
  // The horizontal direction the gust travels in.
  sc::Vec3 TravelDirection() const;
};

}  // namespace Oxvale
