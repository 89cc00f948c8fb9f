#pragma once
// Canvas: the root of a UI tree. Screen-space overlay canvases cover the screen; their unit is
// scaled so that the reference resolution (1248 × 2688) fits the screen, blending the width and
// height ratios by `match` (0 = match width, 1 = match height) on a log scale. Canvases draw in
// ascending `sortOrder` (ties keep scene order) over the 3D scene. World-space canvases (enemy
// hit-point bars) are sized by their RectTransform and drawn facing the camera at the screen
// position of their object, one canvas unit being one unit of the object's scale in the world.
// A canvas under another canvas is an ordinary rect of the outer one.
//
// CanvasGroup: fades (alpha) and gates (interactable, blocksRaycasts) a whole subtree; menus
// fade with it.
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEnums.h"

namespace sc::ui {

class Canvas : public Behaviour {
  SC_OBJECT(Canvas)
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  Vec2 referenceResolution{1248, 2688};
  float match = 0.5f;
  int sortOrder = 0;

  // Canvas units → screen pixels for a screen of w × h (ScreenSpaceOverlay).
  static float ScaleFor(const Vec2& reference, float match, int w, int h);
  // The factor used at the last layout (screen pixels per canvas unit; for a world canvas the
  // factor at its current depth).
  float scaleFactor() const { return scaleFactor_; }
  // False for a world canvas behind the camera or with no camera (skipped in drawing and hits).
  bool visible() const { return visible_; }
  RectTransform* rectTransform() const;

  // The enabled canvases on active objects, in the order they were enabled; the UI lays out
  // from this list instead of searching the world every frame.
  static const std::vector<Canvas*>& Enabled();
  void OnEnable() override;
  void OnDisable() override;

  // Layout internals.
  void SetLayoutResult(float scale, bool visible) {
    scaleFactor_ = scale;
    visible_ = visible;
  }

 private:
  float scaleFactor_ = 1;
  bool visible_ = true;
};

class CanvasGroup : public Behaviour {
  SC_OBJECT(CanvasGroup)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

}  // namespace sc::ui
