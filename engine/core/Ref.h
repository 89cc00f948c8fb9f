#pragma once
// Ref<T>: the only way to hold another object across frames. It reads as null once the object
// is destroyed, and a destroyed object compares equal to an unset Ref. Cheap to copy.
// A Ref<GameObject> may name a template that is built when first read (a deferred handle):
// reading it builds the template once and the Ref holds the template itself from then on.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace sc {

class GameObject;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const {
    if constexpr (std::is_same_v<T, GameObject>) {
      // Only template objects are deferred; every other Ref keeps the two-test read.
      if (!h_) return nullptr;
      if (Object* p = h_->ptr) return static_cast<T*>(p);
      return h_->deferred ? static_cast<T*>(ResolveDeferred(h_)) : nullptr;
    } else {
      if (!h_ || !h_->ptr) return nullptr;
      return static_cast<T*>(h_->ptr);
    }
  }
  // True while the Ref names an asset that has not been loaded for it yet.
  bool deferred() const { return h_ && h_->deferred; }
  // A Ref holding `h` as it is (loaders hand out deferred handles this way).
  static Ref FromHandle(std::shared_ptr<ObjectHandle> h) {
    Ref r;
    r.h_ = std::move(h);
    return r;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  void Reset() { h_.reset(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  // Mutable: reading a deferred handle swaps in the loaded asset's own.
  mutable std::shared_ptr<ObjectHandle> h_;
};

template <class T>
Ref<T> MakeRef(T* p) {
  return Ref<T>(p);
}

}  // namespace sc

template <class T>
struct std::hash<sc::Ref<T>> {
  size_t operator()(const sc::Ref<T>& r) const noexcept { return std::hash<const void*>()(r.get()); }
};
