#pragma once
// Rock: the rock held in the right hand and thrown at the aim point. Any obstacle but the ground
// breaks it: it hurts the enemy it hit and leaves fragments that scatter (RockFracture, normal).
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class Rock : public KXBehaviour {
  SC_OBJECT(Rock)
 public:
  int damages = 15;
  int force = 5000;
  int forceUp = 500;
  int pushForce = 2500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;
  sc::Ref<sc::GameObject> model;
  sc::Ref<sc::GameObject> fractures;

  void Awake() override;
  void Throw();
  void OnCollisionEnter(const sc::Collision& c) override;

  bool threw() const { return _threw; }
  bool broken() const { return model && !model->activeSelf(); }

 private:
  sc::SphereCollider* Sphere();
  bool _threw = false;
  sc::Ref<sc::Rigidbody> _rb;
};

}  // namespace Oxvale
