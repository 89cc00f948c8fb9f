#include "services/KxFloatExtensions.h"

#include <cstdio>

namespace Oxvale::Brisklib {

std::string KxFloatExtensions::ToStringTime(float seconds) {
  long long s = (long long)seconds;
  long long m = s / 60, r = s % 60;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, r < 0 ? -r : r);
  return buf;
}

}  // namespace Oxvale::Brisklib
