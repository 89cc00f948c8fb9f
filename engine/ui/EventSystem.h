#pragma once
// Pointer events for UI widgets. Each frame, at SystemOrder::UIEvents (after the input system),
// the EventSystem takes the frame's pointer events in order and raycasts each position against
// the raycast targets (graphics with raycastTarget under a group that blocks raycasts, on a
// visible canvas); the topmost hit wins: highest canvas sort order, then the last drawn.
//
// Handlers are interfaces any Behaviour can add to its bases; an event goes to the first object,
// from the hit object up through its parents, with an active and enabled handler for it (every
// such handler on that object receives it). All calls happen on the main thread inside
// PollEvents, before the behaviours' Update of the frame:
//   enter  — the pointer (pressed, or a hovering mouse) comes over an object; sent up to, not
//            including, the closest parent shared with the object it left;
//   exit   — the reverse for the objects it left; also after the release of a touch;
//   down   — a press on the object; it becomes the pressed object of that pointer;
//   up     — the release, always to the pressed object, wherever the pointer is;
//   click  — after the up, when the click handler above the released-over object is the one
//            found above the pressed object.
// A cancelled pointer gets up but no click.
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/Pointer.h"

namespace sc::ui {

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0, 0};       // screen pixels, bottom-left origin
  Vec2 pressPosition{0, 0};
  Vec2 delta{0, 0};
  GameObject* hit = nullptr;           // the raycast target under the pointer (may be null)
  GameObject* pointerPress = nullptr;  // the object that received the down
  bool cancelled = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData&) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData&) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData&) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData&) = 0;
};

class EventSystem : public EngineSystem {
 public:
  const char* name() const override { return "EventSystem"; }
  int order() const override { return SystemOrder::UIEvents; }
  bool PollEvents() override;
  void OnSceneLoaded() override;

  // Feeds one pointer event now (what PollEvents does for each event of the frame).
  static void Process(const PointerEvent& e);
  // Forgets every pointer (scene change).
  static void Reset();
  // True when pointer `id` (or any pointer when -1) is over a raycast target.
  static bool IsPointerOverUI(int id = -1);
  // The topmost raycast target at a screen point, or null.
  static GameObject* RaycastTop(const Vec2& screen);
  // Whether events are processed at all (off while a full-screen overlay takes the input).
  static bool enabled;
};

}  // namespace sc::ui
