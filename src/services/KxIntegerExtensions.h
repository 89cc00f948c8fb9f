#pragma once
// KxIntegerExtensions: ordinals and thousands separators (English).
#include <string>

namespace Oxvale::Brisklib {

class KxIntegerExtensions {
 public:
  // 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 22nd, 112th...
  static std::string ToStringWithSuffix(int number);
  // Thousands separated by commas: 1234567 -> "1,234,567".
  static std::string ToDisplay(int number);
};

}  // namespace Oxvale::Brisklib
