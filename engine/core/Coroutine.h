#pragma once
// Wait sequences: C++20 coroutines owned by a Behaviour.
//
//   sc::Task Blink() {
//     co_await sc::WaitForSeconds(0.5f);   // scaled game time; stands still at time scale 0
//     co_await sc::NextFrame();
//     co_await sc::WaitUntil([&] { return ready; });
//     co_await OtherSequence();            // a Task can await another Task
//   }
//   StartCoroutine(Blink());
//
// A sequence runs at once up to its first wait; waits resume in the frame's wait pass (after
// Update) or, for WaitForFixedUpdate, after the physics step. A wait never resumes in the frame
// it began. The sequence is dropped, never resumed, when its owner is disabled, deactivated or
// destroyed.
#include "engine/core/Guard.h"
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace sc {

using CoroutineId = uint64_t;

enum class WaitKind { NextFrame, ScaledTime, UnscaledTime, FixedUpdate, Until };

struct WaitState {
  WaitKind kind = WaitKind::NextFrame;
  double until = 0;
  int64_t frame = -1;  // frame in which the wait began
  std::function<bool()> pred;
};

namespace detail {
double ScaledNow();
double UnscaledNow();
int64_t FrameNow();
}  // namespace detail

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitState wait;
    Handle child;
    std::coroutine_handle<> continuation;
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        auto c = h.promise().continuation;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    // The sequence that threw ends (logged once); a sequence awaiting it goes on.
    void unhandled_exception() {
      try {
        throw;
      } catch (const std::exception& e) {
        ReportException("a wait sequence", nullptr, e.what());
      } catch (...) {
        ReportException("a wait sequence", nullptr, "an exception that is not a std::exception");
      }
    }
  };

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})), parent_(std::exchange(o.parent_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
      parent_ = std::exchange(o.parent_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }

  bool valid() const { return bool(h_); }
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a Task from another Task runs it as a child.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    parent_ = parent;
    parent.promise().child = h_;
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume() noexcept {
    if (parent_) parent_.promise().child = {};
  }

 private:
  Handle h_;
  Handle parent_;
};

namespace detail {
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept {
    state.frame = FrameNow();
    h.promise().wait = std::move(state);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Scaled game time.
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
  return {WaitState{WaitKind::ScaledTime, detail::ScaledNow() + seconds, -1, {}}};
}
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  return {WaitState{WaitKind::UnscaledTime, detail::UnscaledNow() + seconds, -1, {}}};
}
inline detail::WaitAwaiter NextFrame() { return {WaitState{WaitKind::NextFrame, 0, -1, {}}}; }
inline detail::WaitAwaiter WaitForFixedUpdate() { return {WaitState{WaitKind::FixedUpdate, 0, -1, {}}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  return {WaitState{WaitKind::Until, 0, -1, std::move(pred)}};
}

}  // namespace sc
