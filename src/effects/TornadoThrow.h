#pragma once
// TornadoThrow: a growing tornado launched from the caster's hand that drifts the way the
// caster faces and hurts every enemy it swallows, throwing the ones it kills up into the air.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class TornadoThrow : public KXBehaviour {
  SC_OBJECT(TornadoThrow)
 public:
  int damages = 1;
  int force = 5;        // push on the tornado itself, every physics step
  int pushForce = 500;  // size of the throw given to an enemy it kills
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 4;
  sc::Ref<sc::Rigidbody> _rb;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;

  void End();
  void SetDamages();
};

}  // namespace Oxvale
