#pragma once
// Layout groups place the active children (with a RectTransform) of their object inside its
// rect, in sibling order, during the UI pass (before the children are laid out): anchors and
// pivot-relative positions are set from the parent's top-left corner. `padding` is left, right,
// top, bottom; `childAlignment` places the block of children inside the padded rect.
//   HorizontalLayoutGroup / VerticalLayoutGroup: children in a row / column, `spacing` apart,
//     each keeping its size unless `controlChildSize` stretches it across the other axis.
//   GridLayoutGroup: cells of `cellSize`, `spacing` apart, filled row by row; the column count
//     is what fits (flexible), or fixed by `constraintCount` columns or rows.
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEnums.h"

namespace sc::ui {

class LayoutGroup : public Behaviour {
  SC_OBJECT(LayoutGroup)
 public:
  Vec4 padding{0, 0, 0, 0};
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Positions the children for the object's current rect.
  virtual void Arrange(const Rect& rect) = 0;

 protected:
  // The children to place, in a list kept by the group (it runs every frame).
  const std::vector<RectTransform*>& Children() const;
  // Puts a child's rect with top-left corner at (x, yDown) from the parent rect's top-left.
  static void Place(RectTransform* c, const Rect& parent, float x, float yDown, float w, float h);

 private:
  mutable std::vector<RectTransform*> children_;
};

class HorizontalLayoutGroup : public LayoutGroup {
  SC_OBJECT(HorizontalLayoutGroup)
 public:
  float spacing = 0;
  bool controlChildSize = false;
  void Arrange(const Rect& rect) override;
};

class VerticalLayoutGroup : public LayoutGroup {
  SC_OBJECT(VerticalLayoutGroup)
 public:
  float spacing = 0;
  bool controlChildSize = false;
  void Arrange(const Rect& rect) override;
};

class GridLayoutGroup : public LayoutGroup {
  SC_OBJECT(GridLayoutGroup)
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
  void Arrange(const Rect& rect) override;
};

}  // namespace sc::ui
