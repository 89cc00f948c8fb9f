#pragma once
// KXTransformExtensions: put a node back to the identity transform.
#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

class KXTransformExtensions {
 public:
  // Local position zero, local rotation identity, local scale one.
  static sc::Transform* ResetLocalTransform(sc::Transform* t);
  // World position zero, world rotation identity, local scale one.
  static sc::Transform* ResetWorldTransform(sc::Transform* t);
};

}  // namespace Oxvale::Brisklib
