/*
 * Forwards each static call to the current world's TimeState and keeps no clock itself; only the
 * time scale is written here.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace sc {
static TimeState& T() { return World::Current().time(); }

// Narrowing to float loses precision as time grows: from 131072 s, steps are 1/64 s;
// timeAsDouble() avoids this.
float Time::time() { return float(T().time); }
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledTime() { return float(T().unscaledTime); }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
float Time::fixedTime() { return float(T().fixedTime); }
float Time::timeScale() { return T().timeScale; }
// Negative scales become 0, so -0.5 stores 0; there is no upper limit.
void Time::SetTimeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
int64_t Time::frameCount() { return T().frameCount; }
bool Time::inFixedStep() { return T().inFixedStep; }
double Time::timeAsDouble() { return T().time; }
double Time::unscaledTimeAsDouble() { return T().unscaledTime; }

}  // namespace sc
