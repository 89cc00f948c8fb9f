/*
 * Draws every random value from one shared 64-bit Mersenne Twister, so a seed fixes the sequence.
 * A draw added anywhere, including through the exposed engine, shifts all later values.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace sc {
namespace {
struct RandomState {
  uint64_t seed = 12345;
  std::mt19937_64 gen{12345};
};
RandomState& S() {
  static RandomState s;
  return s;
}
// Own conversion rather than std distributions, whose output differs between libraries.
double Unit53() { return double(S().gen() >> 11) * (1.0 / 9007199254740991.0); }  // [0, 1]
}  // namespace

void Random::InitState(uint64_t seed) {
  S().seed = seed;
  S().gen.seed(seed);
}
uint64_t Random::seed() { return S().seed; }
float Random::value() { return float(Unit53()); }
float Random::Range(float a, float b) { return float(a + (double(b) - a) * Unit53()); }
int Random::Range(int a, int b) {
  // An empty range returns without using up a draw.
  if (b <= a) return a;
  // Widened to 64 bits because b - a can overflow an int. Range(3, 7) has span 4 and yields 3 to
  // 6.
  uint64_t span = uint64_t(int64_t(b) - a);
  return int(int64_t(a) + int64_t(S().gen() % span));
}
Vec2 Random::insideUnitCircle() {
  // Points of the square outside the circle are redrawn, so the number of draws varies.
  for (;;) {
    Vec2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}
Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}
Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 v = insideUnitSphere();
    float l = glm::length(v);
    if (l > 1e-3f) return v / l;
  }
}
Quat Random::rotation() { return math::FromEuler({Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f)}); }
std::mt19937_64& Random::engine() { return S().gen; }

}  // namespace sc
