#pragma once
// SpriteRenderer: a textured quad. In the world it is sized by the sprite (pixels / pixelsPerUnit,
// 1 × 1 without a sprite) at the object's transform, facing -Z, drawn with the transparent
// objects. With `fullScreen` it covers the whole screen over the 3D scene and under the UI —
// the fade overlay: set color.a to fade. Higher sortingOrder draws later.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace sc {

class SpriteRenderer : public Behaviour {
  SC_OBJECT(SpriteRenderer)
 public:
  Ref<Sprite> sprite;
  Color color{1, 1, 1, 1};
  bool fullScreen = false;
  int sortingOrder = 0;
  bool additive = false;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sc
