#pragma once
// Water: a water volume of the level (a trigger). An enemy that falls into it splashes and dies;
// the enemy's own death decides what that means for its kind (counted, coins, ragdoll).
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"

namespace Oxvale {

class Water : public KXBehaviour {
  SC_OBJECT(Water)
 public:
  sc::Ref<sc::GameObject> fxWaterSplash;

  void OnTriggerEnter(sc::Collider& other) override;
};

}  // namespace Oxvale
