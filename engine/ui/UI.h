#pragma once
// The UI pass: lays out every canvas (rects, layout groups, canvas groups) and queues the
// graphics' quads on Draw2D. The UISystem runs both each frame in LateUpdate at SystemOrder::UI,
// after the behaviours' LateUpdate (headless it only lays out: nothing reads the quads there),
// so rects are always current for code and tests. The EventSystem lays out again before
// routing pointer events so hits match the current hierarchy.
//
// The pass costs what changed, not what exists: each root canvas keeps its laid-out tree, a
// widget is placed again only when its parent's rect or matrix or its own rect transform, local
// pose or layout-group driving changed, and a graphic builds its quads again only when what
// they are made of changed (Graphic::Quads). Everything is still checked every pass, since
// widgets' fields are plain members that code and tweens write directly.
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
  // Forgets the kept trees: the next Layout places every widget from scratch (tests compare
  // the two).
  static void DropLayoutCache();
};

class UISystem : public EngineSystem {
 public:
  const char* name() const override { return "UISystem"; }
  int order() const override { return SystemOrder::UI; }
  void LateUpdate() override;
};

}  // namespace sc::ui
