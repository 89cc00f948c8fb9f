#pragma once
// Tweens: values driven over time toward an end value, with an ease, loops, a delay and
// callbacks; sequences arrange tweens and callbacks on one timeline.
//
//   Tweens::Scale(t, 0.5f, 0.25f).SetEase(Ease::InBack);
//   Tweens::Move(t, target, 1.0f).SetEase(Ease::InQuad).OnComplete([this] { Land(); });
//   auto s = Tweens::NewSequence();
//   s.Append(Tweens::Scale(icon, 0.85f, t)).Join(Tweens::To(getColor, setColor, red, t))
//    .AppendInterval(0.1f).AppendCallback([] { ... });
//
// Tweens are owned by the tween system and stepped once per frame, in the frame's Update phase
// after the behaviours, their waits and the animators (SystemOrder::Tween). A handle (Tween,
// Sequence) is a cheap shared reference: copying it does not copy the tween, and once the tween
// is killed every call on the handle does nothing.
//
// Life: a tween starts stepping in the frame it is made (made during the tween pass itself: in
// the next frame). Its start value is read when its delay has elapsed, so a tween made now but
// delayed starts from wherever the value is then. A finished tween is killed unless
// SetAutoKill(false). New tweens use Tweens::defaultEase (OutQuad); sequences play linearly.
// A started tween whose clock does not move in a frame (a scaled tween while the time scale is
// 0) is not stepped: it applies nothing and calls no OnUpdate until its clock moves again.
//
// Targets: a tween on a transform targets it; value tweens may name a target (SetTarget) and
// a link (SetLink, usually the owning component). When the target or the link is destroyed the
// tween is killed silently: no OnUpdate, OnComplete or OnKill runs, so no callback ever touches
// a destroyed object. A tween inside a sequence whose target dies just stops playing its part.
//
// Callbacks run on the main thread during the tween pass:
//   OnStart        once, when the delay has elapsed, before the first value is applied;
//   OnUpdate       after every step that applied a value;
//   OnStepComplete each time a loop ends (also the last one);
//   OnComplete     once, when the last loop ends (also through Complete());
//   OnKill         when the tween is killed by Kill, by finishing (auto-kill) or by KillAll.
// A callback may kill or make tweens, destroy objects or load scenes.
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace sc {

class Transform;

enum class LoopType {
  Restart,      // each loop plays from the start value again
  Yoyo,         // odd loops play backwards (ease mirrored in time)
  Incremental,  // each loop continues from where the last ended (sequences restart instead)
};

namespace tween_detail {

class TweenCore {
 public:
  virtual ~TweenCore() = default;

  // Settings.
  float duration = 0;
  float delay = 0;
  int loops = 1;  // -1: forever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = 1.70158f;
  EaseFunction customEase;
  bool relative = false;
  bool unscaled = false;
  bool autoKill = true;
  std::shared_ptr<ObjectHandle> target;  // null handle: no target
  std::shared_ptr<ObjectHandle> link;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // State.
  float position = 0;  // seconds since the start, delay included, loops included
  int loop = 0;        // loop being played
  bool started = false;
  bool completed = false;
  bool killed = false;
  bool paused = false;
  bool nested = false;  // owned by a sequence
  float linear = 0;     // un-eased progress of the current loop (after the yoyo mirror)

  bool TargetsAlive() const { return (!target || target->ptr) && (!link || link->ptr); }
  Object* targetObject() const { return target ? target->ptr : nullptr; }
  float FullDuration() const {
    return loops < 0 ? std::numeric_limits<float>::infinity() : delay + duration * float(loops);
  }
  float Eased(float t) const { return customEase ? customEase(t) : EvaluateEase(ease, t, overshoot); }

  // Moves the playhead to `pos` (clamped to the tween's span) and applies the value there.
  void Goto(float pos);
  // Back to the start without callbacks (a restarting sequence rewinds its children).
  virtual void Rewind();
  // Kills, running OnKill unless `silent`.
  void Kill(bool silent);
  // Drops callbacks and accessors once no callback can be running (breaks capture cycles).
  virtual void Release();

 protected:
  // Reads start values; called once, when the delay has elapsed.
  virtual void Startup() {}
  // Applies the value at eased progress `e` of loop `loopIndex`.
  virtual void Apply(float e, int loopIndex) = 0;
};

// Any value as a vector of up to four floats, through a getter and a setter.
class VectorTweener : public TweenCore {
 public:
  std::function<Vec4()> get;
  std::function<void(const Vec4&)> set;
  Vec4 endValue{0}, from{0}, change{0};
  bool eulerShortest = false;  // angles in degrees, each component turns the shortest way
  bool hasFrom = false;        // start value given instead of read
  Vec4 mask{1};                // components that move (others keep their current value)
  bool masked = false;
  bool snapping = false;
  void Release() override;

 protected:
  void Startup() override;
  void Apply(float e, int loopIndex) override;
};

class SequenceCore : public TweenCore {
 public:
  struct Item {
    float start = 0;
    std::shared_ptr<TweenCore> tween;
    std::function<void()> callback;
    bool fired = false;
  };
  std::vector<Item> items;  // sorted by start
  float lastStart = 0;      // start of the last appended item, for Join
  float local = 0;          // playhead inside one pass
  int lastLoop = 0;
  size_t done = 0;          // items before this one are finished for this pass (forward play)

  void Add(float start, std::shared_ptr<TweenCore> t);
  void AddCallback(float start, std::function<void()> fn);
  void Rewind() override;
  void Release() override;

 protected:
  void Apply(float e, int loopIndex) override;

 private:
  void Render(float to);
};

}  // namespace tween_detail

// Queries and control shared by tweens and sequences.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<tween_detail::TweenCore> c) : core_(std::move(c)) {}

  // Stops the tween; with `complete` it first jumps to the end (OnComplete runs).
  void Kill(bool complete = false);
  // Jumps to the end of the last loop (not for endless loops), then auto-kills.
  void Complete();
  void Pause();
  void Play();
  // Moves the playhead (seconds from the start, delay included) and applies the value.
  void Goto(float seconds);

  bool valid() const { return core_ != nullptr; }
  bool IsActive() const { return core_ && !core_->killed; }
  bool IsPlaying() const { return IsActive() && !core_->paused && !core_->completed; }
  bool IsComplete() const { return core_ && core_->completed; }
  // Duration of one loop, or of the whole span with delay and loops (infinite for endless).
  float Duration(bool includeLoops = false) const;
  float Elapsed() const { return core_ ? core_->position : 0; }
  int CompletedLoops() const;
  Object* target() const { return core_ ? core_->targetObject() : nullptr; }
  const std::shared_ptr<tween_detail::TweenCore>& core() const { return core_; }

 protected:
  std::shared_ptr<tween_detail::TweenCore> core_;
};

