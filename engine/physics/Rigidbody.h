#pragma once
// Rigidbody: puts its object under physics. Dynamic bodies are moved by the simulation and write
// their pose back to the transform after every fixed step; kinematic bodies follow their
// transform (so a kinematic body under a moving parent moves with it) and push dynamic ones.
// The colliders of the object and of its children (down to the next body) make up its shape;
// the centre of mass is the volume-weighted centre of those solid colliders.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

struct BodyProxy;

enum class ForceMode {
  Force,           // mass-dependent, acts over one fixed step: Δv = F · dt / m
  Acceleration,    // Δv = a · dt
  Impulse,         // mass-dependent, at once: Δv = J / m
  VelocityChange,  // Δv = v
};

// Freeze flags (combine with |), authored as the integer "constraints". World axes.
namespace RigidbodyConstraints {
constexpr int None = 0;
constexpr int FreezePositionX = 2;
constexpr int FreezePositionY = 4;
constexpr int FreezePositionZ = 8;
constexpr int FreezeRotationX = 16;
constexpr int FreezeRotationY = 32;
constexpr int FreezeRotationZ = 64;
constexpr int FreezePosition = 14;
constexpr int FreezeRotation = 112;
constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

class Rigidbody : public Behaviour {
  SC_OBJECT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Authored; changes are taken at the next fixed step. Turning a body dynamic starts it at rest.
  float mass = 1;
  float drag = 0;  // per second: v *= max(0, 1 - drag · dt) each step
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = RigidbodyConstraints::None;

  // Velocities of the simulated body; setting one acts at once.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& w);

  // Forces are collected and applied at the next fixed step (dynamic bodies only).
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  // A push away from `explosionPosition` that falls off linearly to zero at `explosionRadius`
  // (radius 0: no fall-off). The direction is taken from a centre lowered by `upwardsModifier`,
  // so the push also lifts. Applied at the centre of mass; nothing beyond the radius.
  void AddExplosionForce(float explosionForce, const Vec3& explosionPosition, float explosionRadius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  // Pose of the object. MovePosition/MoveRotation place it for the next step: a kinematic body
  // gets there with the matching velocity, a dynamic one is teleported.
  Vec3 position() const;
  Quat rotation() const;
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);
  Vec3 worldCenterOfMass() const;

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

  // The physics components never hear contacts themselves (the world skips them when it looks
  // for listeners).
  void OnCollisionEnter(const Collision&) final {}
  void OnCollisionStay(const Collision&) final {}
  void OnCollisionExit(const Collision&) final {}
  void OnTriggerEnter(Collider&) final {}
  void OnTriggerStay(Collider&) final {}
  void OnTriggerExit(Collider&) final {}

 private:
  friend class PhysicsWorld;
  void MarkPending();
  std::unique_ptr<BodyProxy> proxy_;
  // Collected until the next step.
  Vec3 pendingForce_{0};   // N
  Vec3 pendingDeltaV_{0};  // m/s
  Vec3 pendingTorque_{0};  // N·m
  Vec3 pendingDeltaW_{0};  // rad/s
  bool hasPending_ = false;
  bool registered_ = false;  // in the physics world's list (read here, not from the proxy)
  Vec3 lastVelocity_{0};   // kept while the body is out of the simulation
  Vec3 lastAngular_{0};
};

}  // namespace sc
