#pragma once
// NavMesh: one navigation mesh for the running world, baked with Recast from the static solid
// colliders (colliders without a body) of the chosen layers, usually by a NavMeshSurface when a
// scene or map loads. Agents (NavMeshAgent) walk on it through DetourCrowd. Main thread only.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxSlope = 45;      // degrees
  float stepHeight = 0.4f;  // highest step an agent climbs
  float cellSize = 0.2f;    // horizontal voxel size; coarser bakes faster
  float cellHeight = 0.1f;
};

struct NavMeshHit {
  Vec3 position{0};
  float distance = 0;
  bool hit = false;
};

struct NavMeshPath {
  std::vector<Vec3> corners;
  bool complete = false;  // reaches the requested end (not only the nearest reachable point)
};

class NavMesh {
 public:
  // Builds the mesh from the static solid colliders of `layerMask`; replaces the current one and
  // puts every agent back on it. False (and a log line) when there is nothing walkable.
  static bool Bake(const NavMeshBuildSettings& settings = {}, int layerMask = ~0);
  static void Clear();
  static bool IsBuilt();
  // Nearest point of the mesh within `maxDistance` of `source`.
  static bool SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance);
  // Path corners from `from` to `to` along the mesh.
  static bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path);
  // Meshes baked ahead of time. The key identifies what a bake is made from (the triangles of
  // the static solid colliders of `layerMask` and the settings); 0 when there is nothing.
  static uint64_t SourceKey(const NavMeshBuildSettings& settings, int layerMask);
  // Bakes the current world into `file` (the build does this for every map).
  static bool WriteBaked(const std::filesystem::path& file, const NavMeshBuildSettings& settings, int layerMask);
  // The key a baked file was made for; 0 when it is no baked mesh.
  static uint64_t BakedKey(const std::filesystem::path& file);
  // Makes a baked file the current mesh when its key is `expectedKey` (any key when 0). False
  // (with a log line for a damaged file), the current mesh untouched, otherwise.
  static bool LoadBaked(const std::filesystem::path& file, const NavMeshBuildSettings& settings, uint64_t expectedKey);
  // Triangles of the mesh (tools and tests).
  static void GetTriangulation(std::vector<Vec3>& vertices, std::vector<int>& indices);
};

// Makes the navigation mesh when it starts (so, when its scene or map is loaded) and clears it
// when destroyed, if the mesh is still the one it made. With `useBaked` it first looks for a
// mesh baked by the build from the same geometry (generated/Navigation/<map>.navmesh) and bakes
// only when there is none, saying so in the log.
class NavMeshSurface : public Behaviour {
  SC_OBJECT(NavMeshSurface)
 public:
  int layerMask = ~0;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxSlope = 45;
  float stepHeight = 0.4f;
  float cellSize = 0.2f;
  bool bakeOnStart = true;
  bool useBaked = true;

  static constexpr const char* kBakedFolder = "Navigation";
  static constexpr const char* kBakedExtension = ".navmesh";

  NavMeshBuildSettings settings() const;
  bool Bake();
  void Start() override;
  void OnDestroy() override;

 private:
  int bakeId_ = 0;
};

}  // namespace sc
