/*
 * Plays the states of a controller on a hierarchy of transforms. Bind resolves the clips' paths to
 * transforms and groups transitions by the state they leave; Enter starts a state and records the
 * pose to blend from. Each frame AnimationSystem calls Step on the enabled animators; Step spends
 * the frame's time on transitions, playback and events, then Pose writes the transforms. Parameter
 * setters bump a version that tells Step when to test transitions again. Event handlers run inside
 * Step and may switch, disable or destroy the animator, so the code after them checks before going
 * on.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace sc {

SC_REGISTER(Animator, Behaviour) {
  t.Field("controller", &Animator::controller);
  t.Field("speed", &Animator::speed);
  t.Field("unscaledTime", &Animator::unscaledTime);
}

namespace {
// Enabled animators, stepped by the animation system; slots of disabled ones are nulled and
// compacted after the pass.
struct LiveList {
  // Not owning. An animator in the list sits at the slot given by its liveIndex_, and the two must
  // change together.
  std::vector<Animator*> list;
  // Number of nulled slots; at zero the pass skips compaction.
  size_t holes = 0;
};
LiveList& Live() {
  static LiveList l;
  return l;
}
// Bounds the state changes in one Step, so a ring of transitions whose conditions all stay true
// can't loop forever.
constexpr int kMaxSwitchesPerStep = 8;
// With more animators than this their bones are unlikely to be in the cache from the last frame:
// the pass asks for what the next animators read ahead of time (below it costs instructions for
// nothing).
constexpr size_t kPrefetchFrom = 64;
bool g_prefetch = false;
constexpr float kMaxPassesPerStep = 1000;
}  // namespace

// Covers an animator destroyed while still in the list; otherwise the pass would step a dangling
// pointer.
Animator::~Animator() {
  if (liveIndex_ >= 0) {
    Live().list[size_t(liveIndex_)] = nullptr;
    Live().holes++;
    liveIndex_ = -1;
  }
}

void Animator::Awake() { EnsureBound(); }

// Appends at the end, beyond the count a running pass took at its start. The check keeps an
// animator from being listed twice.
void Animator::OnEnable() {
  if (liveIndex_ >= 0) return;
  liveIndex_ = int(Live().list.size());
  Live().list.push_back(this);
}

// The slot is nulled, not erased: a handler may get here in the middle of the pass, and erasing
// would shift the slots that other animators' indices refer to.
void Animator::OnDisable() {
  if (liveIndex_ < 0) return;
  Live().list[size_t(liveIndex_)] = nullptr;
  Live().holes++;
  liveIndex_ = -1;
}

// Binds even when the controller is the same, which restarts the default state and resets the
// parameters.
void Animator::SetController(AnimatorController* c) {
  controller = c;
  Bind();
}

// The controller field can be assigned directly, without SetController, so the change is noticed
// here on next use. The cast lets const getters bind too.
void Animator::EnsureBound() const {
  if (controller.get() != bound_) const_cast<Animator*>(this)->Bind();
}

// The insert succeeds only the first time for a key, so a problem met every frame is logged once
// until Rebind clears the set.
void Animator::WarnOnce(const std::string& key, const std::string& msg) const {
  if (warned_.insert(key).second) Log::Warning(msg);
}

const AnimatorState* Animator::state() const {
  if (!bound_ || state_ < 0 || state_ >= int(bound_->states.size())) return nullptr;
  return &bound_->states[size_t(state_)];
}

// Builds one flat binding list with the states' curves back to back, and stateFirst_ holding each
// state's offset. States with 2, 0 and 3 curves give offsets 0, 2, 2 and a closing 5. The playback
// position and parameters start over.
void Animator::Bind() {
  bound_ = controller.get();
  bindings_.clear();
  bindingRefs_.clear();
  stateFirst_.clear();
  leaving_.clear();
  // These point into the vectors just cleared, and the early return below would leave them
  // dangling.
  curBindings_ = nullptr;
  curLeaving_ = nullptr;
  curLeavingCount_ = 0;
  state_ = -1;
  ResetParameters();
  if (!bound_ || bound_->states.empty()) return;
  Transform* root = transform();
  for (auto& st : bound_->states) {
    stateFirst_.push_back(uint32_t(bindings_.size()));
    if (AnimationClip* clip = st.clip.get()) {
      for (size_t i = 0; i < clip->curves.size(); ++i) {
        const std::string& path = clip->curves[i].path;
        Transform* t = path.empty() ? root : (root ? root->Find(path) : nullptr);
        if (!t) {
          WarnOnce("bind:" + path, Str("Animator '", gameObject() ? gameObject()->name() : std::string("?"),
                                       "': clip '", clip->name(), "' animates '", path, "', which is not there; skipped"));
        }
        // Watching the target makes its destruction change the count that RefreshBindings is
        // triggered by.
        if (t) t->Watch();
        // A missing target still gets an entry, because binding i of a state must match curve i of
        // its clip.
        bindings_.emplace_back().transform = t;
        bindingRefs_.emplace_back(t);
      }
    }
  }
  stateFirst_.push_back(uint32_t(bindings_.size()));
  bindingsChecked_ = Object::watchedDestroyed();
  leaving_.resize(bound_->states.size());
  // A negative `from` means any state, so such a transition joins every state's list. Controller
  // order is kept within each list, and it decides which transition wins. The lists hold addresses
  // inside the controller's own vector.
  for (const AnimatorTransition& t : bound_->transitions) {
    if (t.from >= 0) {
      if (t.from < int(leaving_.size())) leaving_[size_t(t.from)].push_back(&t);
    } else {
      for (auto& l : leaving_) l.push_back(&t);
    }
  }
  // Must come last: Enter takes pointers into bindings_ and leaving_, which further growth could
  // move.
  Enter(bound_->defaultState, 0);
}

// Resolves the paths afresh, which picks up children added since the last bind, and lets earlier
// warnings appear again.
void Animator::Rebind() {
  warned_.clear();
  Bind();
}

// values_ runs parallel to the controller's parameters, so an index found by name there is valid
// here.
void Animator::ResetParameters() {
  values_.clear();
  ++valuesVersion_;
  if (!bound_) return;
  for (auto& p : bound_->parameters) values_.push_back(Value{p.defaultFloat, p.defaultInt, p.defaultBool});
}

// Makes a state current, caches its bindings and outgoing transitions, and restarts the blend.
// Entering the state already playing restarts it in the same way.
void Animator::Enter(int stateIndex, float blendSeconds, float startTime) {
  state_ = stateIndex;
  if (stateIndex >= 0 && size_t(stateIndex) < leaving_.size()) {
    curBindings_ = bindings_.data() + stateFirst_[size_t(stateIndex)];
    curLeaving_ = leaving_[size_t(stateIndex)].data();
    curLeavingCount_ = uint32_t(leaving_[size_t(stateIndex)].size());
  } else {
    curBindings_ = nullptr;
    curLeaving_ = nullptr;
    curLeavingCount_ = 0;
  }
  stateTime_ = startTime;
  // The first window includes its start; without this an event at time 0 would never fire.
  firstWindow_ = true;
  // Tells FireEvents that a handler switched state, even when the new state is the same one.
  ++switches_;
  blendDuration_ = blendSeconds;
  blendElapsed_ = 0;
  const AnimatorState* st = state();
  AnimationClip* clip = st ? st->clip.get() : nullptr;
  if (blendSeconds <= 0 || !clip) return;
  // Blends start from the pose the transforms hold now.
  Binding* b = StateBindings(stateIndex);
  // Indexed like the clip's curves. Entries without a transform keep these placeholders, and Pose
  // skips them.
  blendFromVec_.assign(clip->curves.size(), Vec3(0));
  blendFromRot_.assign(clip->curves.size(), Quat(1, 0, 0, 0));
  for (size_t i = 0; i < clip->curves.size(); ++i) {
    Transform* t = b[i].transform;
    if (!t) continue;
    switch (clip->curves[i].property) {
      case CurveProperty::Position: blendFromVec_[i] = t->localPosition(); break;
      case CurveProperty::Scale: blendFromVec_[i] = t->localScale(); break;
      case CurveProperty::Rotation: blendFromRot_[i] = t->localRotation(); break;
    }
  }
}

// Jumps without a blend: 0.5 of a 1.2 s clip starts at 0.6 s, and negative values start at 0.
// Parameters, including triggers, are left as they are.
void Animator::Play(const std::string& name, float normalized) {
  EnsureBound();
  if (!bound_) return;
  int s = bound_->FindState(name);
  if (s < 0) {
    WarnOnce("state:" + name, Str("Animator '", gameObject()->name(), "': no state '", name, "'"));
    return;
  }
  const AnimationClip* clip = bound_->states[size_t(s)].clip.get();
  float len = clip ? clip->length : 0;
  Enter(s, 0, std::max(0.0f, normalized) * len);
}

std::string Animator::currentStateName() const {
  EnsureBound();
  const AnimatorState* st = state();
  return st ? st->name : std::string();
}

// Not wrapped for looping states: 2.5 is halfway through the third pass. Without a clip, or with
// one of zero length, the state counts as complete.
float Animator::normalizedTime() const {
  const AnimatorState* st = state();
  const AnimationClip* clip = st ? st->clip.get() : nullptr;
  if (!clip || clip->length <= 0) return 1;
  return stateTime_ / clip->length;
}

// ---- parameters --------------------------------------------------------------------------------

int Animator::Param(const std::string& name, AnimatorParameterType type, const char* op) const {
  // Binding first makes the index match the current controller. A result of -1 covers both an
  // unknown name and a wrong type, each warned about once.
  EnsureBound();
  const std::string who = gameObject() ? gameObject()->name() : std::string("?");
  int i = bound_ ? bound_->FindParameter(name) : -1;
  if (i < 0) {
    WarnOnce("param:" + name, Str("Animator '", who, "': ", op, " of unknown parameter '", name, "' ignored"));
    return -1;
  }
  if (bound_->parameters[size_t(i)].type != type) {
    WarnOnce("type:" + name, Str("Animator '", who, "': ", op, " on parameter '", name, "' of another type ignored"));
    return -1;
  }
  return i;
}

// Stays set until a transition that tests it is taken, or until it is reset.
void Animator::SetTrigger(const std::string& name) {
  int i = Param(name, AnimatorParameterType::Trigger, "SetTrigger");
  if (i < 0) return;
  values_[size_t(i)].b = true;
  // Without the bump, TryImmediateTransition would trust its last negative answer and overlook the
  // trigger.
  ++valuesVersion_;
}
void Animator::ResetTrigger(const std::string& name) {
  int i = Param(name, AnimatorParameterType::Trigger, "ResetTrigger");
  if (i < 0) return;
  values_[size_t(i)].b = false;
  ++valuesVersion_;
}
void Animator::SetBool(const std::string& name, bool v) {
  int i = Param(name, AnimatorParameterType::Bool, "SetBool");
  if (i < 0) return;
  values_[size_t(i)].b = v;
  ++valuesVersion_;
}
void Animator::SetFloat(const std::string& name, float v) {
  int i = Param(name, AnimatorParameterType::Float, "SetFloat");
  if (i < 0) return;
  values_[size_t(i)].f = v;
  ++valuesVersion_;
}
void Animator::SetInteger(const std::string& name, int v) {
  int i = Param(name, AnimatorParameterType::Int, "SetInteger");
  if (i < 0) return;
  values_[size_t(i)].i = v;
  ++valuesVersion_;
}
// Triggers can be read too; they are looked up first because Param would reject them as another
// type.
bool Animator::GetBool(const std::string& name) const {
  EnsureBound();
  int i = bound_ ? bound_->FindParameter(name) : -1;
  if (i >= 0 && bound_->parameters[size_t(i)].type == AnimatorParameterType::Trigger) return values_[size_t(i)].b;
  i = Param(name, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && values_[size_t(i)].b;
}
float Animator::GetFloat(const std::string& name) const {
  int i = Param(name, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? values_[size_t(i)].f : 0.0f;
}
int Animator::GetInteger(const std::string& name) const {
  int i = Param(name, AnimatorParameterType::Int, "GetInteger");
  return i >= 0 ? values_[size_t(i)].i : 0;
}
// The static empty list gives the reference something to refer to when there is no controller.
const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
  static const std::vector<AnimatorControllerParameter> kNone;
  EnsureBound();
  return bound_ ? bound_->parameters : kNone;
}

// ---- transitions -------------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // Every condition must hold, so a transition with none holds at once.
  for (auto& c : t.conditions) {
    const Value& v = values_[size_t(c.parameter)];
    const bool isInt = bound_->parameters[size_t(c.parameter)].type == AnimatorParameterType::Int;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v.b; break;
      case ConditionMode::IfNot: ok = !v.b; break;
      case ConditionMode::Greater: ok = isInt ? float(v.i) > c.threshold : v.f > c.threshold; break;
      case ConditionMode::Less: ok = isInt ? float(v.i) < c.threshold : v.f < c.threshold; break;
      // The threshold is a float, so it is rounded to the nearest integer before comparing: 2.9999
      // counts as 3.
      case ConditionMode::Equals: ok = v.i == int(std::lround(c.threshold)); break;
      case ConditionMode::NotEqual: ok = v.i != int(std::lround(c.threshold)); break;
    }
    if (!ok) return false;
  }
  return true;
}

// Without the self check, an any-state transition would keep restarting its own target for as long
// as its conditions held.
bool Animator::Usable(const AnimatorTransition& t) const {
  if (t.from >= 0 && t.from != state_) return false;
  if (t.to == state_ && !t.canTransitionToSelf) return false;
  return true;
}

// Returns the clip time, at or after `from`, at which the exit time is next reached. For a looping
// clip of 2 s and exitTime 0.75, c is 1.5: from 1.5 gives k = 1 and 3.5, and from 4 gives k = 2
// and 5.5.
float Animator::ExitCrossing(const AnimatorTransition& t, float from) const {
  const AnimatorState* st = state();
  const AnimationClip* clip = st ? st->clip.get() : nullptr;
  const float len = clip ? clip->length : 0;
  if (len <= 0) return from;
  const float c = t.exitTime * len;
  if (!st->loop) return std::max(c, from);
  // Looping: reached once per pass, at exitTime + k lengths; the one at `from` was reached
  // by the step that ended there.
  if (c > from) return c;
  float k = std::floor((from - c) / len) + 1;
  return c + k * len;
}

// Clears only the triggers this transition tests, so one trigger causes one switch; other
// parameters keep their values.
void Animator::Consume(const AnimatorTransition& t) {
  ++valuesVersion_;
  for (auto& c : t.conditions)
    if (bound_->parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger) values_[size_t(c.parameter)].b = false;
}

// Takes the first listed transition that can go before any more time passes. Exit times still
// ahead are left to the search in Step.
bool Animator::TryImmediateTransition() {
  // Nothing that decides it (the state, the parameters) changed since the last look found none.
  if (quiet_ && quietSwitches_ == switches_ && quietValues_ == valuesVersion_) return false;
  bool waitsForTime = false;
  for (const AnimatorTransition* tp : Leaving()) {
    const AnimatorTransition& t = *tp;
    if (!Usable(t) || !ConditionsHold(t)) continue;
    if (t.hasExitTime) {
      const AnimatorState* st = state();
      const AnimationClip* clip = st ? st->clip.get() : nullptr;
      const float len = clip ? clip->length : 0;
      // Non-looping states stay past their exit time; looping ones wait for the next pass.
      bool reached = len <= 0 || (!st->loop && stateTime_ >= t.exitTime * len);
      if (!reached) {
        // Time alone will make this one ready, so the negative answer must not be remembered. In a
        // looping state the answer here stays no, and Step finds the crossing instead.
        waitsForTime = waitsForTime || !st->loop;
        continue;
      }
    }
    Consume(t);
    Enter(t.to, t.duration);
    return true;
  }
  quiet_ = !waitsForTime;
  quietSwitches_ = switches_;
  quietValues_ = valuesVersion_;
  return false;
}

// ---- stepping ----------------------------------------------------------------------------------

Animator::Fired Animator::FireEvents(float from, float to, bool inclusiveStart) {
  const AnimatorState* st = state();
  const AnimationClip* clip = st ? st->clip.get() : nullptr;
  if (!clip || clip->events.empty()) return Fired::Go;
  const float len = clip->length;
  struct Due {
    float at;
    const AnimationEvent* ev;
  };
  std::vector<Due> due;
  // The window is open at its start, so an event on the border of two steps fires once: one at 0.4
  // fires in the step from 0.3 to 0.4, not in the one from 0.4 to 0.5.
  auto window = [&](float at) { return (inclusiveStart ? at >= from : at > from) && at <= to; };
  if (st->loop && len > 0) {
    // stateTime_ keeps growing over the loops, so each pass k shifts the events by k lengths. With
    // length 1, from 0.9 to 2.1 covers passes 0 to 2, and an event at 0.2 falls due at 1.2.
    float first = std::floor(from / len);
    float last = std::floor(to / len);
    // Limits the work of one huge step by keeping only the latest passes.
    first = std::max(first, last - kMaxPassesPerStep);
    for (float k = first; k <= last; k += 1)
      for (auto& ev : clip->events)
        if (window(k * len + ev.time)) due.push_back({k * len + ev.time, &ev});
    // An event at the end of one pass and one at 0 of the next fall due together; the stable sort
    // keeps the end one first.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
  } else {
    for (auto& ev : clip->events)
      if (window(ev.time)) due.push_back({ev.time, &ev});
  }
  if (due.empty()) return Fired::Go;

  // Handlers may change anything; hold the clip's events and watch for a switch or death.
  Ref<Animator> self(this);
  Ref<AnimationClip> clipRef(const_cast<AnimationClip*>(clip));
  const uint64_t switches = switches_;
  GameObject* go = gameObject();
  for (auto& d : due) {
    if (!clipRef) return Fired::Stop;
    World* w = World::CurrentOrNull();
    int n = w ? w->SendMessage(go, d.ev->function, d.ev->arg) : 0;
    // Must come before any member is touched, since the handler may have destroyed this animator.
    if (!self) return Fired::Gone;
    if (n == 0)
      WarnOnce("event:" + d.ev->function, Str("Animator '", go->name(), "': event '", d.ev->function, "' of clip '",
                                              clip->name(), "' has no receiver; skipped"));
    // The remaining events belong to a state that has been left, so they are dropped.
    if (switches_ != switches || !go->alive()) return Fired::Stop;
    if (!isActiveAndEnabled()) {
      // Stopped by this event: the playhead waits here, so the events after it still come.
      stateTime_ = d.at;
      // The next window then opens just after this event, which keeps it from firing twice.
      firstWindow_ = false;
      return Fired::Stop;
    }
  }
  return Fired::Go;
}

// Spends the frame's time in pieces, so a switch in mid-frame loses none. At normal speed, with
// 0.3 s to spend, the playhead at 0.9 and an exit at 1.0, the old state uses 0.1 s and the next
// one gets 0.2 s.
void Animator::Step(float dt) {
  EnsureBound();
  if (!bound_ || !state()) return;
  float budget = dt * speed;  // seconds of this animator's clock
  // Written as a negation so that NaN is refused along with negative values.
  if (!(budget >= 0) || !std::isfinite(budget)) return;
  int switchesLeft = kMaxSwitchesPerStep;
  while (true) {
    if (switchesLeft > 0 && TryImmediateTransition()) {
      --switchesLeft;
      continue;
    }
    const AnimatorState* st = state();
    float rate = st->speed;
    if (st->speedParameter >= 0) rate *= values_[size_t(st->speedParameter)].f;
    // The budget is in the animator's seconds, adv in clip seconds: a state speed of 2 turns 0.1
    // into 0.2.
    const float adv = budget * rate;
    // The playhead stands still, but a blend under way still moves on. firstWindow_ is untouched,
    // so events at the start wait until the state moves.
    if (!(adv > 0)) {
      blendElapsed_ += budget;
      break;
    }
    // The earliest exit time ahead whose transition may go.
    const AnimatorTransition* exitT = nullptr;
    float at = std::numeric_limits<float>::infinity();
    if (switchesLeft > 0) {
      for (const AnimatorTransition* tp : Leaving()) {
        const AnimatorTransition& t = *tp;
        if (!t.hasExitTime || !Usable(t) || !ConditionsHold(t)) continue;
        float c = ExitCrossing(t, stateTime_);
        // Strictly less, so of two transitions due at the same time the one listed first goes.
        if (c < at) {
          at = c;
          exitT = &t;
        }
      }
    }
    const float from = stateTime_;
    const bool first = firstWindow_;
    firstWindow_ = false;
    if (exitT && at <= from + adv) {
      stateTime_ = at;
      // Back from clip time to the animator's clock: at rate 2, moving from 0.9 to 1.0 uses 0.05
      // s. The clamp below absorbs rounding.
      const float used = (at - from) / rate;
      budget = std::max(0.0f, budget - used);
      blendElapsed_ += used;
      if (const Fired f = FireEvents(from, at, first); f != Fired::Go) {
        // The animator no longer exists, so not even Pose may run. On a plain stop, the rest of
        // the budget is dropped for this frame.
        if (f == Fired::Gone) return;
        break;
      }
      // Triggers may have been reset by a handler; the transition goes only if it still may.
      if (Usable(*exitT) && ConditionsHold(*exitT)) {
        Consume(*exitT);
        Enter(exitT->to, exitT->duration);
      }
      // Counted even when a handler withdrew the transition, so this branch can't repeat without
      // end.
      --switchesLeft;
      continue;
    }
    stateTime_ = from + adv;
    blendElapsed_ += budget;
    budget = 0;
    if (FireEvents(from, stateTime_, first) == Fired::Gone) return;
    break;
  }
  // A handler may have disabled the animator or its object; the transforms are then left alone.
  if (!isActiveAndEnabled()) return;
  Pose();
}

// A watched object was destroyed since the pointers were taken: read them all from the Refs.
void Animator::RefreshBindings() {
  // Both lists are in the same order. Refreshing rewrites the entries in place, so curBindings_
  // stays valid.
  bindingsChecked_ = Object::watchedDestroyed();
  for (size_t i = 0; i < bindings_.size(); ++i) bindings_[i].transform = bindingRefs_[i].get();
}

// Needs a valid state index. The entries that follow are in the order of the state's curves.
Animator::Binding* Animator::StateBindings(int stateIndex) {
  if (bindingsChecked_ != Object::watchedDestroyed()) RefreshBindings();
  return bindings_.data() + stateFirst_[size_t(stateIndex)];
}

void Animator::Pose() {
  const AnimatorState* st = state();
  AnimationClip* clip = st ? st->clip.get() : nullptr;
  if (!clip) return;
  const float len = clip->length;
  // Clip time for sampling; stateTime_ itself is not wrapped. With a 1.2 s clip, 3.0 samples 0.6
  // when looping and 1.2 when not.
  float t = stateTime_;
  if (len <= 0) t = 0;
  else if (st->loop) t = std::fmod(t, len);
  else t = std::min(t, len);
  const bool blend = isBlending();
  // Weight of the new state: 0.2 s into a 0.5 s blend gives 0.4, against the pose Enter recorded.
  const float w = blend ? blendElapsed_ / blendDuration_ : 1.0f;
  if (bindingsChecked_ != Object::watchedDestroyed()) RefreshBindings();
  Binding* b = curBindings_;
  // The bones are scattered in memory: ask for all of them before the first is needed.
  if (g_prefetch)
    for (size_t i = 0; i < clip->curves.size(); ++i)
      if (const Transform* tr = b[i].transform) __builtin_prefetch(&tr->localPosition(), 1);
  for (size_t i = 0; i < clip->curves.size(); ++i) {
    Transform* tr = b[i].transform;
    if (!tr) continue;
    const AnimationCurve& c = clip->curves[i];
    Vec3 v = c.Evaluate(t, &b[i].hint);
    // A bone already in its pose is left alone, so its children keep their world matrices.
    switch (c.property) {
      case CurveProperty::Position: {
        const Vec3 p = blend ? glm::mix(blendFromVec_[i], v, w) : v;
        if (p != tr->localPosition()) tr->SetLocalPosition(p);
        break;
      }
      case CurveProperty::Scale: {
        const Vec3 s = blend ? glm::mix(blendFromVec_[i], v, w) : v;
        if (s != tr->localScale()) tr->SetLocalScale(s);
        break;
      }
      case CurveProperty::Rotation: {
        Binding& bi = b[i];
        // The quaternion is converted again only when the sampled angles change, which spares the
        // work for held keys.
        if (v != bi.lastEuler) {
          bi.lastEuler = v;
          bi.lastQuat = math::FromEuler(v);
        }
        const Quat q = blend ? glm::slerp(blendFromRot_[i], bi.lastQuat, w) : bi.lastQuat;
        if (glm::normalize(q) != tr->localRotation()) tr->SetLocalRotation(q);
        break;
      }
    }
  }
}

// ---- frame hook --------------------------------------------------------------------------------

class AnimationSystem : public EngineSystem {
 public:
  const char* name() const override { return "Animation"; }
  int order() const override { return SystemOrder::Animation; }
  void Update(float dt, float unscaledDt) override {
    LiveList& live = Live();
    // Animators enabled by an event wait for the next frame.
    const size_t n = live.list.size();
    g_prefetch = n >= kPrefetchFrom;
    // Walks by index because a handler may enable animators, and the growing vector would
    // invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
      // Two ahead, the animator's own lines; one ahead (its lines asked for a step ago), the
      // bindings of its state.
      if (g_prefetch && i + 2 < n)
        if (const Animator* ahead = live.list[i + 2]) {
          // Prefetching is only a hint to the processor, so it affects speed and not results.
          __builtin_prefetch(ahead);
          __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
          __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 128);
        }
      if (g_prefetch && i + 1 < n)
        if (const Animator* next = live.list[i + 1]; next && next->curBindings_) __builtin_prefetch(next->curBindings_);
      Animator* a = live.list[i];
      if (a) a->Step(a->unscaledTime ? unscaledDt : dt);
    }
    if (live.holes == 0) return;
    size_t out = 0;
    // Closes the gaps in order: A, null, C becomes A, C, and C's index goes from 2 to 1. It covers
    // the whole list, including animators added during the pass. The index must be updated with
    // the slot, or a later OnDisable would null another animator's entry.
    for (size_t i = 0; i < live.list.size(); ++i) {
      if (Animator* a = live.list[i]) {
        a->liveIndex_ = int(out);
        live.list[out++] = a;
      }
    }
    live.list.resize(out);
    live.holes = 0;
  }
};
SC_REGISTER_SYSTEM(AnimationSystem);

}  // namespace sc
