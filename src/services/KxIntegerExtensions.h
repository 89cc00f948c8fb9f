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
  // Three significant digits and a unit, truncated so it never shows more than there is:
  // 999 -> "999", 1234 -> "1.23K", 12399 -> "12.3K", 123456 -> "123K", 4567890 -> "4.56M".
  static std::string ToShort(long long number);
};

}  // namespace Oxvale::Brisklib
