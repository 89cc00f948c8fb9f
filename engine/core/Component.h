#pragma once
// Component: a piece of behaviour or data attached to a GameObject. Behaviour adds the
// `enabled` flag, the lifecycle hooks and the wait sequences. Hooks are empty by default and
// are all called on the main thread by the World, in the frame order documented in
// engine/app/Engine.cpp.
#include <cassert>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace sc {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
 public:
  using ScReflectedSelf = Component;
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const;

  GameObject* gameObject() const { return go_; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // A behaviour that is not a Behaviour is always "enabled".
  virtual bool IsBehaviour() const { return false; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* go_ = nullptr;
};

class Behaviour : public Component {
 public:
  using ScReflectedSelf = Behaviour;
  static const TypeInfo& StaticType();
  const TypeInfo& GetType() const override;
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;
  // The frame and contact hooks (FrameHook, ContactHook bits) its class overrides, from its
  // registered type; every hook for a class that did not register itself (it reports its
  // base's type).
  uint8_t frameHooks() const;
  uint8_t contactHooks() const;
  bool IsBehaviour() const override { return true; }

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  // Physics events, after the physics step, on the behaviours of the collider's object and of
  // its body's object.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // Wait sequences owned by this behaviour: started now (runs to its first wait), dropped
  // without resuming when the behaviour is disabled, deactivated or destroyed.
  CoroutineId StartCoroutine(Task task);
  void StopCoroutine(CoroutineId id);
  void StopAllCoroutines();
  // One-step sequence: calls fn after `delay` seconds (scaled game time unless `unscaled`).
  CoroutineId Invoke(float delay, std::function<void()> fn, bool unscaled = false);

  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  // Bumped whenever the waits are dropped; waits of an older generation never resume.
  uint32_t coroutineGeneration() const { return coGeneration_; }

 private:
  friend class World;
  friend class GameObject;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;   // OnEnable ran and OnDisable has not
  bool inStartQueue_ = false;
  bool destroyCalled_ = false;
  int listIndex_ = -1;          // slot in the world's behaviour list
  uint32_t coGeneration_ = 0;
};

namespace detail {
// A class that registered itself (not one that only inherits a registered base).
template <class T>
concept SelfReflected = requires { typename T::ScReflectedSelf; } && std::is_same_v<typename T::ScReflectedSelf, T>;
template <class T>
concept StaticDowncast = requires(Component* c) { static_cast<T*>(c); };
}  // namespace detail

// `c` as a T, or null. Registered types are told by their type table (one comparison);
// interfaces and unregistered classes fall back to dynamic_cast.
template <class T>
T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else if constexpr (detail::SelfReflected<T> && detail::StaticDowncast<T>) {
    T* p = c->GetType().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
    // Catches a registration whose base is not the class's real base (Debug builds).
    assert(p == dynamic_cast<T*>(c));
    return p;
  } else {
    return dynamic_cast<T*>(c);
  }
}

}  // namespace sc
