/*
 * Connects a component's fields and calls to the Bullet body that the current PhysicsWorld keeps
 * for it. Enabling registers the component, and disabling or destroying takes it out. While it is
 * registered, velocity calls go straight to Bullet; otherwise they use stored values. Forces and
 * torques are instead summed in pending fields for the world's step, while poses go through the
 * transform.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace sc {

SC_REGISTER(Rigidbody, Behaviour) {
  t.Field("mass", &Rigidbody::mass);
  t.Field("drag", &Rigidbody::drag);
  t.Field("angularDrag", &Rigidbody::angularDrag);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("constraints", &Rigidbody::constraints);
}

// Defined here, where BodyProxy is a complete type, because the unique_ptr member needs that to
// destroy it.
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // The world's lists hold raw pointers, so a body still in them must leave before its memory
  // goes.
  if (proxy_ && proxy_->slot >= 0)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(this);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(this);
}

namespace {
// A proxy can exist without a slot, so callers must handle null and fall back to stored state.
btRigidBody* Live(const std::unique_ptr<BodyProxy>& p) { return p && p->slot >= 0 ? p->rb.get() : nullptr; }
float FixedDt() {
  World* w = World::CurrentOrNull();
  float dt = w ? w->time().fixedDeltaTime : 0.02f;
  // Keeps the result above zero, since AddTorque divides by it.
  return dt > 0 ? dt : 0.02f;
}
}  // namespace

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* rb = Live(proxy_)) return FromBt(rb->getLinearVelocity());
  return lastVelocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (btRigidBody* rb = Live(proxy_)) {
    if (isKinematic) return;
    // Multiplies per axis: (3, 4, 0) with a linear factor of (1, 0, 1) gives (3, 0, 0).
    rb->setLinearVelocity(ToBt(v) * rb->getLinearFactor());
    // Setting zero does not wake a sleeping body.
    if (glm::dot(v, v) > 0) rb->activate(true);
  } else {
    lastVelocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* rb = Live(proxy_)) return FromBt(rb->getAngularVelocity());
  return lastAngular_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (btRigidBody* rb = Live(proxy_)) {
    if (isKinematic) return;
    rb->setAngularVelocity(ToBt(w) * rb->getAngularFactor());
    if (glm::dot(w, w) > 0) rb->activate(true);
  } else {
    lastAngular_ = w;
  }
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pendingForce_ += f; break;
    // With mass 2, an acceleration of 3 is stored as a force of 6. The floor on mass keeps the
    // impulse case from dividing by zero.
    case ForceMode::Acceleration: pendingForce_ += f * std::max(mass, 1e-4f); break;
    case ForceMode::Impulse: pendingDeltaV_ += f / std::max(mass, 1e-4f); break;
    case ForceMode::VelocityChange: pendingDeltaV_ += f; break;
  }
  MarkPending();
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) { AddForce(transform()->rotation() * f, mode); }

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pendingTorque_ += t; break;
    // An impulse acts like a torque held for one step.
    case ForceMode::Impulse: pendingTorque_ += t / FixedDt(); break;
    // Skips inertia: 10 rad/s² over a 0.02 s step adds 0.2 rad/s.
    case ForceMode::Acceleration: pendingDeltaW_ += t * FixedDt(); break;
    case ForceMode::VelocityChange: pendingDeltaW_ += t; break;
  }
  MarkPending();
}

void Rigidbody::MarkPending() {
  // The flag keeps a body from being queued twice, however many forces it collects.
  if (hasPending_) return;
  hasPending_ = true;
  // The step applies the forces of the bodies it was told of; one registered later is told then.
  if (registered_)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->QueuePending(this);
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& position, ForceMode mode) {
  AddForce(f, mode);
  AddTorque(glm::cross(position - worldCenterOfMass(), f), mode);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier, ForceMode mode) {
  Vec3 com = worldCenterOfMass();
  float dist = glm::length(com - centre);
  if (radius > 0 && dist >= radius) return;
  // At distance 2 with radius 5 the scale is 0.6, so a force of 100 pushes with 60. Distance uses
  // the real centre; only the direction uses the lowered one.
  float scale = radius > 0 ? 1.0f - dist / radius : 1.0f;
  Vec3 from = centre - Vec3(0, upwardsModifier, 0);
  Vec3 dir = math::Normalized(com - from);
  // A unit vector has length 1, so a shorter result means no usable direction, and the push goes
  // straight up.
  if (glm::length(dir) < 0.5f) dir = Vec3(0, 1, 0);
  AddForce(dir * (force * scale), mode);
}

Vec3 Rigidbody::position() const { return transform()->position(); }
Quat Rigidbody::rotation() const { return transform()->rotation(); }
void Rigidbody::MovePosition(const Vec3& p) { transform()->SetPosition(p); }
void Rigidbody::MoveRotation(const Quat& q) { transform()->SetRotation(q); }

Vec3 Rigidbody::worldCenterOfMass() const {
  // Already in world units, so it is rotated but not scaled; without a proxy the object's origin
  // serves.
  Vec3 com = proxy_ ? proxy_->com : Vec3(0);
  return transform()->position() + transform()->rotation() * com;
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* rb = Live(proxy_);
  return rb && !isKinematic && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (btRigidBody* rb = Live(proxy_); rb && !isKinematic) {
    // Cleared first so that the body does not resume its old motion when woken.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* rb = Live(proxy_); rb && !isKinematic) rb->activate(true);
}

}  // namespace sc
