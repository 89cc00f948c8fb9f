#pragma once
// Easing curves: map the linear progress t in [0, 1] of a tween to the eased progress.
// Linear and the Penner set (In, Out, InOut of Sine, Quad, Cubic, Quart, Quint, Expo, Circ,
// Back, Elastic, Bounce). Every curve gives 0 at t = 0 and 1 at t = 1; Back and Elastic
// overshoot in between.
#include <functional>
#include <string>

namespace sc {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// A custom curve, e.g. an authored animation curve; same contract as the built-in ones.
using EaseFunction = std::function<float(float)>;

// Eased progress for t (clamped to [0, 1]). `overshoot` is the Back overshoot (1.70158 gives
// the classic 10 % overshoot); the other curves ignore it.
float EvaluateEase(Ease ease, float t, float overshoot = 1.70158f);

// "InOutQuad" → Ease::InOutQuad; false for an unknown name (for authored data).
bool ParseEase(const std::string& name, Ease& out);
const char* EaseName(Ease ease);

}  // namespace sc
