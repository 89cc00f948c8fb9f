#pragma once
// FireBall: the blue fire ball, pushed once along the character's facing; it bursts at its first
// contact, hurting an enemy it meets.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class FireBall : public KXBehaviour {
  SC_OBJECT(FireBall)
 public:
  int damages = 10;
  int force = 3000;
  int pushForce = 1500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const sc::Collision& c) override;

 private:
  void SetDamages();
  sc::Ref<sc::Rigidbody> _rb;
  bool _hit = false;
};

}  // namespace Oxvale
