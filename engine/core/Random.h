#pragma once
// Random: one seedable generator for the whole game, so that a run on a seed is reproducible.
// Range(float a, float b) includes both bounds; Range(int a, int b) excludes b.
#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace sc {

class Random {
 public:
  static void InitState(uint64_t seed);
  static uint64_t seed();
  static float value();  // [0, 1]
  static float Range(float a, float b);
  static int Range(int a, int b);
  static Vec2 insideUnitCircle();
  static Vec3 insideUnitSphere();
  static Vec3 onUnitSphere();
  static Quat rotation();
  static std::mt19937_64& engine();
};

}  // namespace sc
