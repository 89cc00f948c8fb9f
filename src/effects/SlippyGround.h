#pragma once
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"

namespace Oxvale {

// SlippyGround: the trigger on the ice sheet; an enemy (not a soldier) stepping on it slips and
// falls flat.
class SlippyGround : public KXBehaviour {
  SC_OBJECT(SlippyGround)
 public:
  void OnTriggerEnter(sc::Collider& other) override;
};

}  // namespace Oxvale
