/*
 * Computes where each child of a layout group goes and writes the result into the child's
 * RectTransform fields. Each Arrange collects the children, measures the block they form, offsets
 * it by the alignment and hands every child to Place. Offsets are measured from the parent's
 * top-left with y down until Place converts them. Screen positions follow only when the children's
 * own ApplyLayout reads those fields, so Arrange has to run before it.
 */
#include "engine/ui/LayoutGroup.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace sc::ui {

SC_REGISTER(LayoutGroup, Behaviour) {
  t.Field("padding", &LayoutGroup::padding);
  t.Field("childAlignment", &LayoutGroup::childAlignment);
}
SC_REGISTER(HorizontalLayoutGroup, LayoutGroup) {
  t.Field("spacing", &HorizontalLayoutGroup::spacing);
  t.Field("controlChildSize", &HorizontalLayoutGroup::controlChildSize);
}
SC_REGISTER(VerticalLayoutGroup, LayoutGroup) {
  t.Field("spacing", &VerticalLayoutGroup::spacing);
  t.Field("controlChildSize", &VerticalLayoutGroup::controlChildSize);
}
SC_REGISTER(GridLayoutGroup, LayoutGroup) {
  t.Field("cellSize", &GridLayoutGroup::cellSize);
  t.Field("spacing", &GridLayoutGroup::spacing);
  t.Field("constraint", &GridLayoutGroup::constraint);
  t.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

// Returns the group's own list, refilled on each call, so a later call overwrites what an earlier
// reference shows.
const std::vector<RectTransform*>& LayoutGroup::Children() const {
  std::vector<RectTransform*>& out = children_;
  out.clear();
  for (Transform* c : transform()->children())
    if (c->gameObject()->activeSelf())
      if (auto* rt = c->gameObject()->GetComponent<RectTransform>()) out.push_back(rt);
  return out;
}

// Pinning both anchors to the parent's top-left makes sizeDelta the full size. A 100x40 child with
// a centred pivot at x 10, yDown 20 gets anchoredPosition (60, -40). The child's authored anchors
// are overwritten.
void LayoutGroup::Place(RectTransform* c, const Rect& parent, float x, float yDown, float w, float h) {
  (void)parent;
  c->anchorMin = c->anchorMax = {0, 1};
  c->sizeDelta = {w, h};
  c->anchoredPosition = {x + c->pivot.x * w, -(yDown + (1 - c->pivot.y) * h)};
}

namespace {
// A child still stretched along this axis gives its last laid-out size; once Place has run, the
// size delta is used.
float ChildSize(RectTransform* c, int axis) {
  // Anchors are set to a point by the group, so the size is the size delta.
  return c->anchorMin[axis] == c->anchorMax[axis] ? c->sizeDelta[axis] : c->rect().size()[axis];
}
}  // namespace

void HorizontalLayoutGroup::Arrange(const Rect& r) {
  const auto& kids = Children();
  // Also keeps the unsigned size() - 1 below from wrapping.
  if (kids.empty()) return;
  // padding.x and padding.y are both horizontal (left, right); z and w are top and bottom.
  const float innerW = r.width - padding.x - padding.y, innerH = r.height - padding.z - padding.w;
  float total = spacing * float(kids.size() - 1);
  for (auto* c : kids) total += ChildSize(c, 0);
  // The leftover width is shared out by the alignment: 300 inside with a total of 260 and a factor
  // of 0.5 starts the row 20 in.
  float x = padding.x + (innerW - total) * AnchorX(childAlignment);
  for (auto* c : kids) {
    const float w = ChildSize(c, 0), h = controlChildSize ? innerH : ChildSize(c, 1);
    Place(c, r, x, padding.z + (innerH - h) * AnchorFromTop(childAlignment), w, h);
    x += w + spacing;
  }
}

void VerticalLayoutGroup::Arrange(const Rect& r) {
  const auto& kids = Children();
  if (kids.empty()) return;
  const float innerW = r.width - padding.x - padding.y, innerH = r.height - padding.z - padding.w;
  float total = spacing * float(kids.size() - 1);
  for (auto* c : kids) total += ChildSize(c, 1);
  float y = padding.z + (innerH - total) * AnchorFromTop(childAlignment);
  for (auto* c : kids) {
    const float h = ChildSize(c, 1), w = controlChildSize ? innerW : ChildSize(c, 0);
    Place(c, r, padding.x + (innerW - w) * AnchorX(childAlignment), y, w, h);
    y += h + spacing;
  }
}

void GridLayoutGroup::Arrange(const Rect& r) {
  const auto& kids = Children();
  if (kids.empty()) return;
  const int n = int(kids.size());
  const float innerW = r.width - padding.x - padding.y, innerH = r.height - padding.z - padding.w;
  int cols = 1;
  // At least 1, as it is used as a divisor below.
  const int count = std::max(1, constraintCount);
  // Fixed rows round up: 7 children in 3 rows need 3 columns. The flexible count adds one spacing
  // because the last cell has none after it: 320 wide with cells of 100 and spacing 10 gives 330 /
  // 110 = 3. The small constant absorbs rounding just below a whole number.
  if (constraint == GridConstraint::FixedColumnCount) cols = count;
  else if (constraint == GridConstraint::FixedRowCount) cols = (n + count - 1) / count;
  else if (cellSize.x + spacing.x > 0) cols = std::max(1, int(std::floor((innerW + spacing.x + 1e-3f) / (cellSize.x + spacing.x))));
  // Unused columns would widen the block and throw off its alignment.
  cols = std::min(cols, n);
  const int rows = (n + cols - 1) / cols;
  const float blockW = float(cols) * cellSize.x + float(cols - 1) * spacing.x;
  const float blockH = float(rows) * cellSize.y + float(rows - 1) * spacing.y;
  const float x0 = padding.x + (innerW - blockW) * AnchorX(childAlignment);
  const float y0 = padding.z + (innerH - blockH) * AnchorFromTop(childAlignment);
  for (int i = 0; i < n; ++i) {
    const int cx = i % cols, cy = i / cols;
    Place(kids[size_t(i)], r, x0 + float(cx) * (cellSize.x + spacing.x), y0 + float(cy) * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
  }
}

}  // namespace sc::ui
