#pragma once
// Time: the clocks of the current world. Scaled time advances by deltaTime = unscaled delta ×
// timeScale (clamped by maximumDeltaTime); inside FixedUpdate deltaTime is fixedDeltaTime.
#include <cstdint>

namespace sc {

struct TimeState {
  double time = 0;           // scaled
  double unscaledTime = 0;
  double fixedTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 0.3333333f;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static float time();
  static float deltaTime();
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float fixedTime();
  static float timeScale();
  static void SetTimeScale(float s);
  static float maximumDeltaTime();
  static int64_t frameCount();
  static bool inFixedStep();
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
};

}  // namespace sc
