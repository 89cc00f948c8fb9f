/*
 * Holds the pointer state that the rest of the program queries. Events gather in a queue until
 * BeginFrame moves them into the current frame, passes them through the optional filter and
 * replays them in order onto the pointer entries. The queries read only the result, so an event
 * queued mid-frame shows up after the next BeginFrame.
 */
#include "engine/input/Pointer.h"

#include <algorithm>

namespace sc {

namespace {
struct InputState {
  std::vector<PointerEvent> queued;
  std::vector<PointerEvent> frame;
  std::vector<PointerState> pointers;
  bool captured = false;
  bool backQueued = false, back = false;
  std::function<void(std::vector<PointerEvent>&)> filter;
};
InputState& S() {
  static InputState s;
  return s;
}
// The result points into the vector, so it is valid only until a pointer is added or removed.
PointerState* Find(int id) {
  for (auto& p : S().pointers)
    if (p.id == id) return &p;
  return nullptr;
}
}  // namespace

void Input::Queue(const PointerEvent& e) { S().queued.push_back(e); }
const std::vector<PointerEvent>& Input::FrameEvents() { return S().frame; }
const std::vector<PointerState>& Input::Pointers() { return S().pointers; }

const PointerState* Input::GetPointer(int id) { return Find(id); }

void Input::SetFrameFilter(std::function<void(std::vector<PointerEvent>&)> filter) { S().filter = std::move(filter); }

void Input::BeginFrame() {
  InputState& s = S();
  // Pointers released last frame are forgotten; the others start the frame still.
  s.pointers.erase(std::remove_if(s.pointers.begin(), s.pointers.end(), [](const PointerState& p) { return !p.down; }),
                   s.pointers.end());
  for (auto& p : s.pointers) {
    p.pressedThisFrame = false;
    p.releasedThisFrame = false;
    p.delta = {0, 0};
  }
  s.frame = std::move(s.queued);
  // A moved-from vector has unspecified contents, so it is emptied explicitly before new events
  // arrive.
  s.queued.clear();
  // Shifting the flag makes a back action visible for exactly one frame; several queued in one
  // frame count as one.
  s.back = s.backQueued;
  s.backQueued = false;
  // Runs before the events are applied, so whatever the filter leaves in the list is what both
  // FrameEvents and the pointer states show.
  if (s.filter) s.filter(s.frame);
  for (const PointerEvent& e : s.frame) {
    PointerState* p = Find(e.id);
    switch (e.phase) {
      case PointerPhase::Down:
        if (!p) {
          s.pointers.push_back(PointerState{});
          p = &s.pointers.back();
          p->id = e.id;
        }
        p->down = true;
        p->pressedThisFrame = true;
        p->pressPosition = e.position;
        p->delta += e.position - p->position;
        p->position = e.position;
        if (p->pressedThisFrame) p->delta = {0, 0};
        break;
      case PointerPhase::Move:
        if (!p) {
          // A hovering mouse: known position, not down.
          s.pointers.push_back(PointerState{});
          p = &s.pointers.back();
          p->id = e.id;
          p->position = e.position;
          break;
        }
        // Several moves in a frame add up: steps of 3 and 4 pixels give a delta of 7.
        p->delta += e.position - p->position;
        p->position = e.position;
        break;
      case PointerPhase::Up:
      case PointerPhase::Cancel:
        if (!p) break;
        p->delta += e.position - p->position;
        p->position = e.position;
        // The entry is kept until the next BeginFrame so that the release can be queried. A press
        // and release within one frame leave both frame flags set and down false.
        p->down = false;
        p->releasedThisFrame = true;
        break;
    }
  }
}

void Input::SetCaptured(bool c) { S().captured = c; }
bool Input::captured() { return S().captured; }

void Input::QueueBack() { S().backQueued = true; }
bool Input::backPressed() { return S().back; }

// Drops events, pointers, capture and back state, but keeps the frame filter installed.
void Input::Reset() {
  S().captured = false;
  S().back = S().backQueued = false;
  S().queued.clear();
  S().frame.clear();
  S().pointers.clear();
}

bool Input::GetMouseButton(int button) {
  if (button != 0) return false;
  const PointerState* p = Find(0);
  return p && p->down;
}
bool Input::GetMouseButtonDown(int button) {
  if (button != 0) return false;
  const PointerState* p = Find(0);
  return p && p->pressedThisFrame;
}
bool Input::GetMouseButtonUp(int button) {
  if (button != 0) return false;
  const PointerState* p = Find(0);
  return p && p->releasedThisFrame;
}
Vec2 Input::mousePosition() {
  const PointerState* p = Find(0);
  return p ? p->position : Vec2(0, 0);
}
// Counts fingers released this frame as well, so a quick tap is still seen; pointers that merely
// hover are left out.
int Input::touchCount() {
  int n = 0;
  for (auto& p : S().pointers)
    if (p.down || p.releasedThisFrame) ++n;
  return n;
}

}  // namespace sc
