#pragma once
// The UI pass: lays out every canvas (rects, layout groups, canvas groups) and queues the
// graphics' quads on Draw2D. The UISystem runs both each frame in LateUpdate at SystemOrder::UI,
// after the behaviours' LateUpdate; headless, the quads are queued and dropped by the renderer,
// so rects are always current for code and tests. The EventSystem lays out again before
// routing pointer events so hits match the current hierarchy.
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace sc::ui {

struct UIDrawItem {
  Ref<Graphic> graphic;
  Canvas* canvas = nullptr;
  Mat4 matrix{1.0f};  // local → screen of the graphic's object
  Rect rect;          // local rect of the graphic's object
  float alpha = 1;    // canvas groups above
  bool blocksRaycasts = true;
};

class UI {
 public:
  static void Layout();
  static void Draw();
  // Graphics in drawing order after the last layout.
  static const std::vector<UIDrawItem>& DrawList();
  // Raycast targets containing the screen point, topmost first.
  static std::vector<Graphic*> RaycastAll(const Vec2& screen);
  // Quads queued by the last Draw.
  static size_t lastQuadCount();
};

class UISystem : public EngineSystem {
 public:
  const char* name() const override { return "UISystem"; }
  int order() const override { return SystemOrder::UI; }
  void LateUpdate() override;
};

}  // namespace sc::ui
