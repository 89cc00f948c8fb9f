// The running tweens, the per-frame step, kill by target, and the factory functions.
#include <algorithm>
#include <cmath>

#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace sc {

using tween_detail::SequenceCore;
using tween_detail::TweenCore;
using tween_detail::VectorTweener;

// Read once when a tween is made, so a change affects later tweens and not running ones. Delays,
// shakes and sequences use Ease::Linear instead.
Ease Tweens::defaultEase = Ease::OutQuad;

namespace {

// Killed tweens stay listed until the sweep at the end of Update, so code that walks the lists has
// to test `killed` and `nested` itself.
struct State {
  std::vector<std::shared_ptr<TweenCore>> active;
  std::vector<std::shared_ptr<TweenCore>> added;  // made during the tween pass
  bool updating = false;
};

State& S() {
  static State s;
  return s;
}

// Arcs over the straight line from start to end.
class JumpTweener : public TweenCore {
 public:
  Transform* tr = nullptr;
  bool local = false;
  Vec3 endValue{0}, start{0}, change{0};
  float height = 0;
  int jumps = 1;

 protected:
  void Startup() override {
    start = local ? tr->localPosition() : tr->position();
    // A relative endValue is an offset: from start 3 with endValue 2, change is 2 when relative
    // and -1 when not.
    change = (relative ? start + endValue : endValue) - start;
  }
  void Apply(float e, int loopIndex) override {
    // Incremental loops carry on from the last landing: at loopIndex 2 and e 0.5, k is 2.5 changes
    // from start.
    float k = loopType == LoopType::Incremental ? float(loopIndex) + e : e;
    Vec3 p = start + change * k;
    // Hops follow time, not the ease, so each apex is exactly `height` above the line.
    float h = linear * float(jumps);
    // u is the fraction of the current hop, and 4u(1-u) is a parabola, 0 at both ends and 1 in the
    // middle. With 2 jumps and linear 0.25, u is 0.5 and the full height is added.
    float u = h - std::floor(h);
    if (linear >= 1) u = 0;
    p.y += 4 * height * u * (1 - u);
    if (local) tr->SetLocalPosition(p);
    else tr->SetPosition(p);
  }
};

// Turns from the rotation found at Startup to one facing `point`. Both ends are fixed there, so
// moving the transform later does not re-aim the turn.
class LookAtTweener : public TweenCore {
 public:
  Transform* tr = nullptr;
  Vec3 point{0}, up{0, 1, 0};
  Quat start{1, 0, 0, 0}, end{1, 0, 0, 0};

 protected:
  void Startup() override {
    start = tr->rotation();
    Vec3 dir = point - tr->position();
    // Standing on the point gives no direction to look along, so the start rotation is also the
    // end and nothing turns.
    end = glm::length(dir) > 1e-6f ? math::LookRotation(dir, up) : start;
  }
  void Apply(float e, int) override { tr->SetRotation(glm::slerp(start, end, e)); }
};

// Moves the local position through random offsets built once in Startup, blending linearly between
// neighbours.
class ShakeTweener : public TweenCore {
 public:
  Transform* tr = nullptr;
  Vec3 strength{1};
  int vibrato = 10;
  float randomness = 90;
  bool snapping = false;
  bool fadeOut = true;
  Vec3 start{0};
  std::vector<Vec3> points;  // offsets from start; first and last are zero

