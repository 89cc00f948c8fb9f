/*
 * Works out the canvas scale factor, binds field names to the members of both components, and
 * keeps the list of enabled canvases, which a canvas joins in OnEnable and leaves in OnDisable.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Registry.h"

namespace sc::ui {

bool EqualsIgnoreCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  // Both strings must end together, so "ab" does not match "abc".
  return i == a.size() && !b[i];
}

SC_REGISTER(Canvas, Behaviour) {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("match", &Canvas::match);
  t.Field("sortOrder", &Canvas::sortOrder);
}

SC_REGISTER(CanvasGroup, Behaviour) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

float Canvas::ScaleFor(const Vec2& reference, float match, int w, int h) {
  if (reference.x <= 0 || reference.y <= 0 || w <= 0 || h <= 0) return 1;
  const float m = std::clamp(match, 0.0f, 1.0f);
  // Blending logarithms balances opposite ratios: a 400 × 100 screen on a 100 × 100 reference has
  // logs 2 and 0, so match 0.5 gives 2.
  const float lw = std::log2(float(w) / reference.x), lh = std::log2(float(h) / reference.y);
  return std::exp2(lw + (lh - lw) * m);
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

const std::vector<Canvas*>& Canvas::Enabled() { return sc::Enabled<Canvas>::List(); }
void Canvas::OnEnable() { sc::Enabled<Canvas>::Add(this); }
void Canvas::OnDisable() { sc::Enabled<Canvas>::Remove(this); }

}  // namespace sc::ui
