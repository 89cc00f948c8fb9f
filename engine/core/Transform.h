#pragma once
// Transform: position, rotation and scale of a GameObject relative to its parent, and the
// hierarchy (parent, ordered children, sibling index). The world matrix is cached and
// recomputed lazily; a change marks the node and its descendants dirty.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

enum class Space { World, Self };

// Aligned to a cache line, its fields laid out by use: the local position and rotation, the dirty
// flag, the version and the parent (what animators, tweens and physics read and write every
// frame, and what version() walks) share the line after the object header; the scale, the
// children and the cached world pose follow.
class alignas(64) Transform : public Component {
  SC_OBJECT(Transform)
 public:
  Transform() = default;

  // Local pose.
  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::FromEuler(e)); }

  // World pose.
  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(math::FromEuler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f)); }

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 TransformVector(const Vec3& v) const;
  Vec3 InverseTransformVector(const Vec3& v) const;

  void Translate(const Vec3& v, Space relativeTo = Space::Self);
  void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& worldPosition, const Vec3& up = Vec3(0, 1, 0));
  void LookAt(const Transform* target, const Vec3& up = Vec3(0, 1, 0));

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, else the local pose is.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int i) const { return (i >= 0 && i < childCount()) ? children_[size_t(i)] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;
  // Descendant by "A/B/C" path of child names; null when absent.
  Transform* Find(const std::string& path) const;
  // Path of child names from `ancestor` (exclusive) to this ("" for the ancestor itself).
  std::string PathFrom(const Transform* ancestor) const;
  void DetachChildren();

  // Increments on every change of this node's world pose (own or a parent's).
  uint64_t version() const;

 private:
  friend class World;
  void MarkDirty();
  void UpdateWorld() const;

  // Line 1 (after the object header and the component's object pointer).
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  uint64_t version_ = 0;
  Transform* parent_ = nullptr;
  // version() as it was when the world pose was last made: while the node stays clean no
  // ancestor changed either (a change marks every clean node below it), so it still holds.
  mutable uint64_t cleanVersion_ = 0;
  // Line 2 on.
  Vec3 localScale_{1, 1, 1};
  std::vector<Transform*> children_;
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Mat4 world_{1.0f};
};

}  // namespace sc
