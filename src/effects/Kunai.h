#pragma once
// Kunai: a thrown blade. It flies along the character's facing (a storm kunai along its own),
// hurts an enemy it meets and is gone, or sticks in whatever else it hits.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class Kunai : public KXBehaviour {
  SC_OBJECT(Kunai)
 public:
  int damages = 2;
  int force = 3000;
  int pushForce = 1500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;
  bool storm = false;

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const sc::Collision& c) override;

 private:
  void SetDamages();
  sc::Ref<sc::Rigidbody> _rb;
  bool _hit = false;
};

}  // namespace Oxvale
