/*
 * Turns integers into English display text: ordinals, comma-grouped numbers and short forms with a
 * unit.
 */
#include "services/KxIntegerExtensions.h"

#include <cstdlib>

namespace Oxvale::Brisklib {

std::string KxIntegerExtensions::ToStringWithSuffix(int number) {
  // Widened first, because the lowest int has no positive counterpart in int.
  long long n = std::llabs((long long)number);
  int last2 = int(n % 100), last = int(n % 10);
  const char* suffix = "th";
  // Numbers ending in 11, 12 or 13 keep "th" whatever their last digit: 112 gives last2 = 12 and
  // skips the block.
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
    // Digits are taken from the right, so a comma goes in after each full group of three, but only
    // once another digit follows.
    if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++count;
  }
  return number < 0 ? "-" + out : out;
}

std::string KxIntegerExtensions::ToShort(long long number) {
  const bool negative = number < 0;
  // Unsigned, so the most negative value has a magnitude too.
  unsigned long long n = negative ? 0ull - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
  static const char* units[] = {"", "K", "M", "B", "T", "Q"};
  int unit = 0;
  unsigned long long scale = 1;
  // Stops at the last unit, so larger values show more than three whole digits there.
  while (n / scale >= 1000 && unit < 5) {
    scale *= 1000;
    ++unit;
  }
  const unsigned long long whole = n / scale;
  std::string out = std::to_string(whole);
  if (unit > 0 && whole < 100) {
    // One or two decimals, truncated, without trailing zeros.
    const int decimals = whole < 10 ? 2 : 1;
    // For 1050 the remainder 50 is divided by 1000 / 100, giving 5; padding makes it "05" and the
    // result "1.05K".
    unsigned long long frac = (n % scale) / (scale / (decimals == 2 ? 100 : 10));
    std::string f = std::to_string(frac);
    while (int(f.size()) < decimals) f.insert(f.begin(), '0');
    while (!f.empty() && f.back() == '0') f.pop_back();
    if (!f.empty()) out += "." + f;
  }
  return (negative ? "-" : "") + out + units[unit];
}

}  // namespace Oxvale::Brisklib
