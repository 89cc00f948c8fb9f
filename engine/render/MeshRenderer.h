#pragma once
// MeshRenderer: draws a mesh (a generated primitive by name, or a mesh asset) with its own
// material at its object's transform. Change `material.color` at run time to tint one object.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace sc {

class MeshRenderer : public Behaviour {
  SC_OBJECT(MeshRenderer)
 public:
  std::string mesh = "box";
  Material material;

  // The mesh drawn: `sharedMesh` when set from code, else the one named by `mesh`
  // (null when the name is unknown; the renderer then draws a box).
  Mesh* ResolvedMesh();
  Ref<Mesh> sharedMesh;

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string resolvedName_;
  Ref<Mesh> resolved_;  // a Ref: mesh assets can be unloaded
  bool resolvedOnce_ = false;
};

}  // namespace sc
