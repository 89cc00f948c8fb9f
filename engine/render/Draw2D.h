#pragma once
// Draw2D: the screen-space pass drawn over the 3D scene each frame (the UI, full-screen
// overlays, ad screens). Coordinates are screen pixels with a bottom-left origin. Quads are
// drawn in the order they were queued during the frame (the UI's LateUpdate), alpha-blended;
// the queue is emptied after each render. Headless, queued quads are counted and dropped.
#include <vector>

#include "engine/core/Math.h"

namespace sc {

class Texture;

struct Quad2D {
  Vec2 corners[4];   // bottom-left, bottom-right, top-right, top-left
  Vec2 uvs[4];       // matching texture coordinates (0,0 = texture top-left)
  Color color;
  const Texture* texture = nullptr;  // null: plain colour
  Vec4 clip{0, 0, 0, 0};             // x, y, w, h scissor in pixels; w == 0: none
};

class Draw2D {
 public:
  static void Submit(const Quad2D& q);
  // Axis-aligned helper.
  static void Rect(const Vec4& xywh, const Color& c, const Texture* tex = nullptr, const Vec4& uvRect = {0, 0, 1, 1});
  static const std::vector<Quad2D>& Queued();
  static void Clear();
};

}  // namespace sc
