#include "engine/core/WallClock.h"

#include <chrono>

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

}  // namespace sc
