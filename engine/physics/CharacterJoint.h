#pragma once
// CharacterJoint: a cone-twist joint for ragdolls, authored on the child part. It joins this
// object's Rigidbody to `connectedBody` (the parent part; none joins it to the world) at
// `anchor`, with a twist about `axis` and swings about `swingAxis` and the third axis.
// The rest pose is the pose of the two bodies when the joint is first made. When the connected
// part is destroyed the joint lets go.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace sc {

class Rigidbody;
struct JointProxy;

class CharacterJoint : public Behaviour {
  SC_OBJECT(CharacterJoint)
 public:
  CharacterJoint();
  ~CharacterJoint() override;

  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0};           // in this object's local space
  Vec3 axis{1, 0, 0};       // twist axis, local
  Vec3 swingAxis{0, 1, 0};  // first swing axis, local
  float twistLimit = 20;    // degrees either way
  float swing1Limit = 40;   // degrees about swingAxis
  float swing2Limit = 40;   // degrees about the third axis
  bool enableCollision = false;

  // True while the joint acts in the simulation.
  bool isActive() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<JointProxy> proxy_;
};

}  // namespace sc
