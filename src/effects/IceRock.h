#pragma once
// IceRock: the ice rock held in the right hand. When thrown it bursts at once, in the hand, into
// shards (RockFracture, ice) that fly at the aim point; the rock itself goes.
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class IceRock : public KXBehaviour {
  SC_OBJECT(IceRock)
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

 private:
  bool _threw = false;
  sc::Ref<sc::Rigidbody> _rb;
};

}  // namespace Oxvale
