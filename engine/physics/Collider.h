#pragma once
// Colliders: the shapes physics sees. A collider belongs to the nearest enabled Rigidbody on its
// object or above it; without one it is static. Shapes follow the object's transform, scaled by
// its world scale. Authored fields may be changed at any time: the change is taken at the next
// fixed step (or at the next query).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

class Rigidbody;
struct ColliderProxy;

// A collider's shape in world units, in its object's frame (position and rotation, no scale).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 center{0};       // offset from the object's origin, already scaled
  Vec3 halfExtents{0};  // box
  float radius = 0;     // sphere, capsule
  float height = 0;     // capsule, whole length including both caps
  int axis = 1;         // capsule: 0 X, 1 Y, 2 Z
  Vec3 scale{1};        // mesh
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Behaviour {
  SC_OBJECT(Collider)
 public:
  Collider();
  ~Collider() override;

  // Authored.
  bool isTrigger = false;
  Vec3 center{0};

  // The body this collider moves with (null when static).
  Rigidbody* attachedRigidbody() const;
  // The shape for the current transform and fields.
  ColliderShape Shape() const { return ShapeAt(SafeScale()); }
  // The shape for the current fields at a world scale (no axis zero, as SafeScale gives).
  virtual ColliderShape ShapeAt(const Vec3& scale) const = 0;
  // Appends the collider's surface as world-space triangles (used to bake navigation).
  virtual void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
  // World-space box around the shape.
  void GetWorldBounds(Vec3& min, Vec3& max) const;
  // True while the collider takes part in the simulation (enabled on an active object, with a
  // running physics world).
  bool isSimulated() const;

  void OnEnable() override;
  void OnDisable() override;

  // The physics components never hear contacts themselves: the world skips them when it looks
  // for listeners, so these stay empty.
  void OnCollisionEnter(const Collision&) final {}
  void OnCollisionStay(const Collision&) final {}
  void OnCollisionExit(const Collision&) final {}
  void OnTriggerEnter(Collider&) final {}
  void OnTriggerStay(Collider&) final {}
  void OnTriggerExit(Collider&) final {}

  // Bumped when data outside the compared shape fields changes (mesh data).
  uint32_t dataVersion() const { return dataVersion_; }

 protected:
  uint32_t dataVersion_ = 0;
  // The object's world scale with zero axes replaced by a tiny value, so shapes stay valid.
  Vec3 SafeScale() const;
  static Vec3 SafeScale(Vec3 worldScale);

 private:
  friend class PhysicsWorld;
  std::unique_ptr<ColliderProxy> proxy_;
  bool registered_ = false;  // in the physics world's list (read here, not from the proxy)
};

class BoxCollider : public Collider {
  SC_OBJECT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
  ColliderShape ShapeAt(const Vec3& scale) const override;
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

class SphereCollider : public Collider {
  SC_OBJECT(SphereCollider)
 public:
  float radius = 0.5f;
  ColliderShape ShapeAt(const Vec3& scale) const override;
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

class CapsuleCollider : public Collider {
  SC_OBJECT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2.0f;  // whole length, caps included; never shorter than the diameter
  int direction = 1;    // 0 X, 1 Y, 2 Z
  ColliderShape ShapeAt(const Vec3& scale) const override;
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

// A triangle mesh; static or kinematic only (on a dynamic body it is left out of the body's
// shape, with a warning). Authored as "vertices" [[x,y,z]...] and "triangles" [i0,i1,i2,...] in
// local space. Change the data at run time with SetMesh.
class MeshCollider : public Collider {
  SC_OBJECT(MeshCollider)
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  void SetMesh(std::vector<Vec3> v, std::vector<int> t);
  ColliderShape ShapeAt(const Vec3& scale) const override;
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  // At least one triangle, every index in range.
  bool HasValidMesh() const;
};

}  // namespace sc