 protected:
  void Startup() override {
    start = tr->localPosition();
    // vibrato counts points per unit of duration: 10 over 0.5 gives n = 5, so four random points
    // between the two zeros. The minimum of 2 keeps one random point in even the shortest shake.
    int n = std::max(2, int(std::round(float(vibrato) * duration)));
    points.assign(size_t(n) + 1, Vec3(0));
    Vec3 dir = Random::onUnitSphere();
    for (int i = 1; i < n; ++i) {
      if (i > 1) {
        // Roughly back the other way, turned by up to `randomness` degrees.
        Vec3 axis = glm::cross(-dir, Random::onUnitSphere());
        // The random vector can be nearly parallel to dir, leaving an axis too short to normalize,
        // so a fixed vector is used instead.
        if (glm::length(axis) < 1e-4f) axis = glm::cross(-dir, Vec3(0.3f, 1, 0.2f));
        float angle = Random::Range(-randomness, randomness);
        dir = math::AngleAxis(angle, glm::normalize(axis)) * -dir;
      }
      // With fadeOut and n = 5 the factors fall 0.8, 0.6, 0.4, 0.2, running into the zero at the
      // end.
      float amp = fadeOut ? float(n - i) / float(n) : 1.0f;
      points[size_t(i)] = dir * strength * amp;
    }
  }
  void Apply(float e, int) override {
    int n = int(points.size()) - 1;
    // An e outside 0 to 1 would index outside `points`, hence the clamp. With n = 5, e = 0.5 gives
    // f = 2.5, halfway between points 2 and 3; at e = 1 the index is held at 4 and the blend
    // weight is 1, landing on point 5.
    float f = std::clamp(e, 0.0f, 1.0f) * float(n);
    int i = std::min(int(f), n - 1);
    Vec3 p = start + glm::mix(points[size_t(i)], points[size_t(i) + 1], f - float(i));
    if (snapping) p = glm::round(p);
    tr->SetLocalPosition(p);
  }
};

class IntervalTweener : public TweenCore {
 protected:
  void Apply(float, int) override {}
};

bool CheckTransform(Transform* t, const char* what) {
  if (t) return true;
  Log::Warning(Str("Tween: ", what, " on no transform; nothing to tween"));
  return false;
}

// Fills a tweener without registering it, so TransformVector and ToAlpha can still set masks and
// flags first. The optional target is what Kill and IsTweening match against.
std::shared_ptr<VectorTweener> MakeVector(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& to,
                                          float duration, Object* target) {
  auto c = std::make_shared<VectorTweener>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->endValue = to;
  c->duration = std::max(0.0f, duration);
  c->ease = Tweens::defaultEase;
  if (target) c->target = target->handle();
  return c;
}

enum class TransformValue { Position, Euler, Scale };

// Picks a getter and setter for the kind and widens the Vec3 to a Vec4 with w 0. The lambdas hold
// the bare pointer t, so t is also the target, which Update checks through TargetsAlive before
// stepping.
Tween TransformVector(Transform* t, bool local, TransformValue kind, const Vec3& to, float duration, const Vec4& mask,
                      bool snapping) {
  std::function<Vec4()> get;
  std::function<void(const Vec4&)> set;
  switch (kind) {
    case TransformValue::Position:
      if (local) {
        get = [t] { return Vec4(t->localPosition(), 0); };
        set = [t](const Vec4& v) { t->SetLocalPosition(Vec3(v)); };
      } else {
        get = [t] { return Vec4(t->position(), 0); };
        set = [t](const Vec4& v) { t->SetPosition(Vec3(v)); };
      }
      break;
    case TransformValue::Euler:
      if (local) {
        get = [t] { return Vec4(t->localEulerAngles(), 0); };
        set = [t](const Vec4& v) { t->SetLocalEulerAngles(Vec3(v)); };
      } else {
        get = [t] { return Vec4(t->eulerAngles(), 0); };
        set = [t](const Vec4& v) { t->SetEulerAngles(Vec3(v)); };
      }
      break;
    case TransformValue::Scale:
      // Scale has only a local form here, so `local` makes no difference.
      get = [t] { return Vec4(t->localScale(), 0); };
      set = [t](const Vec4& v) { t->SetLocalScale(Vec3(v)); };
      break;
  }
  auto c = MakeVector(std::move(get), std::move(set), Vec4(to, 0), duration, t);
  c->eulerShortest = kind == TransformValue::Euler;
  c->mask = mask;
  c->masked = mask != Vec4(1);
  c->snapping = snapping;
  return Tweens::Register(c);
}

// Axis 1 gives (0, 1, 0, 0). An axis out of range is clamped, so 7 means z; OnAxis clamps the same
// way, which keeps a value and its mask on one component.
Vec4 AxisMask(int axis) {
  Vec4 m(0);
  m[std::clamp(axis, 0, 2)] = 1;
  return m;
}

Vec3 OnAxis(int axis, float v) {
  Vec3 r(0);
  r[std::clamp(axis, 0, 2)] = v;
  return r;
}

Tween MakeJump(Transform* t, bool local, const Vec3& to, float height, int jumps, float duration) {
  auto c = std::make_shared<JumpTweener>();
  c->tr = t;
  c->local = local;
  c->endValue = to;
  c->height = height;
  // With 0 jumps the hop phase in Apply would stay at 0 and the arc would be flat.
  c->jumps = std::max(1, jumps);
  c->duration = std::max(0.0f, duration);
  c->ease = Tweens::defaultEase;
  c->target = t->handle();
  return Tweens::Register(c);
}

}  // namespace

