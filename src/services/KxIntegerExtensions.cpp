#include "services/KxIntegerExtensions.h"

#include <cstdlib>

namespace Oxvale::Brisklib {

std::string KxIntegerExtensions::ToStringWithSuffix(int number) {
  long long n = std::llabs((long long)number);
  int last2 = int(n % 100), last = int(n % 10);
  const char* suffix = "th";
  if (last2 < 11 || last2 > 13) {
    if (last == 1) suffix = "st";
    else if (last == 2) suffix = "nd";
    else if (last == 3) suffix = "rd";
  }
  return std::to_string(number) + suffix;
}

std::string KxIntegerExtensions::ToDisplay(int number) {
  std::string digits = std::to_string(std::llabs((long long)number));
  std::string out;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++count;
  }
  return number < 0 ? "-" + out : out;
}

}  // namespace Oxvale::Brisklib
