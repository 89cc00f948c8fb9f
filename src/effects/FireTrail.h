#pragma once
// FireTrail: a burning blob rolling forward from the caster's hand, growing as it goes; it hurts
// and sets burning every enemy it runs into, and shrinks away after its life.
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class Enemy;

class FireTrail : public KXBehaviour {
  SC_OBJECT(FireTrail)
 public:
  int damages = 1;
  int force = 5;
  int pushForce = 500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 4;
  float followEffect = 30;
  sc::Ref<sc::GameObject> dot;
  sc::Ref<Enemy> target;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void End();
  void SetDamages();

 private:
  sc::Ref<sc::Rigidbody> _rb;
  bool _ending = false;
};

}  // namespace Oxvale