// Chainable settings; Self is the handle type returned.
template <class Self>
class TweenSettings : public TweenHandle {
 public:
  using TweenHandle::TweenHandle;

  Self& SetEase(Ease e, float overshoot = 1.70158f) {
    if (core_) {
      core_->ease = e;
      core_->overshoot = overshoot;
      core_->customEase = nullptr;
    }
    return self();
  }
  Self& SetEase(EaseFunction f) {
    if (core_) core_->customEase = std::move(f);
    return self();
  }
  // loops: number of plays (1 = once), -1 forever.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    if (core_) {
      core_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
      core_->loopType = type;
    }
    return self();
  }
  Self& SetDelay(float seconds) {
    if (core_ && !core_->started) core_->delay = seconds > 0 ? seconds : 0;
    return self();
  }
  // The end value is an offset from the start value.
  Self& SetRelative(bool r = true) {
    if (core_ && !core_->started) core_->relative = r;
    return self();
  }
  // True: steps with the unscaled frame time (keeps moving at time scale 0).
  Self& SetUpdate(bool unscaledTime) {
    if (core_) core_->unscaled = unscaledTime;
    return self();
  }
  Self& SetTarget(Object* o) {
    if (core_) core_->target = o ? o->handle() : nullptr;
    return self();
  }
  Self& SetLink(Object* o) {
    if (core_) core_->link = o ? o->handle() : nullptr;
    return self();
  }
  Self& SetAutoKill(bool k) {
    if (core_) core_->autoKill = k;
    return self();
  }
  Self& OnStart(std::function<void()> f) { return setCb(&tween_detail::TweenCore::onStart, std::move(f)); }
  Self& OnUpdate(std::function<void()> f) { return setCb(&tween_detail::TweenCore::onUpdate, std::move(f)); }
  Self& OnStepComplete(std::function<void()> f) { return setCb(&tween_detail::TweenCore::onStepComplete, std::move(f)); }
  Self& OnComplete(std::function<void()> f) { return setCb(&tween_detail::TweenCore::onComplete, std::move(f)); }
  Self& OnKill(std::function<void()> f) { return setCb(&tween_detail::TweenCore::onKill, std::move(f)); }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  Self& setCb(std::function<void()> tween_detail::TweenCore::*m, std::function<void()> f) {
    if (core_) (*core_).*m = std::move(f);
    return self();
  }
};

class Tween : public TweenSettings<Tween> {
 public:
  using TweenSettings::TweenSettings;
  // Start value used instead of the current one (value tweens; set before the tween starts).
  Tween& From(const Vec4& v);
  Tween& From(float v) { return From(Vec4(v, 0, 0, 0)); }
  Tween& From(const Vec3& v) { return From(Vec4(v, 0)); }
};

