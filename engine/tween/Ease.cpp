/*
 * Maps linear progress to eased progress through one switch over the curve, and converts between
 * curves and their names. The bounds are handled before the switch, so the formulas see t strictly
 * between 0 and 1. Power and bounce helpers build the In, Out and InOut variants by mirroring and
 * halving one shape.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace sc {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Four parabolas of equal steepness. n1 is d1 squared, so the first reaches 1 at t = 1/d1; the
// later ones have their low points at 0.75, 0.9375 and 0.984375 and meet at 1. At t = 2/d1 the
// second gives 7.5625 * (0.5/2.75)^2 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// In/Out/InOut of t^n.
float InPow(float t, int n) { return std::pow(t, float(n)); }
float OutPow(float t, int n) { return 1 - std::pow(1 - t, float(n)); }
// The halves meet at 0.5: for n = 2 and t = 0.5 the first gives 2 * 0.25, the second 1 - 1/2.
float InOutPow(float t, int n) {
  return t < 0.5f ? std::pow(2.0f, float(n - 1)) * std::pow(t, float(n)) : 1 - std::pow(-2 * t + 2, float(n)) / 2;
}

// Indexed by the enum's integer value, so a curve added to or moved in Ease needs the same change
// here.
const char* const kNames[] = {
    "Linear",    "InSine",    "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",  "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",    "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",    "OutBack",    "InOutBack",    "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce", "InOutBounce",
};
constexpr int kCount = int(sizeof(kNames) / sizeof(kNames[0]));
}  // namespace

float EvaluateEase(Ease ease, float t, float s) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    // Dips below 0 first: with s = 1.70158 the lowest value is about -0.1, near t = 0.42.
    case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      float c = s * 1.525f;
      return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                      : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::InElastic:
      // The phase offset makes the curve end on 1: at t = 1 the angle is -0.75 * 2pi/3 = -pi/2.
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      constexpr float c5 = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached for a value outside the enum, which then acts as Linear, the name EaseName gives it.
  return t;
}

// Exact, case-sensitive match; on failure `out` keeps its earlier value.
bool ParseEase(const std::string& name, Ease& out) {
  for (int i = 0; i < kCount; ++i) {
    if (name == kNames[i]) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

const char* EaseName(Ease ease) {
  int i = static_cast<int>(ease);
  return (i >= 0 && i < kCount) ? kNames[i] : "Linear";
}

}  // namespace sc
