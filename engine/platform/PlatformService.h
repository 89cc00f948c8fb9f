#pragma once
// Common base of the outside-SDK interfaces (ads, bidding, analytics events, attribution, social
// network) and the slot that holds the implementation in use, so a real SDK can replace a
// stand-in behind the same interface: install it with Set before the engine starts.
#include <memory>

namespace sc {

class PlatformService {
 public:
  virtual ~PlatformService() = default;
  virtual const char* serviceName() const = 0;
  // Once per frame on the main thread (the platform system's Update): an SDK delivers its queued
  // callbacks here, so every event the game sees is raised on the main thread. `unscaledDt` is
  // real time, so delays run while the game's time scale is 0.
  virtual void Update(float /*unscaledDt*/) {}
  // After every LateUpdate (so over the UI): draws what the service puts on the screen.
  virtual void Render() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
};

template <class T>
class ServiceSlot {
 public:
  static T* Get() { return slot().get(); }
  static void Set(std::unique_ptr<T> impl) { slot() = std::move(impl); }
  static void Reset() { slot().reset(); }

 private:
  static std::unique_ptr<T>& slot() {
    static std::unique_ptr<T> p;
    return p;
  }
};

}  // namespace sc
