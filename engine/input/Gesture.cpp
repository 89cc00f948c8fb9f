/*
 * Recognises drags from each frame's pointer events and decides which gestures may run together.
 * GestureInputSystem calls GestureSystem::Update once per poll, which hands the events to each
 * enabled recogniser in registration order. PanGesture::Process first folds all events into its
 * touches and pending movement, and only then changes state. Every state change goes through
 * SetState, which asks the shared registry for permission to begin and then notifies the handlers.
 */
#include "engine/input/Gesture.h"

#include <algorithm>

#include "engine/core/EngineSystem.h"

namespace sc {

namespace {
// Never destroyed, so recognisers freed during static destruction still find it.
std::vector<Gesture*>& Registry() {
  static auto* v = new std::vector<Gesture*>();
  return *v;
}
}  // namespace

const char* ToString(GestureState s) {
  switch (s) {
    case GestureState::Possible: return "Possible";
    case GestureState::Began: return "Began";
    case GestureState::Executing: return "Executing";
    case GestureState::Ended: return "Ended";
    case GestureState::Cancelled: return "Cancelled";
    case GestureState::Failed: return "Failed";
  }
  return "?";
}

// ---- Gesture ---------------------------------------------------------------------------------

Gesture::~Gesture() {
  GestureSystem::Remove(this);
  for (Gesture* g : Registry()) std::erase(g->friends_, this);
}

// Recorded on both sides, so CanRunWith gives the same answer whichever gesture asks. Repeated
// calls add nothing.
void Gesture::AllowSimultaneousWith(Gesture* other) {
  if (!other || other == this) return;
  if (std::find(friends_.begin(), friends_.end(), other) == friends_.end()) friends_.push_back(other);
  if (std::find(other->friends_.begin(), other->friends_.end(), this) == other->friends_.end())
    other->friends_.push_back(this);
}

bool Gesture::CanRunWith(const Gesture& other) const {
  return recognizeSimultaneously || other.recognizeSimultaneously ||
         std::find(friends_.begin(), friends_.end(), &other) != friends_.end();
}

void Gesture::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!e) {
    // Handlers see Cancelled while the gesture still holds its data; Reset then wipes it silently.
    if (active()) SetState(GestureState::Cancelled);
    Reset();
  }
}

void Gesture::Reset() { state_ = GestureState::Possible; }

bool Gesture::SetState(GestureState s) {
  // A refused Began is turned into Failed before handlers run, so they never see a Began that did
  // not take effect.
  if (s == GestureState::Began && !GestureSystem::MayBegin(*this)) s = GestureState::Failed;
  state_ = s;
  onStateChange.Raise(*this);
  return s != GestureState::Failed;
}

// ---- PanGesture ------------------------------------------------------------------------------

