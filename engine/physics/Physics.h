#pragma once
// Physics: queries against the colliders of the running world, gravity and the layer collision
// matrix. Queries first take in colliders enabled, disabled or re-parented since the last step;
// edited fields and poses are those of the last fixed step unless SyncTransforms() is called.
// Main thread only.
#include <vector>

#include "engine/core/Math.h"

namespace sc {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { Ignore, Collide };

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

class Physics {
 public:
  static constexpr int AllLayers = ~0;
  // Every layer but 2 ("Ignore Raycast").
  static constexpr int DefaultRaycastLayers = ~(1 << 2);
  static constexpr float Infinity = 1e30f;

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);

  // Pairs of layers that never touch (solid contacts and triggers alike). Symmetric.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Two colliders that never touch each other (dropped when either is destroyed).
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);

  // First collider hit along the ray; `direction` need not be normalised. Rays starting inside
  // a shape do not hit it.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  // Every collider hit, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  // A sphere swept along the ray: the first collider it touches; `distance` is how far the
  // centre travelled.
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  // Colliders touching or inside the sphere, each once.
  static std::vector<Collider*> OverlapSphere(const Vec3& position, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  static bool CheckSphere(const Vec3& position, float radius, int layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

  // Pushes every transform change to the simulation now (otherwise done at each fixed step).
  static void SyncTransforms();
};

}  // namespace sc
