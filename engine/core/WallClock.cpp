/*
 * Serves the current time through one replaceable function: while it is empty NowMillis asks the
 * system clock, and StartRun fills it with one that reads the shared run state, which AdvanceRun
 * moves forward.
 */
#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>

namespace sc {

namespace {
std::function<int64_t()>& Override() {
  static std::function<int64_t()> f;
  return f;
}
}  // namespace

int64_t WallClock::NowMillis() {
  if (auto& f = Override()) return f();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void WallClock::Set(std::function<int64_t()> nowMillis) { Override() = std::move(nowMillis); }

bool WallClock::replaced() { return bool(Override()); }

namespace {
struct RunClock {
  int64_t start = 0;
  double elapsed = 0;
};
RunClock& Run() {
  static RunClock c;
  return c;
}
}  // namespace

void WallClock::StartRun(int64_t startMillis) {
  Run() = RunClock{startMillis, 0};
  // With a start of 5000 and 2.0006 elapsed seconds this gives 7001.
  Set([] { return Run().start + int64_t(std::llround(Run().elapsed * 1000.0)); });
}

void WallClock::AdvanceRun(double seconds) { Run().elapsed += seconds; }

}  // namespace sc