PanGesture::Touch* PanGesture::Find(int id) {
  for (auto& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

Vec2 PanGesture::Centre() const {
  Vec2 c{0, 0};
  for (auto& t : touches_) c += t.pos;
  return touches_.empty() ? c : c / float(touches_.size());
}

void PanGesture::Reset() {
  Gesture::Reset();
  touches_.clear();
  pending_ = {0, 0};
  deltaTranslation = {0, 0};
  finished_ = false;
}

// Updates touches_ and pending_ from the whole frame first, then raises the states that follow
// from the result. A quick drag can therefore go through Began, Executing and Ended in one call.
void PanGesture::Process(const std::vector<PointerEvent>& events) {
  // The reset waits for the next update so that the final state can still be read after the one
  // that set it.
  if (finished_) {
    // A new pan starts from the fingers still down (none, after a release).
    Gesture::Reset();
    finished_ = false;
    pending_ = {0, 0};
    if (!touches_.empty()) startPosition = Centre();
  }
  bool cancelled = false;
  // The highest number of touches held at once in this update. A finger that goes down and up
  // within one frame leaves touches_ empty, yet peak is 1, so its movement can still count.
  int peak = int(touches_.size());
  for (const PointerEvent& e : events) {
    Touch* t = Find(e.id);
    switch (e.phase) {
      case PointerPhase::Down:
        // Skips a repeated Down for a finger already followed, and fingers beyond maxTouches.
        if (t || int(touches_.size()) >= maxTouches) break;
        if (touches_.empty()) {
          startPosition = e.position;
          pending_ = {0, 0};
        }
        touches_.push_back({e.id, e.position});
        peak = std::max(peak, int(touches_.size()));
        position = Centre();
        break;
      case PointerPhase::Move:
      case PointerPhase::Up:
      case PointerPhase::Cancel:
        if (!t) break;  // hovering mouse, or a finger this pan does not follow
        // The centre moves by this finger's share of the movement.
        pending_ += (e.position - t->pos) / float(touches_.size());
        // With two touches, one finger moving 10 pixels adds 5 to pending_. Storing the new
        // position makes the next event count only what comes after it.
        t->pos = e.position;
        if (e.phase != PointerPhase::Move) {
          if (e.phase == PointerPhase::Cancel) cancelled = true;
          // Removed only after its last movement was added, so the distance covered up to the
          // release is kept. The pointer t is invalid from here on.
          touches_.erase(touches_.begin() + (t - touches_.data()));
        }
        position = touches_.empty() ? e.position : Centre();
        break;
    }
  }
  deltaTranslation = {0, 0};

  if (state() == GestureState::Failed) {
    // A failed pan stays failed until all its fingers are up; the following update then starts
    // afresh.
    finished_ = touches_.empty();
    return;
  }
  const bool enough = int(touches_.size()) >= minTouches;
  if (!active()) {
    // Movement with too few fingers does not count towards the threshold.
    if (cancelled || peak < minTouches) pending_ = {0, 0};
    // A pan may begin on the update its finger lifts, if it moved far enough first.
    if (glm::length(pending_) > movementThreshold) {
      if (!SetState(GestureState::Began)) {
        finished_ = touches_.empty();
        return;
      }
      // Executing carries everything gathered since the press, not just the part beyond the
      // threshold. With a threshold of 10, two moves of 6 in the same direction begin the pan and
      // report 12.
      deltaTranslation = pending_;
      pending_ = {0, 0};
      SetState(GestureState::Executing);
      deltaTranslation = {0, 0};
      // The fingers lifted in the same update, so the pan must end now, after its movement has
      // been reported.
      if (!enough) {
        SetState(GestureState::Ended);
        finished_ = true;
      }
    } else if (touches_.empty()) {
      pending_ = {0, 0};
    }
    return;
  }
  if (cancelled) {
    SetState(GestureState::Cancelled);
    // Fingers still down are forgotten and need a new Down to take part again. Movement from the
    // cancelled update is not reported.
    touches_.clear();
    finished_ = true;
    return;
  }
  // Reported before the Ended below, so the deltas include the movement of the release itself.
  if (pending_ != Vec2(0, 0)) {
    deltaTranslation = pending_;
    pending_ = {0, 0};
    SetState(GestureState::Executing);
    deltaTranslation = {0, 0};
  }
  if (!enough) {
    SetState(GestureState::Ended);
    finished_ = true;
  }
}

// ---- GestureSystem ---------------------------------------------------------------------------

void GestureSystem::Add(Gesture* g) {
  if (g && std::find(Registry().begin(), Registry().end(), g) == Registry().end()) Registry().push_back(g);
}
void GestureSystem::Remove(Gesture* g) { std::erase(Registry(), g); }
const std::vector<Gesture*>& GestureSystem::All() { return Registry(); }

// Only active gestures block. SetState takes effect at once, so of two exclusive gestures that
// could begin in the same frame, the one registered first wins.
bool GestureSystem::MayBegin(const Gesture& g) {
  for (const Gesture* o : Registry())
    if (o != &g && o->active() && !g.CanRunWith(*o)) return false;
  return true;
}

void GestureSystem::Update(const std::vector<PointerEvent>& events) {
  // A copy: handlers may register or remove other recognisers.
  std::vector<Gesture*> list = Registry();
  for (Gesture* g : list) {
    // An earlier handler may have removed or destroyed g, so it is looked up by address before it
    // is used. Recognisers added during the loop wait for the next update.
    if (std::find(Registry().begin(), Registry().end(), g) == Registry().end()) continue;
    if (g->enabled()) g->Process(events);
  }
}

namespace {
class GestureInputSystem : public EngineSystem {
 public:
  const char* name() const override { return "Gestures"; }
  int order() const override { return SystemOrder::Gestures; }
  void Init(const EngineConfig&) override {
    for (Gesture* g : GestureSystem::All()) g->Reset();
  }
  bool PollEvents() override {
    static const std::vector<PointerEvent> none;
    // While input is captured, recognisers still run with an empty list, so a finished pan can
    // return to Possible.
    GestureSystem::Update(Input::captured() ? none : Input::FrameEvents());
    return true;
  }
};
}  // namespace
SC_REGISTER_SYSTEM(GestureInputSystem);

}  // namespace sc
