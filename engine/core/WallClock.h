#pragma once
// WallClock: the calendar time the game stores (timestamps, notification schedules). It reads
// the system clock unless a run replaces it: a recorded or replayed run derives it from the
// run's own start time and unscaled game time, so both see the same dates.
#include <cstdint>
#include <functional>

namespace sc {

class WallClock {
 public:
  // Milliseconds since the Unix epoch.
  static int64_t NowMillis();
  static int64_t NowSeconds() { return NowMillis() / 1000; }
  // Replaces the clock (an empty function restores the system clock).
  static void Set(std::function<int64_t()> nowMillis);
  static bool replaced();
  // A simulated run's calendar: `startMillis` plus the game time advanced so far, so that
  // a run reads the same dates however fast the machine plays it.
  static void StartRun(int64_t startMillis);
  static void AdvanceRun(double seconds);
};

}  // namespace sc
