#pragma once
// KxArrayExtensions: shuffles and copies of arrays (std::vector), with the engine's generator.
#include <utility>
#include <vector>

#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

class KxArrayExtensions {
 public:
  // Fisher-Yates in place: for n from the length down to 2, swap items n-1 and k in 0..n-1.
  template <class T>
  static std::vector<T>& RandomSelf(std::vector<T>& array) {
    for (int n = int(array.size()); n > 1; --n) {
      int k = sc::Random::Range(0, n);
      std::swap(array[size_t(n - 1)], array[size_t(k)]);
    }
    return array;
  }
  template <class T>
  static std::vector<T> Random(const std::vector<T>& array) {
    std::vector<T> copy = array;
    RandomSelf(copy);
    return copy;
  }
  // A copy without the item at `index` (an index out of range removes nothing).
  template <class T>
  static std::vector<T> RemoveAt(const std::vector<T>& array, int index) {
    std::vector<T> out;
    out.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i)
      if (int(i) != index) out.push_back(array[i]);
    return out;
  }
  // Only the enabled (and alive) components, in order.
  template <class T>
  static std::vector<T*> RemoveDisable(const std::vector<T*>& array) {
    std::vector<T*> out;
    for (T* c : array) {
      if (!c || !c->alive()) continue;
      if constexpr (std::is_base_of_v<sc::Behaviour, T>) {
        if (!c->enabled()) continue;
      }
      out.push_back(c);
    }
    return out;
  }
};

}  // namespace Oxvale::Brisklib
