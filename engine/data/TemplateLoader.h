#pragma once
// Builds object trees from authored JSON:
//   { "name": "Enemy", "layer": 8 | "Enemy", "tag": "Enemy", "active": true,
//     "position": [x,y,z], "rotation": [ex,ey,ez] (degrees) | [x,y,z,w], "scale": [x,y,z] | s,
//     "components": [ { "type": "Rigidbody", "mass": 2, ... } ],
//     "children": [ {...}, { "template": "Prefabs/Bar", "name": "...", "position": ...,
//                             "components": [ { "type": "Bar", "field": overrides } ],
//                             "overrides": { "Child/Path": { node fields, components, children } }
//                           } ] }
// "overrides" edits objects inside a template instance by their path below it (a variant of a
// shared rig recoloured or reshaped): components are matched by type in order, children added.
// Scenes are { "objects": [ nodes ] }. Errors name the file, the object, the component and the
// field, are logged once each, and leave the default value in place.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace sc {

class TemplateLoader {
 public:
  // A dormant tree; null only when the root itself is unusable.
  static GameObject* BuildTree(const Json& root, const std::string& file, int* errorCount = nullptr);
  // Dormant roots of a scene document.
  static std::vector<GameObject*> BuildScene(const Json& scene, const std::string& file, int* errorCount = nullptr);
};

// Named layers (0..31). "Default" is 0; the rest come from content (Settings/Layers).
class Layers {
 public:
  static void Define(const std::string& name, int index);
  static int NameToLayer(const std::string& name);  // -1 when unknown
  static std::string LayerToName(int layer);
  static int Mask(std::initializer_list<const char*> names);
  static void LoadFromContent();
};

}  // namespace sc
