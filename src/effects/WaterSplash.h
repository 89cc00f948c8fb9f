#pragma once
// WaterSplash: a growing water blob pushed forward from the caster. Its collider pulses (on for
// 0.05 s of every 0.15 s), so an enemy that stays inside is hit again at every pulse.
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class Enemy;

class WaterSplash : public KXBehaviour {
  SC_OBJECT(WaterSplash)
 public:
  int damages = 1;
  int force = 5;
  int pushForce = 500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 4;
  float followEffect = 30;
  sc::Ref<Enemy> target;
  sc::Ref<sc::GameObject> fxSplash;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void End();
  void SetDamages();

 private:
  sc::Task Pulse();
  sc::Ref<sc::Collider> _coll;
  sc::Ref<sc::Rigidbody> _rb;
  bool _ending = false;
};

}  // namespace Oxvale
