#pragma once
// BounceBall: a bouncing fire ball thrown along the character's facing, bent sideways by `right`
// or `left`; it bounces off everything but enemies, which it hurts and bursts on.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class BounceBall : public KXBehaviour {
  SC_OBJECT(BounceBall)
 public:
  int damages = 10;
  int force = 3000;
  int pushForce = 1500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 4;
  float right = 0;
  float left = 0;

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const sc::Collision& c) override;

 private:
  void End();
  sc::Ref<sc::Rigidbody> _rb;
  bool _hit = false;
};

}  // namespace Oxvale
