#pragma once
// RectTransform: the rectangle of a UI object, placed inside its parent's rectangle by anchors
// (fractions of the parent), a pivot (fraction of its own size), an anchored position (pivot
// offset from the anchor point) and a size delta (size beyond the anchors' span), all in canvas
// units. It sits next to the object's Transform: the UI layout (SystemOrder::UI, LateUpdate)
// writes the pivot position into the Transform's local x/y, and the Transform's local rotation,
// scale and z still apply, so a widget can be turned and scaled in depth. Moving the Transform
// from code (SetPosition...) is read back into anchoredPosition at the next layout.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc::ui {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Component {
  SC_OBJECT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Results of the last layout. rect: own local space, canvas units, origin at the pivot.
  const Rect& rect() const { return rect_; }
  // Local canvas units → screen pixels (x, y; z is dropped when drawing).
  const Mat4& screenMatrix() const { return screen_; }
  // Screen corners: bottom-left, bottom-right, top-right, top-left.
  const std::array<Vec2, 4>& screenCorners() const { return corners_; }
  Vec2 ScreenCenter() const;
  // Screen pixel → local canvas units; false when the widget is edge-on.
  bool ScreenToLocal(const Vec2& screen, Vec2& local) const;
  bool ContainsScreenPoint(const Vec2& screen) const;
  // The root canvas this rect was last laid out under (null before the first layout).
  Canvas* canvas() const { return canvas_; }
  bool laidOut() const { return laidOut_; }

  // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Anchors, pivot and size in one call; handy for code-built widgets.
  void Set(const Vec2& aMin, const Vec2& aMax, const Vec2& pos, const Vec2& size, const Vec2& piv = {0.5f, 0.5f});
  // Fills the parent.
  void Stretch(const Vec4& insetsLBRT = {0, 0, 0, 0});

  // Layout internals (UI pass).
  // `driven`: a layout group placed it, so a moved Transform is not read back.
  void ApplyLayout(const Rect& parentRect, const Mat4& parentMatrix, Canvas* canvas, bool driven = false);
  void SetRootLayout(const Rect& r, const Mat4& m, Canvas* canvas);
  // True when SetRootLayout(r, m, canvas) would change nothing (an overlay canvas's root, most
  // frames): its results and the fields it writes hold those values, bit for bit.
  bool HasRootLayout(const Rect& r, const Mat4& m, Canvas* canvas) const;
  // Only the parent's matrix moved since the last ApplyLayout (a world canvas following its
  // object): the same rect under the new matrix.
  void ApplyParentMatrix(const Mat4& parentMatrix);
  Vec2 lastParentSize() const { return parentSize_; }

 private:
  Rect rect_;
  Mat4 screen_{1.0f};
  Mat4 local_{1.0f};  // own placement in the parent's units, from the last ApplyLayout
  std::array<Vec2, 4> corners_{};
  Vec2 parentSize_{0, 0};
  Vec3 written_{0, 0, 0};
  bool synced_ = false;
  bool laidOut_ = false;
  Canvas* canvas_ = nullptr;
};

}  // namespace sc::ui