// ---- registry ----------------------------------------------------------------------------------

Tween Tweens::Register(std::shared_ptr<TweenCore> core) {
  if (!core) return Tween();
  // Adding to `active` during the pass could move its storage and step the new tween at once;
  // through `added` it waits for the next Update.
  if (S().updating) S().added.push_back(core);
  else S().active.push_back(core);
  return Tween(std::move(core));
}

// Steps first and sweeps afterwards, because erasing inside the loop would shift the indexes it
// walks by.
void Tweens::Update(float dt, float unscaledDt) {
  State& s = S();
  s.updating = true;
  // Tweens made during this loop wait in `added`, so `active` keeps its size.
  for (size_t i = 0; i < s.active.size(); ++i) {
    TweenCore* t = s.active[i].get();
    if (t->killed || t->nested) continue;
    // Tested before paused and completed, so a tween whose target is gone is dropped even when it
    // is not running.
    if (!t->TargetsAlive()) {
      t->Kill(true);
      continue;
    }
    if (t->paused || t->completed) continue;
    // Unscaled tweens keep moving when only dt is zero. The zero-step test below lets an unstarted
    // tween through, so it still gets its first Goto during a freeze.
    const float step = t->unscaled ? unscaledDt : dt;
    // A started tween whose clock did not move (the game frozen while an advertisement shows)
    // is left as it is: applying the same value and calling its OnUpdate again only piles up
    // work, and an OnUpdate that starts tweens would start one more every frame of the freeze.
    if (!(step > 0) && t->started) continue;
    t->Goto(t->position + step);
    // Callbacks may have killed the tween during Goto, hence the last test. With autoKill off, a
    // completed tween stays listed and is skipped each frame.
    if (t->completed && t->autoKill && !t->killed) t->Kill(false);
  }
  s.updating = false;
  // Also does the cleanup: a killed tween is released as it is tested, while a nested one leaves
  // the list without Release.
  auto gone = [](const std::shared_ptr<TweenCore>& t) {
    if (t->killed && !t->nested) t->Release();
    return t->killed || t->nested;
  };
  s.active.erase(std::remove_if(s.active.begin(), s.active.end(), gone), s.active.end());
  for (auto& t : s.added)
    if (!gone(t)) s.active.push_back(t);
  s.added.clear();
}

// Sets `killed` directly and completes nothing, so a core still held by an outside handle is left
// marked as killed.
void Tweens::Clear() {
  State& s = S();
  for (auto* list : {&s.active, &s.added}) {
    for (auto& t : *list) {
      t->killed = true;
      t->Release();
    }
    list->clear();
  }
}

// Returns the number killed and leaves them listed for Update to sweep out. The size is read again
// on each turn, so matching tweens that a callback adds to the list being walked are killed and
// counted too.
int Tweens::Kill(Object* target, bool complete) {
  if (!target) return 0;
  const ObjectHandle* h = target->handle().get();
  int n = 0;
  State& s = S();
  // Completing runs callbacks that may make tweens; walk by index, holding each one.
  for (auto* list : {&s.active, &s.added}) {
    for (size_t i = 0; i < list->size(); ++i) {
      auto t = (*list)[i];
      if (t->killed || t->nested || t->target.get() != h) continue;
      TweenHandle(t).Kill(complete);
      ++n;
    }
  }
  return n;
}

int Tweens::KillAll(bool complete) {
  int n = 0;
  State& s = S();
  for (auto* list : {&s.active, &s.added}) {
    for (size_t i = 0; i < list->size(); ++i) {
      auto t = (*list)[i];
      if (t->killed || t->nested) continue;
      TweenHandle(t).Kill(complete);
      ++n;
    }
  }
  return n;
}

