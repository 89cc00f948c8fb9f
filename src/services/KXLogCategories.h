#pragma once
// KXLogCategories: which optional log categories the configuration switches on (bits combine).

namespace Oxvale::Brisklib {

enum class KXLogCategories : int {
  None = 0,
  GUResourceLoad = 1,
  GURequests = 2,
  AdMediation = 4,
};

constexpr KXLogCategories operator|(KXLogCategories a, KXLogCategories b) { return KXLogCategories(int(a) | int(b)); }
constexpr KXLogCategories operator&(KXLogCategories a, KXLogCategories b) { return KXLogCategories(int(a) & int(b)); }
constexpr bool HasFlag(KXLogCategories set, KXLogCategories flag) { return (int(set) & int(flag)) != 0; }

}  // namespace Oxvale::Brisklib
