#include "engine/core/Transform.h"

#include <string_view>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace sc {

SC_REGISTER(Transform, Component) {}

void Transform::MarkDirty() {
  // If a node is dirty, all its descendants are too, so we can stop early.
  if (dirty_) {
    ++version_;
    return;
  }
  dirty_ = true;
  ++version_;
  for (Transform* c : children_) c->MarkDirty();
}

// The sum of this node's and its ancestors' counters: each only grows, so the sum moves on every
// change above. A clean node has it cached, so the walk stops at the first clean ancestor.
uint64_t Transform::version() const {
  uint64_t v = 0;
  const Transform* t = this;
  for (; t && t->dirty_; t = t->parent_) v += t->version_;
  return t ? v + t->cleanVersion_ : v;
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  // Translation * rotation * scale, written out: the rotation's columns scaled, the position
  // as the last column (the products with the identity's ones and zeros add nothing).
  Mat4 local = glm::mat4_cast(localRotation_);
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = Vec4(localPosition_, 1.0f);
  if (parent_) {
    world_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    cleanVersion_ = version_ + parent_->cleanVersion_;  // the parent is clean now
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    cleanVersion_ = version_;
  }
  dirty_ = false;
}

const Mat4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

Vec3 Transform::position() const {
  const Mat4& m = localToWorldMatrix();
  return Vec3(m[3]);
}

void Transform::SetPosition(const Vec3& p) {
  if (parent_) SetLocalPosition(parent_->InverseTransformPoint(p));
  else SetLocalPosition(p);
}

Quat Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

void Transform::SetRotation(const Quat& q) {
  if (parent_) SetLocalRotation(glm::inverse(parent_->rotation()) * q);
  else SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
// The world matrix is affine (a product of translations, rotations and scales): its inverse is
// the inverse of its 3 x 3 part, with the translation taken back through it. A third of the
// work of a general 4 x 4 inverse, which a body's pose written back each step pays per parent.
Mat4 Transform::worldToLocalMatrix() const {
  const Mat4& m = localToWorldMatrix();
  const glm::mat3 inv = glm::inverse(glm::mat3(m));
  Mat4 r(inv);
  r[3] = Vec4(-(inv * Vec3(m[3])), 1.0f);
  return r;
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  const Mat4& m = localToWorldMatrix();
  return glm::inverse(glm::mat3(m)) * (p - Vec3(m[3]));
}
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.0f)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const { return glm::inverse(glm::mat3(localToWorldMatrix())) * v; }

void Transform::Translate(const Vec3& v, Space relativeTo) {
  if (relativeTo == Space::Self) SetPosition(position() + TransformDirection(v));
  else SetPosition(position() + v);
}

void Transform::Rotate(const Vec3& e, Space relativeTo) {
  Quat q = math::FromEuler(e);
  if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = math::AngleAxis(degrees, axis);
  Vec3 p = position();
  SetPosition(point + q * (p - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, up));
}
void Transform::LookAt(const Transform* target, const Vec3& up) {
  if (target) LookAt(target->position(), up);
}

void Transform::SetParent(Transform* np, bool worldPositionStays) {
  if (np == parent_) return;
  if (np == this || (np && np->IsChildOf(this))) {
    Log::Warning(Str("Transform.SetParent: '", name(), "' cannot become a child of its own descendant"));
    return;
  }
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = np;
  if (np) np->children_.push_back(this);
  dirty_ = false;  // force a full re-mark below
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = np ? np->lossyScale() : Vec3(1);
    SetLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  if (gameObject()) gameObject()->OnParentChanged();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, int(s.size()));
  s.insert(s.begin() + index, this);
  if (gameObject() && !gameObject()->isTemplate()) World::Current().NoteHierarchyChanged();
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

namespace {
// Views of the path's parts: a look-up allocates nothing (loaders and animators bind many).
Transform* FindIn(const Transform* t, std::string_view path) {
  if (path.empty() || path == ".") return const_cast<Transform*>(t);
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (Transform* c : t->children()) {
    if (c->gameObject() && c->gameObject()->name() == head) {
      if (rest.empty()) return c;
      if (Transform* r = FindIn(c, rest)) return r;
    }
  }
  return nullptr;
}
}  // namespace

Transform* Transform::Find(const std::string& path) const { return FindIn(this, path); }

std::string Transform::PathFrom(const Transform* ancestor) const {
  std::string p;
  for (const Transform* t = this; t && t != ancestor; t = t->parent_) {
    std::string n = t->gameObject() ? t->gameObject()->name() : "";
    p = p.empty() ? n : n + "/" + p;
  }
  return p;
}

void Transform::DetachChildren() {
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace sc
