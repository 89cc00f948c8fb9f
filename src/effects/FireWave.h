#pragma once
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

// FireWave: a flame shot forward once; it hurts and sets burning every enemy it passes through.
class FireWave : public KXBehaviour {
  SC_OBJECT(FireWave)
 public:
  sc::Ref<sc::GameObject> dot;
  int damages = 2;
  int force = 3000;
  int pushForce = 500;
  float lifeTime = 5;

  void Start() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void SetDamages();

 private:
  sc::Ref<sc::Rigidbody> _rb;
};

}  // namespace Oxvale