// Paused tweens count, and so do completed ones kept by autoKill being off. Looking in `added` too
// finds a tween made earlier in the same pass.
bool Tweens::IsTweening(Object* target) {
  if (!target) return false;
  const ObjectHandle* h = target->handle().get();
  for (auto* list : {&S().active, &S().added})
    for (auto& t : *list)
      if (!t->killed && !t->nested && t->target.get() == h) return true;
  return false;
}

int Tweens::ActiveCount() {
  // Counted one by one because the list sizes include killed tweens not yet swept out.
  int n = 0;
  for (auto* list : {&S().active, &S().added})
    for (auto& t : *list)
      if (!t->killed && !t->nested) ++n;
  return n;
}

// ---- factories ---------------------------------------------------------------------------------

Tween Tweens::Move(Transform* t, const Vec3& to, float duration, bool snapping) {
  if (!CheckTransform(t, "Move")) return Tween();
  return TransformVector(t, false, TransformValue::Position, to, duration, Vec4(1), snapping);
}
Tween Tweens::LocalMove(Transform* t, const Vec3& to, float duration, bool snapping) {
  if (!CheckTransform(t, "LocalMove")) return Tween();
  return TransformVector(t, true, TransformValue::Position, to, duration, Vec4(1), snapping);
}
// The other axes get a target of 0, which the mask leaves out: axis 1 and `to` 5 pass (0, 5, 0)
// with mask (0, 1, 0, 0).
Tween Tweens::MoveAxis(Transform* t, int axis, float to, float duration) {
  if (!CheckTransform(t, "MoveAxis")) return Tween();
  return TransformVector(t, false, TransformValue::Position, OnAxis(axis, to), duration, AxisMask(axis), false);
}
Tween Tweens::LocalMoveAxis(Transform* t, int axis, float to, float duration) {
  if (!CheckTransform(t, "LocalMoveAxis")) return Tween();
  return TransformVector(t, true, TransformValue::Position, OnAxis(axis, to), duration, AxisMask(axis), false);
}
Tween Tweens::Jump(Transform* t, const Vec3& to, float height, int jumps, float duration) {
  if (!CheckTransform(t, "Jump")) return Tween();
  return MakeJump(t, false, to, height, jumps, duration);
}
Tween Tweens::LocalJump(Transform* t, const Vec3& to, float height, int jumps, float duration) {
  if (!CheckTransform(t, "LocalJump")) return Tween();
  return MakeJump(t, true, to, height, jumps, duration);
}
Tween Tweens::Rotate(Transform* t, const Vec3& euler, float duration) {
  if (!CheckTransform(t, "Rotate")) return Tween();
  return TransformVector(t, false, TransformValue::Euler, euler, duration, Vec4(1), false);
}
Tween Tweens::LocalRotate(Transform* t, const Vec3& euler, float duration) {
  if (!CheckTransform(t, "LocalRotate")) return Tween();
  return TransformVector(t, true, TransformValue::Euler, euler, duration, Vec4(1), false);
}

Tween Tweens::LookAt(Transform* t, const Vec3& worldPoint, float duration, const Vec3& up) {
  if (!CheckTransform(t, "LookAt")) return Tween();
  auto c = std::make_shared<LookAtTweener>();
  c->tr = t;
  c->point = worldPoint;
  c->up = up;
  c->duration = std::max(0.0f, duration);
  c->ease = defaultEase;
  c->target = t->handle();
  return Register(c);
}

Tween Tweens::Scale(Transform* t, float to, float duration) { return Scale(t, Vec3(to), duration); }
Tween Tweens::Scale(Transform* t, const Vec3& to, float duration) {
  if (!CheckTransform(t, "Scale")) return Tween();
  return TransformVector(t, true, TransformValue::Scale, to, duration, Vec4(1), false);
}
Tween Tweens::ScaleAxis(Transform* t, int axis, float to, float duration) {
  if (!CheckTransform(t, "ScaleAxis")) return Tween();
  return TransformVector(t, true, TransformValue::Scale, OnAxis(axis, to), duration, AxisMask(axis), false);
}

