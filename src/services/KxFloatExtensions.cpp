#include "services/KxFloatExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Oxvale::Brisklib {

std::string KxFloatExtensions::ToStringTime(float seconds) {
  // NaN reads as zero and the infinities as the largest time (the cast would be undefined).
  constexpr double kMax = 9.0e15;
  const double d = std::isnan(seconds) ? 0.0 : std::clamp(double(seconds), -kMax, kMax);
  long long s = (long long)d;
  long long m = s / 60, r = s % 60;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, r < 0 ? -r : r);
  return buf;
}

}  // namespace Oxvale::Brisklib
