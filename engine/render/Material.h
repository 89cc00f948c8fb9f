#pragma once
// Material: how a surface is shaded. Authored inline on renderers:
//   "material": { "color": [1, 0.2, 0.2], "emission": [0.1, 0, 0], "transparent": false,
//                 "additive": false, "unlit": false, "texture": "Sprites/Rock",
//                 "textureScale": [1, 1], "textureOffset": [0, 0], "renderQueue": 2000 }
// A texture scaled or offset away from the unit square repeats (tiled, scrolling surfaces).
// Each renderer owns its material, so code may change the colour of one object at run time
// (an enemy flashing) without touching the others.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"

namespace sc {

struct Material {
  Color color{1, 1, 1, 1};
  Color emission{0, 0, 0, 1};   // added after lighting; alpha unused
  bool transparent = false;     // alpha-blended, drawn after opaque objects, back to front
  bool additive = false;        // added to what is behind (glows); implies drawing late
  bool unlit = false;           // colour as is, no light or ambient
  Ref<Texture> texture;         // multiplied with the colour; none: plain colour
  Vec2 textureScale{1, 1};      // uv = mesh uv × scale + offset
  Vec2 textureOffset{0, 0};

  int renderQueue = 2000;       // opaque surfaces draw in rising queue order (2000: ordinary)

  bool tiled() const { return textureScale != Vec2(1, 1) || textureOffset != Vec2(0, 0); }

  bool blended() const { return transparent || additive; }
  static void Reflect(TypeBuilder<Material>& t) {
    t.Field("color", &Material::color);
    t.Field("emission", &Material::emission);
    t.Field("transparent", &Material::transparent);
    t.Field("additive", &Material::additive);
    t.Field("unlit", &Material::unlit);
    t.Field("texture", &Material::texture);
    t.Field("textureScale", &Material::textureScale);
    t.Field("textureOffset", &Material::textureOffset);
    t.Field("renderQueue", &Material::renderQueue);
  }
};

}  // namespace sc
