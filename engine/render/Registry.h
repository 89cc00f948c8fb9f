#pragma once
// The enabled instances of a component type on active objects, kept by OnEnable/OnDisable, so
// the renderer and the particle system walk only what is drawn instead of the whole world.
#include <algorithm>
#include <vector>

namespace sc {

template <class T>
class Enabled {
 public:
  static std::vector<T*>& List() {
    static std::vector<T*> v;
    return v;
  }
  static void Add(T* p) {
    auto& v = List();
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
  }
  // Keeps the order of the others (it decides which of equal cameras wins, draw order...).
  static void Remove(T* p) {
    auto& v = List();
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
  }
};

}  // namespace sc
