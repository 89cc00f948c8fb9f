/*
 * Adds colliders to the current PhysicsWorld when they are enabled and describes each kind in two
 * forms. ShapeAt() turns the authored fields and a scale into a ColliderShape; box, sphere and
 * capsule have the scale worked into their sizes, while a mesh passes it along.
 * AppendWorldTriangles() builds world-space triangles, which for the first three go through
 * Emit(), and GetWorldBounds() takes its box from those triangles.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace sc {

SC_REGISTER(Collider, Behaviour) {
  t.Field("isTrigger", &Collider::isTrigger);
  t.Field("center", &Collider::center);
}
SC_REGISTER(BoxCollider, Collider) { t.Field("size", &BoxCollider::size); }
SC_REGISTER(SphereCollider, Collider) { t.Field("radius", &SphereCollider::radius); }
SC_REGISTER(CapsuleCollider, Collider) {
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}
SC_REGISTER(MeshCollider, Collider) {
  t.Field("vertices", &MeshCollider::vertices);
  t.Field("triangles", &MeshCollider::triangles);
}

Collider::Collider() = default;

Collider::~Collider() {
  if (proxy_ && proxy_->slot >= 0)
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(this);
}

bool Collider::isSimulated() const { return registered_; }

// Starts at the collider's own object and climbs the parents, so the nearest active and enabled
// Rigidbody wins; a disabled one is passed over and the search goes on above it.
Rigidbody* Collider::attachedRigidbody() const {
  for (Transform* t = transform(); t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (auto* rb = ComponentCast<Rigidbody>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Vec3 Collider::SafeScale() const { return SafeScale(transform()->lossyScale()); }

// Keeps each axis at least 1e-4 away from zero without losing its sign: 0 becomes 1e-4 and
// -0.00002 becomes -1e-4, so a mirrored object stays mirrored.
Vec3 Collider::SafeScale(Vec3 s) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(s[i]) < 1e-4f) s[i] = s[i] < 0 ? -1e-4f : 1e-4f;
  return s;
}

namespace {
Vec3 Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// Appends triangles of local-frame points, turned to face away from `inside`.
void Emit(const Transform* t, const Vec3& centerLocal, const std::vector<Vec3>& pts, const std::vector<int>& tris,
          std::vector<Vec3>& vertices, std::vector<int>& indices) {
  // Rotation and position only: the points already carry the scale, which must not be applied
  // twice.
  Quat r = t->rotation();
  Vec3 p = t->position();
  int base = int(vertices.size());
  for (const Vec3& v : pts) vertices.push_back(p + r * v);
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    int a = tris[i], b = tris[i + 1], c = tris[i + 2];
    Vec3 n = glm::cross(pts[size_t(b)] - pts[size_t(a)], pts[size_t(c)] - pts[size_t(a)]);
    // Runs from the centre to the triangle's centroid. A normal pointing against it means the
    // winding faces inward, and swapping two corners turns it. This relies on the shape being
    // convex around the centre.
    Vec3 out = (pts[size_t(a)] + pts[size_t(b)] + pts[size_t(c)]) / 3.0f - centerLocal;
    if (glm::dot(n, out) < 0) std::swap(b, c);
    indices.push_back(base + a);
    indices.push_back(base + b);
    indices.push_back(base + c);
  }
}

// A latitude-longitude surface; each ring is (latitude in radians, offset along the axis).
void EmitRound(const Transform* t, const Vec3& center, float radius, int axis, const std::vector<std::pair<float, float>>& rings,
               std::vector<Vec3>& vertices, std::vector<int>& indices) {
  const int seg = 12;
  std::vector<Vec3> pts;
  std::vector<int> tris;
  auto axisVec = [axis](float a, float u, float v) {
    // a along the axis, (u, v) across it
    if (axis == 0) return Vec3(a, u, v);
    if (axis == 2) return Vec3(u, v, a);
    return Vec3(u, a, v);
  };
  for (auto& [lat, off] : rings)
    for (int k = 0; k < seg; ++k) {
      float lon = 6.2831853f * float(k) / float(seg);
      float c = std::cos(lat);
      pts.push_back(center + axisVec(std::sin(lat) * radius + off, c * std::cos(lon) * radius, c * std::sin(lon) * radius));
    }
  for (size_t r = 0; r + 1 < rings.size(); ++r)
    for (int k = 0; k < seg; ++k) {
      // The last column wraps to the first: for k = 11, (k + 1) % 12 is 0, which closes the
      // surface without duplicate points.
      int a = int(r) * seg + k, b = int(r) * seg + (k + 1) % seg;
      int c = int(r + 1) * seg + k, d = int(r + 1) * seg + (k + 1) % seg;
      tris.insert(tris.end(), {a, b, d, a, d, c});
    }
  Emit(t, center, pts, tris, vertices, indices);
}
}  // namespace

void Collider::GetWorldBounds(Vec3& mn, Vec3& mx) const {
  std::vector<Vec3> v;
  std::vector<int> i;
  AppendWorldTriangles(v, i);
  // A mesh that fails HasValidMesh() appends nothing, so its bounds shrink to the object's
  // position.
  if (v.empty()) {
    mn = mx = transform()->position();
    return;
  }
  mn = mx = v[0];
  for (const Vec3& p : v) {
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
}

// ---- box -------------------------------------------------------------------------------------

ColliderShape BoxCollider::ShapeAt(const Vec3& s) const {
  ColliderShape out;
  out.kind = ColliderShape::Kind::Box;
  out.center = center * s;
  // Abs drops the sign of a mirrored scale: size 1 at scale -2 gives a half extent of 1. The
  // centre above keeps the sign, so it moves to the mirrored side.
  out.halfExtents = glm::max(Abs(size * s) * 0.5f, Vec3(1e-4f));
  return out;
}

void BoxCollider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  ColliderShape s = Shape();
  std::vector<Vec3> pts;
  // Bits 0, 1 and 2 of i pick the sign on x, y and z: corner 5 is (+, -, +).
  for (int i = 0; i < 8; ++i)
    pts.push_back(s.center + Vec3(i & 1 ? s.halfExtents.x : -s.halfExtents.x, i & 2 ? s.halfExtents.y : -s.halfExtents.y,
                                  i & 4 ? s.halfExtents.z : -s.halfExtents.z));
  // Two triangles per face, in mixed winding; Emit() turns them outward.
  std::vector<int> tris = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                           2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
  Emit(transform(), s.center, pts, tris, vertices, indices);
}

// ---- sphere ----------------------------------------------------------------------------------

ColliderShape SphereCollider::ShapeAt(const Vec3& scale) const {
  Vec3 s = Abs(scale);
  ColliderShape out;
  out.kind = ColliderShape::Kind::Sphere;
  out.center = center * scale;
  // The largest axis scale sizes the whole sphere, so it stays round: radius 0.5 at scale (1, 3,
  // 2) becomes 1.5.
  out.radius = std::max(std::fabs(radius) * std::max({s.x, s.y, s.z}), 1e-4f);
  return out;
}

void SphereCollider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  ColliderShape s = Shape();
  std::vector<std::pair<float, float>> rings;
  for (int i = 0; i <= 8; ++i) rings.push_back({-1.5707963f + 3.1415926f * float(i) / 8.0f, 0.0f});
  EmitRound(transform(), s.center, s.radius, 1, rings, vertices, indices);
}

// ---- capsule ---------------------------------------------------------------------------------

ColliderShape CapsuleCollider::ShapeAt(const Vec3& sc) const {
  Vec3 s = Abs(sc);
  ColliderShape out;
  out.kind = ColliderShape::Kind::Capsule;
  out.axis = direction == 0 || direction == 2 ? direction : 1;
  float across = out.axis == 0 ? std::max(s.y, s.z) : out.axis == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
  out.center = center * sc;
  out.radius = std::max(std::fabs(radius) * across, 1e-4f);
  // Height includes both caps, so it is held to at least the diameter. Along y, radius 0.5 and
  // height 2 at scale (1, 2, 1) give radius 0.5 and height 4.
  out.height = std::max(std::fabs(height) * s[out.axis], 2 * out.radius);
  return out;
}

void CapsuleCollider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  ColliderShape s = Shape();
  // Distance from the centre to each cap's centre, 1.5 in that example; 0 leaves a plain sphere.
  float half = s.height * 0.5f - s.radius;
  std::vector<std::pair<float, float>> rings;
  // Lower cap, then upper cap. Both have a ring at latitude 0, one at -half and one at +half, and
  // the quads between those two form the straight side.
  for (int i = 0; i <= 4; ++i) rings.push_back({-1.5707963f + 1.5707963f * float(i) / 4.0f, -half});
  for (int i = 0; i <= 4; ++i) rings.push_back({1.5707963f * float(i) / 4.0f, half});
  EmitRound(transform(), s.center, s.radius, s.axis, rings, vertices, indices);
}

// ---- mesh ------------------------------------------------------------------------------------

void MeshCollider::SetMesh(std::vector<Vec3> v, std::vector<int> t) {
  vertices = std::move(v);
  triangles = std::move(t);
  // ShapeAt() carries only the counts, so new data of the same size would look unchanged without
  // this step.
  ++dataVersion_;
}

// An empty mesh is invalid too. One index out of range rejects the whole mesh, so code that passes
// this check can index vertices directly.
bool MeshCollider::HasValidMesh() const {
  if (triangles.size() < 3 || triangles.size() % 3 != 0) return false;
  for (int i : triangles)
    if (i < 0 || size_t(i) >= vertices.size()) return false;
  return true;
}

ColliderShape MeshCollider::ShapeAt(const Vec3& scale) const {
  ColliderShape out;
  out.kind = ColliderShape::Kind::Mesh;
  out.scale = scale;
  // Counts stand in for the data so authored edits of the size are noticed too.
  out.halfExtents = Vec3(float(vertices.size()), float(triangles.size()), 0);
  return out;
}

void MeshCollider::AppendWorldTriangles(std::vector<Vec3>& out, std::vector<int>& indices) const {
  if (!HasValidMesh()) return;
  Vec3 s = SafeScale();
  Quat r = transform()->rotation();
  Vec3 p = transform()->position();
  int base = int(out.size());
  // Scale first, then rotation, then position. The authored triangle order is kept, without
  // Emit()'s outward turn.
  for (const Vec3& v : vertices) out.push_back(p + r * (v * s));
  for (int i : triangles) indices.push_back(base + i);
}

}  // namespace sc
