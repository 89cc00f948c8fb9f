#pragma once
// IceTrail: a block of ice that slides forward from the caster, growing as it goes; every enemy
// it runs into is hurt, pushed and slowed. It shrinks away after its life.
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class IceTrail : public KXBehaviour {
  SC_OBJECT(IceTrail)
 public:
  int damages = 1;
  int force = 5;
  int pushForce = 500;
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 4;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void End();

 private:
  sc::Ref<sc::Rigidbody> _rb;
  bool _ending = false;
};

}  // namespace Oxvale
