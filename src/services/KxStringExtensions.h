#pragma once
// KxStringExtensions: colour parsing and a few text case helpers (ASCII letters).
#include <string>

#include "engine/core/Math.h"

namespace Oxvale::Brisklib {

class KxStringExtensions {
 public:
  // "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a basic colour name; the default colour otherwise.
  static sc::Color ToColor(const std::string& html);
  static std::string ToCapitalize(const std::string& s);
  // "HelloWorld" -> "Hello World": a space between a lower-case and a following upper-case letter.
  static std::string AddSpacesToSentence(const std::string& s);
  // "helloWorld again" -> "HelloWorldAgain".
  static std::string ToCamelCase(const std::string& s);
  // "ghostBall" -> "Ghost ball".
  static std::string EnumToString(const std::string& s);
};

}  // namespace Oxvale::Brisklib