Tween Tweens::ShakePosition(Transform* t, float duration, const Vec3& strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut) {
  if (!CheckTransform(t, "ShakePosition")) return Tween();
  auto c = std::make_shared<ShakeTweener>();
  c->tr = t;
  c->duration = std::max(0.0f, duration);
  c->strength = strength;
  c->vibrato = std::max(1, vibrato);
  c->randomness = std::clamp(randomness, 0.0f, 180.0f);
  c->snapping = snapping;
  c->fadeOut = fadeOut;
  // Linear spaces the shake points evenly in time; another ease would bunch them together.
  c->ease = Ease::Linear;
  c->target = t->handle();
  return Register(c);
}

// The float, Vec2 and Vec3 forms pad to a Vec4 with zeros and cut it back in the setter, so one
// VectorTweener serves them. The lambdas own the caller's functions.
Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration, Object* target) {
  return Register(MakeVector([g = std::move(get)] { return Vec4(g(), 0, 0, 0); },
                             [s = std::move(set)](const Vec4& v) { s(v.x); }, Vec4(to, 0, 0, 0), duration, target));
}
Tween Tweens::To(std::function<Vec2()> get, std::function<void(const Vec2&)> set, const Vec2& to, float duration, Object* target) {
  return Register(MakeVector([g = std::move(get)] { return Vec4(g(), 0, 0); },
                             [s = std::move(set)](const Vec4& v) { s(Vec2(v)); }, Vec4(to, 0, 0), duration, target));
}
Tween Tweens::To(std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& to, float duration, Object* target) {
  return Register(MakeVector([g = std::move(get)] { return Vec4(g(), 0); },
                             [s = std::move(set)](const Vec4& v) { s(Vec3(v)); }, Vec4(to, 0), duration, target));
}
Tween Tweens::To(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& to, float duration, Object* target) {
  return Register(MakeVector(std::move(get), std::move(set), to, duration, target));
}
Tween Tweens::To(std::function<Color()> get, std::function<void(const Color&)> set, const Color& to, float duration, Object* target) {
  return Register(MakeVector([g = std::move(get)] { return g().vec(); },
                             [s = std::move(set)](const Vec4& v) { s(Color(v.x, v.y, v.z, v.w)); }, to.vec(), duration, target));
}
// The setter reads the colour afresh on each call, so changes made elsewhere to red, green or blue
// during the fade are kept. Both lambdas need `get`, so it is copied, not moved.
Tween Tweens::ToAlpha(std::function<Color()> get, std::function<void(const Color&)> set, float alpha, float duration, Object* target) {
  auto c = MakeVector([g = get] { return g().vec(); },
                      [g = get, s = std::move(set)](const Vec4& v) {
                        Color cur = g();
                        cur.a = v.w;
                        s(cur);
                      },
                      Vec4(0, 0, 0, alpha), duration, target);
  c->mask = Vec4(0, 0, 0, 1);
  c->masked = true;
  return Register(c);
}

Tween Tweens::Delay(float duration, Object* target) {
  auto c = std::make_shared<IntervalTweener>();
  c->duration = std::max(0.0f, duration);
  c->ease = Ease::Linear;
  if (target) c->target = target->handle();
  return Register(c);
}

// Registered while still empty. The list and the returned Sequence share one core, so what is
// added through the Sequence later reaches the registered object.
Sequence Tweens::NewSequence(Object* target) {
  auto c = std::make_shared<SequenceCore>();
  c->ease = Ease::Linear;
  if (target) c->target = target->handle();
  Register(c);
  return Sequence(c);
}

// ---- frame hook --------------------------------------------------------------------------------

class TweenSystem : public EngineSystem {
 public:
  const char* name() const override { return "Tween"; }
  int order() const override { return SystemOrder::Tween; }
  // The lists are static and outlive this system, so both Init and Shutdown empty them; a second
  // start finds no tweens from the first.
  void Init(const EngineConfig&) override { Tweens::Clear(); }
  void Update(float dt, float unscaledDt) override { Tweens::Update(dt, unscaledDt); }
  void Shutdown() override { Tweens::Clear(); }
};
SC_REGISTER_SYSTEM(TweenSystem);

}  // namespace sc
