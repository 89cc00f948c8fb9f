/*
 * Resolves anchors, pivot and size delta into a local rect, a screen matrix and four screen
 * corners, and answers hit tests from them. ApplyLayout does the full work for a child,
 * ApplyParentMatrix repeats only its last step, and SetRootLayout takes a canvas root's values as
 * given. The Transform's position is shared with other code, so written_ remembers what the layout
 * last saw there and reveals outside moves.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace sc::ui {

SC_REGISTER(RectTransform, Component) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

namespace {
// Scale applies first, then rotation, then translation, so a widget turns and scales about its
// pivot, the local origin.
Mat4 LocalTRS(const Transform& t, const Vec2& xy) {
  Mat4 m = glm::translate(Mat4(1.0f), Vec3(xy.x, xy.y, t.localPosition().z));
  m *= glm::mat4_cast(t.localRotation());
  return glm::scale(m, t.localScale());
}
Vec2 Project(const Mat4& m, float x, float y) {
  Vec4 p = m * Vec4(x, y, 0, 1);
  return {p.x, p.y};
}
}  // namespace

// In a parent rect (-400, -300, 800, 600), anchors at (1, 1) with anchoredPosition (-60, -40) put
// the pivot at (340, 260).
void RectTransform::ApplyLayout(const Rect& parentRect, const Mat4& parentMatrix, Canvas* canvas, bool driven) {
  canvas_ = canvas;
  parentSize_ = parentRect.size();
  Transform* t = transform();
  const Vec2 aMin = parentRect.min() + anchorMin * parentRect.size();
  const Vec2 aMax = parentRect.min() + anchorMax * parentRect.size();
  const Vec2 anchorRef = aMin + (aMax - aMin) * pivot;
  // Code that moved the Transform since the last layout wins: read it back. Before the first
  // layout only a non-zero position counts (objects instantiated at a point); authored widgets
  // leave it at zero.
  const Vec3 lp = t->localPosition();
  // Left empty on purpose of order: a group has just set anchoredPosition, and reading the older
  // Transform position back would undo it.
  if (driven) {
  } else if (synced_) {
    if (lp.x != written_.x || lp.y != written_.y) anchoredPosition = Vec2(lp.x, lp.y) - anchorRef;
  } else if (lp.x != 0 || lp.y != 0) {
    anchoredPosition = Vec2(lp.x, lp.y) - anchorRef;
  }
  const Vec2 size = (aMax - aMin) + sizeDelta;
  const Vec2 pos = anchorRef + anchoredPosition;
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  if (lp.x != pos.x || lp.y != pos.y) t->SetLocalPosition({pos.x, pos.y, lp.z});
  // Taken from the Transform rather than from pos, so the next comparison is against exactly what
  // it returns.
  written_ = t->localPosition();
  synced_ = true;
  local_ = LocalTRS(*t, pos);
  ApplyParentMatrix(parentMatrix);
  laidOut_ = true;
}

// Reuses local_ and rect_, so ApplyLayout must have run before.
void RectTransform::ApplyParentMatrix(const Mat4& parentMatrix) {
  screen_ = parentMatrix * local_;
  corners_ = {Project(screen_, rect_.x, rect_.y), Project(screen_, rect_.x + rect_.width, rect_.y),
              Project(screen_, rect_.x + rect_.width, rect_.y + rect_.height), Project(screen_, rect_.x, rect_.y + rect_.height)};
}

// Anchors and pivot play no part here; sizeDelta is overwritten to match the given rect.
void RectTransform::SetRootLayout(const Rect& r, const Mat4& m, Canvas* canvas) {
  canvas_ = canvas;
  parentSize_ = r.size();
  rect_ = r;
  screen_ = m;
  sizeDelta = r.size();
  corners_ = {Project(m, r.x, r.y), Project(m, r.x + r.width, r.y), Project(m, r.x + r.width, r.y + r.height), Project(m, r.x, r.y + r.height)};
  synced_ = true;
  written_ = transform()->localPosition();
  laidOut_ = true;
}

// sizeDelta and the Transform's position are compared too, because code outside the layout can
// change them.
bool RectTransform::HasRootLayout(const Rect& r, const Mat4& m, Canvas* canvas) const {
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const Vec2 size = r.size();
  // corners_ follow from rect_ and screen_, which only the layout writes.
  return laidOut_ && synced_ && canvas_ == canvas && same(rect_, r) && same(screen_, m) && same(sizeDelta, size) &&
         same(parentSize_, size) && same(written_, transform()->localPosition());
}

Vec2 RectTransform::ScreenCenter() const { return (corners_[0] + corners_[2]) * 0.5f; }

bool RectTransform::ScreenToLocal(const Vec2& screen, Vec2& local) const {
  // Solve the 2D affine part (x, y rows of the matrix) for the z = 0 plane of the widget.
  const float a = screen_[0][0], b = screen_[1][0], c = screen_[0][1], d = screen_[1][1];
  // Matrices are indexed column first. With scale 2 and translation (100, 50), det is 4 and screen
  // point (120, 70) maps to (10, 10).
  const float det = a * d - b * c;
  // A widget turned edge-on or scaled to zero has no inverse; `local` is left untouched.
  if (std::fabs(det) < 1e-12f) return false;
  const float px = screen.x - screen_[3][0], py = screen.y - screen_[3][1];
  local = {(d * px - b * py) / det, (-c * px + a * py) / det};
  return true;
}

bool RectTransform::ContainsScreenPoint(const Vec2& screen) const {
  Vec2 l;
  return laidOut_ && ScreenToLocal(screen, l) && rect_.Contains(l);
}

// Uses the parent size from the last layout: stretched over 800, a size of 300 stores -500. rect()
// follows at the next layout.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const float span = (anchorMax[axis] - anchorMin[axis]) * parentSize_[axis];
  sizeDelta[axis] = size - span;
}

void RectTransform::Set(const Vec2& aMin, const Vec2& aMax, const Vec2& pos, const Vec2& size, const Vec2& piv) {
  anchorMin = aMin;
  anchorMax = aMax;
  anchoredPosition = pos;
  sizeDelta = size;
  pivot = piv;
}

// Insets are left, bottom, right, top. Left 10 and right 30 in a parent 800 wide give a size delta
// of -40 and an offset of -10, so the widget spans 10 to 770.
void RectTransform::Stretch(const Vec4& in) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(in.x + in.z), -(in.y + in.w)};
  anchoredPosition = {(in.x - in.z) * 0.5f, (in.y - in.w) * 0.5f};
}

}  // namespace sc::ui
