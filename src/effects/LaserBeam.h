#pragma once
// LaserBeam: a laser shot fired from the hand at the aim point. It passes through everything
// but enemies; the first enemy it meets takes the hit and the shot ends there.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class LaserBeam : public KXBehaviour {
  SC_OBJECT(LaserBeam)
 public:
  int damages = 10;
  int force = 3000;
  int pushForce = 1500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;
  sc::Ref<sc::Rigidbody> _rb;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(sc::Collider& other) override;

 private:
  void SetDamages();
  bool _done = false;
};

}  // namespace Oxvale