class Sequence : public TweenSettings<Sequence> {
 public:
  using TweenSettings::TweenSettings;
  // Adds at the end of the timeline. A tween already playing on its own, already in a sequence,
  // or killed is refused with a warning; one looping forever plays once. Items can only be
  // added before the sequence starts.
  Sequence& Append(const TweenHandle& t);
  // Starts together with the last appended item.
  Sequence& Join(const TweenHandle& t);
  Sequence& Insert(float atSeconds, const TweenHandle& t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  // Callbacks run once per forward pass when the playhead reaches them (not while a yoyo
  // plays backwards).
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

 private:
  tween_detail::SequenceCore* seq() const;
  bool Accept(const TweenHandle& t) const;
};

// Factory functions and kill-by-target. Durations are in seconds.
class Tweens {
 public:
  // Ease given to new tweens (shakes and sequences always start linear).
  static Ease defaultEase;

  // Transforms (world or local position).
  static Tween Move(Transform* t, const Vec3& to, float duration, bool snapping = false);
  static Tween LocalMove(Transform* t, const Vec3& to, float duration, bool snapping = false);
  // One axis (0 = x, 1 = y, 2 = z); the other axes stay free for other tweens or code.
  static Tween MoveAxis(Transform* t, int axis, float to, float duration);
  static Tween LocalMoveAxis(Transform* t, int axis, float to, float duration);
  static Tween MoveX(Transform* t, float to, float d) { return MoveAxis(t, 0, to, d); }
  static Tween MoveY(Transform* t, float to, float d) { return MoveAxis(t, 1, to, d); }
  static Tween MoveZ(Transform* t, float to, float d) { return MoveAxis(t, 2, to, d); }
  static Tween LocalMoveX(Transform* t, float to, float d) { return LocalMoveAxis(t, 0, to, d); }
  static Tween LocalMoveY(Transform* t, float to, float d) { return LocalMoveAxis(t, 1, to, d); }
  static Tween LocalMoveZ(Transform* t, float to, float d) { return LocalMoveAxis(t, 2, to, d); }
  // Arcs to `to`: `jumps` hops of `height` above the straight line, landing exactly on `to`.
  // The ease shapes the travel along the line; the hops follow time.
  static Tween Jump(Transform* t, const Vec3& to, float height, int jumps, float duration);
  static Tween LocalJump(Transform* t, const Vec3& to, float height, int jumps, float duration);
  // Euler degrees; each axis turns the shortest way (relative: by exactly the given angles).
  static Tween Rotate(Transform* t, const Vec3& euler, float duration);
  static Tween LocalRotate(Transform* t, const Vec3& euler, float duration);
  // Turns the forward axis toward a world point (direction read when the tween starts).
  static Tween LookAt(Transform* t, const Vec3& worldPoint, float duration, const Vec3& up = Vec3(0, 1, 0));
  // Local scale.
  static Tween Scale(Transform* t, float to, float duration);
  static Tween Scale(Transform* t, const Vec3& to, float duration);
  static Tween ScaleAxis(Transform* t, int axis, float to, float duration);
  // Shakes the local position around where it is when the shake starts: `vibrato` offsets per
  // second in random directions at most `strength` (per axis) away, each turned at most
  // `randomness` degrees from the opposite of the last; amplitude falls to zero with fadeOut.
  // It ends back on its own start position; a killed shake leaves the object where it is.
  static Tween ShakePosition(Transform* t, float duration, const Vec3& strength, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true);
  static Tween ShakePosition(Transform* t, float duration, float strength = 1, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true) {
    return ShakePosition(t, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut);
  }

  // Any value through a getter and a setter. `target` (optional) is what Kill(target) finds and
  // whose destruction kills the tween; UI widgets and materials pass themselves.
  static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration, Object* target = nullptr);
  static Tween To(std::function<Vec2()> get, std::function<void(const Vec2&)> set, const Vec2& to, float duration, Object* target = nullptr);
  static Tween To(std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& to, float duration, Object* target = nullptr);
  static Tween To(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& to, float duration, Object* target = nullptr);
  static Tween To(std::function<Color()> get, std::function<void(const Color&)> set, const Color& to, float duration, Object* target = nullptr);
  // Only the alpha of a colour (fades); the other channels stay free.
  static Tween ToAlpha(std::function<Color()> get, std::function<void(const Color&)> set, float alpha, float duration, Object* target = nullptr);
  // Does nothing for `duration`; a timer with callbacks.
  static Tween Delay(float duration, Object* target = nullptr);

  static Sequence NewSequence(Object* target = nullptr);

  // Kills every tween (not nested in a sequence) whose target is `target`. With `complete`
  // each jumps to its end first, running OnComplete. Returns how many were killed.
  static int Kill(Object* target, bool complete = false);
  static int Complete(Object* target) { return Kill(target, true); }
  static int KillAll(bool complete = false);
  static bool IsTweening(Object* target);
  // Tweens playing on their own (a sequence counts once).
  static int ActiveCount();

  // Steps every tween: `dt` scaled, `unscaledDt` for SetUpdate(true). The tween system calls it.
  static void Update(float dt, float unscaledDt);
  // Forgets every tween without callbacks (engine start and shutdown).
  static void Clear();

  static Tween Register(std::shared_ptr<tween_detail::TweenCore> core);
};

}  // namespace sc
