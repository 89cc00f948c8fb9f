#pragma once
// FlashGrenade: thrown like the grenade; on the ground or an enemy it hides and switches on its
// first child, the stun flash.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class FlashGrenade : public KXBehaviour {
  SC_OBJECT(FlashGrenade)
 public:
  int force = 15;

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const sc::Collision& c) override;

 private:
  sc::Ref<sc::Rigidbody> _rb;
  bool _exploded = false;
};

}  // namespace Oxvale
