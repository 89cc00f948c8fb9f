#pragma once
// What the contact hooks of a Behaviour receive.
#include <vector>

#include "engine/core/Math.h"

namespace sc {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  Vec3 point{0};
  // Points from the other collider towards this one (the direction that pushes this one out).
  Vec3 normal{0, 1, 0};
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  // Negative while the shapes overlap.
  float separation = 0;
};

// One side's view of a touching pair. Valid only during the hook call.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, null for a static collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;
  std::vector<ContactPoint> contacts;  // empty in exit events
  // Velocity of the other side minus this side, before the step solved the contact.
  Vec3 relativeVelocity{0};
  // Total impulse the solver applied to this side this step.
  Vec3 impulse{0};
  int contactCount() const { return int(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[size_t(i)]; }
};

}  // namespace sc
