/*
 * Moves tween playheads and turns a position in seconds into values and callbacks. A handle or an
 * owning sequence calls Goto, which works out the loop and the progress within it, eases that and
 * passes it to the virtual Apply. Vector tweens blend from start to end there, while sequences
 * convert progress to a local time and call Goto on their children, so nesting recurses. User
 * callbacks may kill the tween in mid-step, so `killed` is tested again before a step goes on.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace sc {

namespace tween_detail {

// ---- TweenCore ---------------------------------------------------------------------------------

void TweenCore::Goto(float pos) {
  if (killed) return;
  const float full = FullDuration();
  // Written negated so that NaN also becomes 0.
  if (!(pos >= 0)) pos = 0;
  // Sums of frame times miss the end by a rounding error; treat that as the end.
  if (pos > full || full - pos < 1e-5f) pos = full;
  const float prev = position;
  position = pos;
  if (!TargetsAlive()) return;

  if (pos < delay) {
    // Played back past its own start (a yoyo sequence): show the start value again.
    if (started && prev >= delay) {
      loop = 0;
      linear = 0;
      Apply(Eased(0), 0);
    }
    completed = false;
    return;
  }
  // Start values are read before onStart runs, so changes it makes to the target do not alter
  // them.
  if (!started) {
    started = true;
    Startup();
    if (onStart) {
      onStart();
      if (killed || !TargetsAlive()) return;
    }
  }

  const float t = pos - delay;
  int newLoop = 0;
  float frac = 1;
  if (duration > 0) {
    // With delay 0.5, duration 2 and 3 loops, pos 4 gives n = 1.75: loop 1 at 0.75. At the end,
    // 6.5, n = 3 is pulled back to loop 2 at 1 instead of loop 3 at 0. The 1e9 cap keeps the
    // conversion to int in range.
    double n = std::min(double(t) / double(duration), 1e9);
    newLoop = int(std::floor(n));
    if (loops >= 0 && newLoop >= loops) {
      newLoop = loops - 1;
      frac = 1;
    } else {
      frac = float(n - newLoop);
    }
  } else {
    newLoop = loops < 0 ? 0 : loops - 1;
  }
  const bool done = loops >= 0 && pos >= full;

  if (newLoop > loop) {
    // Each loop passed over in this step ends once.
    int passed = std::min(newLoop - loop, 1000);
    loop = newLoop;
    if (onStepComplete) {
      for (int i = 0; i < passed; ++i) {
        onStepComplete();
        if (killed || !TargetsAlive()) return;
      }
    }
  } else {
    loop = newLoop;
  }

  // Loop 1 at 0.75 plays as 0.25 in a yoyo, so an even number of loops ends on the start value.
  linear = (loopType == LoopType::Yoyo && (loop & 1)) ? 1 - frac : frac;
  Apply(Eased(linear), loop);
  if (killed) return;
  if (onUpdate) {
    onUpdate();
    if (killed) return;
  }
  if (done && !completed) {
    // Set before the callbacks, so a Goto to the end from inside them does not complete twice. The
    // loop index stops at loops - 1, hence the last loop's onStepComplete is called here.
    completed = true;
    if (onStepComplete && TargetsAlive()) {
      onStepComplete();
      if (killed) return;
    }
    if (onComplete && TargetsAlive()) onComplete();
  } else if (!done) {
    completed = false;
  }
}

// `started` stays set, so a replay keeps the start values already read and does not run onStart
// again.
void TweenCore::Rewind() {
  position = 0;
  loop = 0;
  linear = 0;
  completed = false;
  if (started && !killed && TargetsAlive()) Apply(Eased(0), 0);
}

void TweenCore::Kill(bool silent) {
  if (killed) return;
  killed = true;
  if (!silent && onKill && TargetsAlive()) onKill();
}

void TweenCore::Release() {
  onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
  customEase = nullptr;
}

// ---- VectorTweener -----------------------------------------------------------------------------

void VectorTweener::Startup() {
  const Vec4 start = hasFrom ? from : get();
  const Vec4 end = relative ? start + endValue : endValue;
  from = start;
  // From 350 to 10 degrees the change is 20, not -340. A relative turn skips this, so an offset of
  // 720 stays two full turns.
  if (eulerShortest && !relative) {
    for (int i = 0; i < 4; ++i) change[i] = math::DeltaAngle(start[i], end[i]);
  } else {
    change = end - start;
  }
}

void VectorTweener::Apply(float e, int loopIndex) {
  // Incremental adds the loops already played: loop 2 at e = 0.5 moves 2.5 times the change.
  const float k = loopType == LoopType::Incremental ? float(loopIndex) + e : e;
  Vec4 v = from + change * k;
  if (snapping) v = glm::round(v);
  if (masked) {
    Vec4 cur = get();
    for (int i = 0; i < 4; ++i)
      if (mask[i] != 0) cur[i] = v[i];
    v = cur;
  }
  set(v);
}

void VectorTweener::Release() {
  TweenCore::Release();
  get = nullptr;
  set = nullptr;
}

// ---- SequenceCore ------------------------------------------------------------------------------

namespace {
// Sorted by start; equal starts keep the order they were added in.
void InsertSorted(std::vector<SequenceCore::Item>& items, size_t& done, SequenceCore::Item item) {
  auto at = std::upper_bound(items.begin(), items.end(), item.start,
                             [](float s, const SequenceCore::Item& i) { return s < i.start; });
  // Render skips items before `done`, so one inserted there would not play unless the scan starts
  // over.
  if (size_t(at - items.begin()) < done) done = 0;
  items.insert(at, std::move(item));
}
}  // namespace

void SequenceCore::Add(float start, std::shared_ptr<TweenCore> t) {
  Item item;
  item.start = std::max(0.0f, start);
  t->nested = true;
  // The length is taken now, so the child's delay, duration and loops must be set before it is
  // added. Start 1, delay 0.5 and one loop of 2 s need a sequence of at least 3.5 s.
  duration = std::max(duration, item.start + t->FullDuration());
  item.tween = std::move(t);
  InsertSorted(items, done, std::move(item));
}

void SequenceCore::AddCallback(float start, std::function<void()> fn) {
  Item item;
  item.start = std::max(0.0f, start);
  item.callback = std::move(fn);
  duration = std::max(duration, item.start);
  InsertSorted(items, done, std::move(item));
}

void SequenceCore::Apply(float e, int loopIndex) {
  const float to = e * duration;
  if (loopIndex != lastLoop) {
    // Finish the pass being left, then start the new one from its beginning.
    const bool leavingBackward = loopType == LoopType::Yoyo && (lastLoop & 1);
    Render(leavingBackward ? 0 : duration);
    if (killed) return;
    if (loopType != LoopType::Yoyo) {
      // In reverse, so where several parts drive one value, the earliest part's start value is
      // written last and stays.
      for (auto it = items.rbegin(); it != items.rend(); ++it) {
        it->fired = false;
        if (it->tween) it->tween->Rewind();
      }
      local = 0;
      done = 0;
    }
    lastLoop = loopIndex;
  }
  Render(to);
}

// Moves the playhead within one pass. Forward steps drive the parts in start order, so later ones
// win; backward steps go in reverse, so earlier ones win.
void SequenceCore::Render(float to) {
  if (to >= local) {
    // A long sequence (a pulse per coin is thousands of parts) starts after the finished ones.
    bool allDone = true;
    for (size_t i = done; i < items.size(); ++i) {
      Item& it = items[i];
      if (it.start > to + 1e-5f) break;  // within rounding of the frame sums counts as reached
      if (it.callback) {
        if (!it.fired) {
          it.fired = true;
          auto fn = it.callback;  // the callback may kill this sequence
          fn();
          if (killed) return;
        }
        // `done` grows over an unbroken run of finished items: a part from 0 to 5 s holds it back
        // even when one from 1 to 2 s has ended.
        if (allDone) done = i + 1;
        continue;
      }
      TweenCore* c = it.tween.get();
      if (c->killed) {
        if (allDone) done = i + 1;
        continue;
      }
      const float full = c->FullDuration();
      float cp = std::clamp(to - it.start, 0.0f, full);
      if (!(c->started && cp == c->position)) {  // finished parts must not overwrite later ones
        c->Goto(cp);
        if (killed) return;
      }
      if (allDone && c->started && c->position >= full) done = i + 1;
      else allDone = false;
    }
  } else {
    done = 0;
    for (size_t i = items.size(); i-- > 0;) {
      Item& it = items[i];
      if (it.callback) {
        // Re-arms the callback without calling it, so the next forward pass runs it again.
        if (it.fired && it.start > to) it.fired = false;
        continue;
      }
      TweenCore* c = it.tween.get();
      if (c->killed || !c->started) continue;
      float cp = std::clamp(to - it.start, 0.0f, c->FullDuration());
      if (cp == c->position) continue;
      c->Goto(cp);
      if (killed) return;
    }
  }
  local = to;
}

// Applies nothing itself; the children restore their own start values. Clearing lastLoop keeps the
// next Apply from finishing a pass that was dropped.
void SequenceCore::Rewind() {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    it->fired = false;
    if (it->tween) it->tween->Rewind();
  }
  local = 0;
  done = 0;
  lastLoop = 0;
  position = 0;
  loop = 0;
  linear = 0;
  completed = false;
}

void SequenceCore::Release() {
  TweenCore::Release();
  for (auto& it : items)
    if (it.tween) it.tween->Release();
  items.clear();
}

}  // namespace tween_detail

using tween_detail::SequenceCore;
using tween_detail::TweenCore;

// ---- handles -----------------------------------------------------------------------------------

void TweenHandle::Kill(bool complete) {
  if (!core_ || core_->killed) return;
  // An endless tween has no end to jump to and is killed where it stands. If a callback of this
  // jump kills the tween, the Kill below does nothing.
  if (complete && core_->loops >= 0) core_->Goto(core_->FullDuration());
  core_->Kill(false);
}

void TweenHandle::Complete() {
  if (!core_ || core_->killed || core_->loops < 0) return;
  core_->paused = false;
  core_->Goto(core_->FullDuration());
  // A nested part stays alive because its sequence may still rewind or replay it.
  if (core_->autoKill && !core_->nested) core_->Kill(false);
}

void TweenHandle::Pause() {
  if (core_) core_->paused = true;
}
void TweenHandle::Play() {
  if (core_) core_->paused = false;
}
void TweenHandle::Goto(float seconds) {
  if (core_) core_->Goto(seconds);
}

float TweenHandle::Duration(bool includeLoops) const {
  if (!core_) return 0;
  return includeLoops ? core_->FullDuration() : core_->duration;
}

int TweenHandle::CompletedLoops() const {
  if (!core_ || !core_->started) return 0;
  return core_->completed ? core_->loops : core_->loop;
}

Tween& Tween::From(const Vec4& v) {
  if (auto* vt = dynamic_cast<tween_detail::VectorTweener*>(core_.get()); vt && !vt->started) {
    vt->from = v;
    vt->hasFrom = true;
  }
  return *this;
}

SequenceCore* Sequence::seq() const { return static_cast<SequenceCore*>(core_.get()); }

// An empty or killed sequence refuses silently. An endless tween is itself changed to one loop,
// since its infinite length would make the sequence's duration infinite.
bool Sequence::Accept(const TweenHandle& t) const {
  if (!core_ || core_->killed) return false;
  if (core_->started) {
    Log::Warning("Tween: a sequence cannot take new items once it has started");
    return false;
  }
  TweenCore* c = t.core().get();
  if (!c || c->killed || c->nested || c->started || c == core_.get()) {
    Log::Warning("Tween: only a fresh tween can go into a sequence (this one is playing, nested or killed)");
    return false;
  }
  if (c->loops < 0) {
    Log::Warning("Tween: a tween looping forever cannot go into a sequence; it plays once");
    c->loops = 1;
  }
  return true;
}

Sequence& Sequence::Append(const TweenHandle& t) {
  if (!Accept(t)) return *this;
  // Taken before Add extends the duration: after appending parts of 1 s and 2 s it is 1, where a
  // Join then starts.
  seq()->lastStart = seq()->duration;
  seq()->Add(seq()->duration, t.core());
  return *this;
}

Sequence& Sequence::Join(const TweenHandle& t) {
  if (!Accept(t)) return *this;
  seq()->Add(seq()->lastStart, t.core());
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenHandle& t) {
  if (!Accept(t)) return *this;
  seq()->Add(atSeconds, t.core());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!core_ || core_->started || core_->killed) return *this;
  // A Join after this starts with the gap, not after it.
  seq()->lastStart = seq()->duration;
  seq()->duration += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (!core_ || core_->started || core_->killed) return *this;
  seconds = std::max(0.0f, seconds);
  // An equal shift keeps the items sorted.
  for (auto& it : seq()->items) it.start += seconds;
  seq()->lastStart += seconds;
  seq()->duration += seconds;
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (!core_ || core_->started || core_->killed || !fn) return *this;
  // lastStart stays as it was, so a later Join still pairs with the last appended tween or
  // interval.
  seq()->AddCallback(seq()->duration, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (!core_ || core_->started || core_->killed || !fn) return *this;
  seq()->AddCallback(atSeconds, std::move(fn));
  return *this;
}

}  // namespace sc
