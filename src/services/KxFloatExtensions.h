#pragma once
// KxFloatExtensions: seconds shown as minutes and seconds.
#include <string>

namespace Oxvale::Brisklib {

class KxFloatExtensions {
 public:
  // Whole seconds (truncated) as "mm:ss": 125.7 -> "02:05", 3600 -> "60:00".
  static std::string ToStringTime(float seconds);
};

}  // namespace Oxvale::Brisklib
