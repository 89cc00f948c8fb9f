#pragma once
// Event<Args...>: a multicast callback (OnDie, onStateChange, onComplete...).
// A subscription may be bound to an owner object: once the owner is destroyed its handlers are
// removed and never called. Raising is safe while handlers subscribe, unsubscribe or destroy
// objects; a handler added during a raise waits for the next raise. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace sc {

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  // Handler bound to `owner` (may be null for an unbound one). Returns an id for Unsubscribe.
  int Subscribe(const Object* owner, Fn fn) {
    auto h = std::make_shared<Handler>();
    h->id = nextId_++;
    h->fn = std::move(fn);
    if (owner) {
      h->owner = owner->handle();
      h->bound = true;
    }
    handlers_.push_back(h);
    return h->id;
  }
  int Subscribe(Fn fn) { return Subscribe(nullptr, std::move(fn)); }
  int operator+=(Fn fn) { return Subscribe(std::move(fn)); }

  void Unsubscribe(int id) {
    for (auto& h : handlers_)
      if (h->id == id) h->removed = true;
    Compact();
  }
  // Removes every handler bound to `owner`.
  void UnsubscribeAll(const Object* owner) {
    if (!owner) return;
    for (auto& h : handlers_)
      if (h->bound && h->owner == owner->handle()) h->removed = true;
    Compact();
  }
  void Clear() {
    for (auto& h : handlers_) h->removed = true;
    Compact();
  }

  void Raise(Args... args) {
    ++depth_;
    const size_t n = handlers_.size();  // handlers added meanwhile wait for the next raise
    for (size_t i = 0; i < n && i < handlers_.size(); ++i) {
      std::shared_ptr<Handler> h = handlers_[i];
      if (h->removed) continue;
      if (h->bound && !h->owner->ptr) {
        h->removed = true;
        continue;
      }
      h->fn(args...);
    }
    --depth_;
    Compact();
  }
  void operator()(Args... args) { Raise(args...); }

  // Live handlers (bound owners still alive).
  size_t Count() const {
    size_t n = 0;
    for (auto& h : handlers_)
      if (!h->removed && (!h->bound || h->owner->ptr)) ++n;
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Handler {
    int id = 0;
    Fn fn;
    std::shared_ptr<ObjectHandle> owner;
    bool bound = false;
    bool removed = false;
  };
  void Compact() {
    if (depth_ > 0) return;
    std::erase_if(handlers_, [](const std::shared_ptr<Handler>& h) { return h->removed || (h->bound && !h->owner->ptr); });
  }
  std::vector<std::shared_ptr<Handler>> handlers_;
  int depth_ = 0;
  int nextId_ = 1;
};

}  // namespace sc
