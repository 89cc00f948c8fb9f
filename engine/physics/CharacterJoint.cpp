/*
 * Hands a joint to the current PhysicsWorld when it is enabled and asks for its removal when it is
 * disabled or destroyed. With no current world these calls do nothing, so a joint may outlive the
 * world.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace sc {

SC_REGISTER(CharacterJoint, Behaviour) {
  t.Field("connectedBody", &CharacterJoint::connectedBody);
  t.Field("anchor", &CharacterJoint::anchor);
  t.Field("axis", &CharacterJoint::axis);
  t.Field("swingAxis", &CharacterJoint::swingAxis);
  t.Field("twistLimit", &CharacterJoint::twistLimit);
  t.Field("swing1Limit", &CharacterJoint::swing1Limit);
  t.Field("swing2Limit", &CharacterJoint::swing2Limit);
  t.Field("enableCollision", &CharacterJoint::enableCollision);
}

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
  if (proxy_ && proxy_->slot >= 0)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(this);
}

void CharacterJoint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(this);
}

void CharacterJoint::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(this);
}

// A slot alone is not enough: the joint counts as active only with a constraint too.
bool CharacterJoint::isActive() const { return proxy_ && proxy_->slot >= 0 && proxy_->constraint != nullptr; }

}  // namespace sc
