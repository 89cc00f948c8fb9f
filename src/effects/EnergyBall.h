#pragma once
// EnergyBall: a homing poison ball. It pushes itself forward every physics step and turns toward
// its target (the first non-citizen enemy its wide trigger senses) or the aim point; it bursts at
// its first contact, or shrinks away after its lifetime.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class Enemy;

class EnergyBall : public KXBehaviour {
  SC_OBJECT(EnergyBall)
 public:
  int damages = 1;
  int force = 5;
  int pushForce = 500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 4;
  float followEffect = 30;
  sc::Ref<Enemy> target;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void OnCollisionEnter(const sc::Collision& c) override;

 private:
  void SetDamages();
  void End();
  sc::Ref<sc::Rigidbody> _rb;
  bool _hit = false;
};

}  // namespace Oxvale
