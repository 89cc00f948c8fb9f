#pragma once
// MegaPunch: a giant fist carried by the caster's right hand; every enemy it strikes is
// shoved and hurt, with a heavy camera shake.
#include "core/KXBehaviour.h"
#include "engine/physics/Collision.h"

namespace Oxvale {

class MegaPunch : public KXBehaviour {
  SC_OBJECT(MegaPunch)
 public:
  int force = 2000;
  int forceUp = 100;
  float damages = 5;
  int forcePush = 150;

  void Start() override;
  void OnCollisionEnter(const sc::Collision& collision) override;

  void SetDamages();
};

}  // namespace Oxvale
