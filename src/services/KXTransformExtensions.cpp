/*
 * Sets a node to the identity in local or world space and returns the same pointer for chaining;
 * null passes through.
 */
#include "services/KXTransformExtensions.h"

namespace Oxvale::Brisklib {

sc::Transform* KXTransformExtensions::ResetLocalTransform(sc::Transform* t) {
  if (!t) return t;
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalRotation(sc::Quat(1, 0, 0, 0));
  t->SetLocalScale({1, 1, 1});
  return t;
}

sc::Transform* KXTransformExtensions::ResetWorldTransform(sc::Transform* t) {
  if (!t) return t;
  t->SetPositionAndRotation({0, 0, 0}, sc::Quat(1, 0, 0, 0));
  // Only the local scale is reset, so a scaled parent still affects the world size.
  t->SetLocalScale({1, 1, 1});
  return t;
}

}  // namespace Oxvale::Brisklib
