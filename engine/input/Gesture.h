#pragma once
// Gesture recognisers over the pointer model. A recogniser is owned by game code, registered
// with GestureSystem, and fed each frame by the gesture system (PollEvents, after the input
// system and the UI pointer events) with that frame's pointer events. Its onStateChange is
// raised on the main thread from there, once per state it enters (Executing once per update
// with movement). Do not destroy a recogniser from inside its own handler; destroy its owner
// (end of frame) instead.
//
// Two active gestures exclude each other unless either allows running with every other
// gesture (`recognizeSimultaneously`) or the pair was allowed with AllowSimultaneousWith: the
// later one then fails for the rest of its touches.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/Pointer.h"

namespace sc {

enum class GestureState { Possible, Began, Executing, Ended, Cancelled, Failed };
const char* ToString(GestureState s);

class Gesture {
 public:
  Gesture() = default;
  virtual ~Gesture();  // unregisters itself
  Gesture(const Gesture&) = delete;
  Gesture& operator=(const Gesture&) = delete;

  GestureState state() const { return state_; }
  bool active() const { return state_ == GestureState::Began || state_ == GestureState::Executing; }

  Event<Gesture&> onStateChange;
  bool recognizeSimultaneously = false;
  void AllowSimultaneousWith(Gesture* other);
  bool CanRunWith(const Gesture& other) const;

  // A disabled gesture ignores pointers; disabling an active one cancels it.
  void SetEnabled(bool e);
  bool enabled() const { return enabled_; }

  // Called by the gesture system with the events of the frame, in order.
  virtual void Process(const std::vector<PointerEvent>& events) = 0;
  // Forgets touches and returns to Possible without callbacks.
  virtual void Reset();

 protected:
  // Enters `s` and raises onStateChange. Began may be refused (another gesture excludes this
  // one): the gesture then fails and this returns false.
  bool SetState(GestureState s);

 private:
  GestureState state_ = GestureState::Possible;
  bool enabled_ = true;
  std::vector<const Gesture*> friends_;
};

// Pan: one or more fingers dragging. Begins once the touches' centre has moved more than
// `movementThreshold` pixels from where it went down (0: on the first movement), then reports
// Executing with `deltaTranslation`, the centre's movement since the previous update; the
// Executing deltas of one pan add up to the whole drag, from press to release. Ends when the
// fingers lift (or fewer than minTouches remain), is cancelled by a cancelled touch.
// Fingers that join or leave move the centre without counting as movement.
class PanGesture : public Gesture {
 public:
  float movementThreshold = 0;  // pixels
  int minTouches = 1;
  int maxTouches = 10;

  Vec2 deltaTranslation{0, 0};  // pixels since the last update; 0 in Began and Ended
  Vec2 position{0, 0};          // centre of the touches, pixels (bottom-left origin)
  Vec2 startPosition{0, 0};     // where the pan's first touch went down
  int touchCount() const { return int(touches_.size()); }

  void Process(const std::vector<PointerEvent>& events) override;
  void Reset() override;

 private:
  struct Touch {
    int id;
    Vec2 pos;
  };
  Touch* Find(int id);
  Vec2 Centre() const;
  std::vector<Touch> touches_;
  Vec2 pending_{0, 0};   // movement not yet reported
  bool finished_ = false;  // Ended/Cancelled/Failed last update: start afresh
};

// Registry of live recognisers, fed once per frame by the gesture system.
class GestureSystem {
 public:
  static void Add(Gesture* g);
  static void Remove(Gesture* g);
  static const std::vector<Gesture*>& All();
  // Feeds every enabled recogniser, in registration order.
  static void Update(const std::vector<PointerEvent>& events);
  // May `g` begin now, given the gestures already active?
  static bool MayBegin(const Gesture& g);
};

}  // namespace sc
