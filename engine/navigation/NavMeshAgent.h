#pragma once
// NavMeshAgent: walks its object over the navigation mesh towards a destination, around
// obstacles and other agents (DetourCrowd), once per frame after the behaviours' Update.
// Disabling it frees the transform. When something else moves the object (a physics push, a
// teleport) the agent takes the new position, back on the mesh, and walks on from there. On an
// object with a dynamic Rigidbody the agent sets the horizontal position and leaves the height
// to physics.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

class NavMeshAgent : public Behaviour {
  SC_OBJECT(NavMeshAgent)
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  // Authored.
  float speed = 3.5f;  // 0 stops the agent
  float acceleration = 8;
  float angularSpeed = 120;  // degrees per second, turning towards the direction of travel
  float stoppingDistance = 0;
  float radius = 0.5f;
  float height = 2;
  bool updatePosition = true;
  bool updateRotation = true;

  // Walks there (the destination is kept and used as soon as the agent is on a mesh). False
  // when there is no mesh near the destination or the agent is not on one yet.
  bool SetDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool hasPath() const;
  void ResetPath();
  bool isStopped() const { return stopped_; }
  void SetIsStopped(bool s) { stopped_ = s; }
  // Moves the agent (and its object) to the mesh point nearest `position`.
  bool Warp(const Vec3& position);
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }
  // Along the path; Infinity when unknown, 0 without a destination.
  float remainingDistance() const;
  Vec3 velocity() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationSystem;
  friend struct NavAgentAccess;
  Vec3 destination_{0};
  bool hasDestination_ = false;
  bool stopped_ = false;
  bool arrived_ = false;
  int crowdIndex_ = -1;
  int slot_ = -1;
  Vec3 written_{0};  // position written last frame
  bool wroteOnce_ = false;
  bool dynamicBody_ = false;  // under a dynamic body this frame (read once, before the crowd moves)
};

}  // namespace sc
