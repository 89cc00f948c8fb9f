#pragma once
// The pointer model shared by mouse and touch. Positions are screen pixels with the origin at
// the bottom-left corner and y up (the convention of Screen and Camera). The mouse is finger 0
// while its left button is held. Events are queued by the platform layer (or scripted by tests
// and the bot) and delivered on the main thread at the start of the frame; within a frame, a
// pointer's state reflects every event queued before that frame began.
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace sc {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
  int id = 0;                 // finger index; 0 for the mouse
  PointerPhase phase = PointerPhase::Move;
  Vec2 position{0, 0};        // pixels, bottom-left origin
};

struct PointerState {
  int id = 0;
  bool down = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  Vec2 position{0, 0};
  Vec2 delta{0, 0};           // movement this frame, pixels
  Vec2 pressPosition{0, 0};
};

class Input {
 public:
  // Queues an event for the next frame (platform layer, tests, bot).
  static void Queue(const PointerEvent& e);
  // Events delivered this frame, in order (what the EventSystem and gestures consume).
  static const std::vector<PointerEvent>& FrameEvents();
  // Pointers known this frame (down, or released this frame).
  static const std::vector<PointerState>& Pointers();
  static const PointerState* GetPointer(int id);
  // Mouse-style queries on pointer 0.
  static bool GetMouseButton(int button = 0);
  static bool GetMouseButtonDown(int button = 0);
  static bool GetMouseButtonUp(int button = 0);
  static Vec2 mousePosition();
  static int touchCount();
  // While a full-screen layer of the platform (an ad, a consent dialog) covers the game, the
  // pointer belongs to it: UI events and gestures skip the frame's events. The layer sets this
  // at the end of its update, so a tap that closes it never reaches what lies below.
  static void SetCaptured(bool captured);
  // The system's back action (Escape on a keyboard, the back key of a phone): queued by the
  // platform layer, seen for one frame like the pointer events.
  static void QueueBack();
  static bool backPressed();
  static bool captured();
  // Called by the input system at the start of each frame: moves queued events into the frame.
  static void BeginFrame();
  // Sees (and may replace) each frame's events before they are applied: a recorder reads them,
  // a replay puts the recorded ones in their place. An empty function removes it.
  static void SetFrameFilter(std::function<void(std::vector<PointerEvent>&)> filter);
  static void Reset();
};

}  // namespace sc
