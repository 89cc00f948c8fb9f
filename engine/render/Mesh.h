#pragma once
// Mesh: triangles on the CPU (positions, normals, texture coordinates), uploaded by the renderer
// when first drawn and again whenever `version` changes. Triangles wind so that
// cross(b - a, c - a) points out of the surface.
//
// Generated primitives, centred on the origin like the usual engine shapes:
//   box      1 × 1 × 1                      sphere   diameter 1
//   capsule  radius 0.5, height 2 along Y   cylinder radius 0.5, height 2 along Y
//   cone     radius 0.5 base at y = -0.5, tip at y = 0.5
//   plane    10 × 10 in XZ, facing +Y       quad     1 × 1 in XY, facing -Z (towards a camera looking +Z)
//   torus    ring radius 0.5, tube radius 0.15, in XZ
// Simple mesh assets are Wavefront OBJ files ("Meshes/Rock" → Meshes/Rock.obj).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace sc {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;  // (0, 0) = texture top-left
};

class Mesh : public Object {
 public:
  ~Mesh() override;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  uint32_t version = 1;     // bump after editing
  uint32_t gpuVao = 0, gpuVbo = 0, gpuEbo = 0, gpuVersion = 0;  // renderer-owned
  Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  void RecalculateBounds();

  // A generated primitive by name (shared, lives for the program); null when unknown.
  static Mesh* Primitive(const std::string& name);
  static const std::vector<std::string>& PrimitiveNames();
  // A primitive name or a mesh asset path; null with one warning when neither exists.
  static Mesh* Find(const std::string& nameOrPath);
  // Parses OBJ text (v, vt, vn, f with polygons fanned into triangles). Null when no triangle.
  static std::unique_ptr<Mesh> ParseObj(const std::string& text, std::string* error = nullptr);

  // Called with the mesh being destroyed, so the renderer frees its buffers.
  static void (*onDestroy)(Mesh&);
};

}  // namespace sc
