#pragma once
// World: owns every GameObject of the running program (scene objects and loaded templates),
// the lifecycle lists, the wait sequences, the clocks and the end-of-frame destruction queue.
// One world is current at a time (World::Current()); the Engine drives its phases in the frame
// order written in engine/app/Engine.cpp. Everything here runs on the main thread.
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace sc {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull();
  void MakeCurrent();

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  // A live, active object (at the root, or under `parent`).
  GameObject* CreateGameObject(const std::string& name = "GameObject", Transform* parent = nullptr);
  // An object outside the live scene, for loaders building a tree before it is brought to life.
  GameObject* CreateDormant(const std::string& name);
  // Copies a tree without bringing it to life; `ctx` receives the source → copy map.
  GameObject* CloneDormant(const GameObject* src, CloneContext* ctx = nullptr);
  // Brings a dormant tree to life: Awake (then OnEnable when enabled) of every component of the
  // active objects, parents first, in component order; puts the tree at the root if unparented.
  void Awaken(GameObject* root);

  // Copies a template (or any object) tree. References inside the tree are remapped to the copy,
  // references outside are kept. Awake/OnEnable have run when this returns; Start runs before
  // the copy's first FixedUpdate/Update.
  GameObject* Instantiate(const GameObject* tmpl, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject* tmpl, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

  // Destroys at the end of the frame (or after `delay` seconds of scaled time).
  void Destroy(Object* o, float delay = 0);
  // Destroys now: OnDisable, then OnDestroy, of the object and its children, then frees them.
  void DestroyImmediate(Object* o);
  void DontDestroyOnLoad(GameObject* go);
  // Destroys every root that is not marked DontDestroyOnLoad, immediately.
  void DestroySceneObjects();
  // Destroys everything (end of program).
  void DestroyAll();
  // At the end of the process: OnDisable and OnDestroy of every live object, as DestroyAll
  // calls them, but nothing is unlinked or freed. The world is unusable afterwards; only a
  // process about to end calls this (its memory goes back to the system with it).
  void DestroyAllWithoutFreeing();

  const std::vector<GameObject*>& roots() const { return roots_; }
  // A live object by name ("Name") or path ("Root/Child/Leaf"); active objects only.
  GameObject* Find(const std::string& path) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* r : roots_)
      if (T* p = r->GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* r : roots_) r->AppendComponentsInChildren(out, includeInactive);
    return out;
  }
  size_t objectCount() const { return store_.size(); }
  size_t behaviourCount() const;

  // Calls the operation `name` on every component of `go` that publishes it. Returns how many
  // received it; none is only a debug log line.
  int SendMessage(GameObject* go, const std::string& name, const MessageArg& arg = {});

  // Frame phases (the Engine calls them in order).
  void AdvanceTime(float unscaledDelta);
  void RunStarts();
  void RunFixedUpdate();
  void RunFixedWaits();
  void RunUpdate();
  void RunWaits();
  void RunLateUpdate();
  void RunEndOfFrame();
  void BroadcastApplicationPause(bool paused);
  void BroadcastApplicationFocus(bool focused);
  void BroadcastApplicationQuit();

  bool isQuitting() const { return quitting_; }
  void SetQuitting(bool q) { quitting_ = q; }

  // Wait sequences (Behaviour forwards here).
  CoroutineId StartCoroutine(Behaviour* owner, Task task);
  CoroutineId Invoke(Behaviour* owner, float delay, std::function<void()> fn, bool unscaled);
  void StopCoroutine(CoroutineId id);
  size_t pendingCoroutines() const;

  // Internal notifications.
  void OnComponentAttached(GameObject* go, Component* c);
  void OnActiveChanged(GameObject* go, bool nowActive);
  void OnBehaviourEnabledChanged(Behaviour* b);
  void OnParentChanged(GameObject* go);
  // Bumped whenever a live object changes parent (physics re-resolves which body owns a collider).
  // Bumped when a parent, a sibling order or the list of roots changes.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void NoteHierarchyChanged() { ++hierarchyVersion_; }

 private:
  struct CloneJob;
  struct CoEntry {
    CoroutineId id = 0;
    std::shared_ptr<ObjectHandle> owner;
    Behaviour* ownerRaw = nullptr;
    uint32_t generation = 0;
    Task::Handle root;                 // empty for a plain callback
    std::function<void()> callback;
    WaitState wait;                    // for callbacks
    bool cancelled = false;
  };
  void CallAwakeEnable(GameObject* go);
  void EnableBehaviour(Behaviour* b);
  void DisableBehaviour(Behaviour* b);
  void Register(Behaviour* b);
  void Unregister(Behaviour* b);
  void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);
  void DestroyGameObjectNow(GameObject* go);
  void RunDestroyHooks(const std::vector<GameObject*>& nodes);
  void DestroyComponentNow(Component* c);
  bool EntryValid(const CoEntry& e) const;
  bool WaitDone(const WaitState& w) const;
  void RunCoroutinePass(bool fixed);
  void ReleaseEntry(CoEntry& e);
  void AddRoot(GameObject* go);
  void RemoveRoot(GameObject* go);

  TimeState time_;
  // Every object, each knowing its slot (GameObject::storeSlot_).
  std::vector<std::unique_ptr<GameObject>> store_;
  GameObject* CreateDormant(const std::string& name, size_t componentCount);
  void Unstore(GameObject* go);
  std::vector<GameObject*> roots_;
  std::vector<Behaviour*> behaviours_;
  // Beside each slot of behaviours_: the frame hooks (FrameHook bits) its class overrides.
  std::vector<uint8_t> behaviourFlags_;
  // Per hook (FixedUpdate, Update, LateUpdate), the behaviours whose class overrides it, in
  // registration order: most behaviours (renderers, colliders, bodies, sources) have none, and
  // the frame loops walk only these.
  struct HookList {
    std::vector<Behaviour*> list;
    size_t holes = 0;
    size_t firstHole = SIZE_MAX;  // nothing before it moves when the holes close
  };
  HookList hookLists_[3];
  // Beside each slot of behaviours_: its index in each hook list it is in.
  std::vector<std::array<uint32_t, 3>> hookSlots_;
  void RunHook(int hook, const char* what, void (Behaviour::*fn)());
  size_t behaviourHoles_ = 0;
  size_t behaviourFirstHole_ = SIZE_MAX;
  std::vector<Ref<Behaviour>> startQueue_;
  std::vector<CoEntry> coroutines_;
  CoroutineId nextCoroutine_ = 1;
  std::vector<std::shared_ptr<ObjectHandle>> pendingDestroy_;
  struct Delayed {
    std::shared_ptr<ObjectHandle> h;
    double at;
  };
  std::vector<Delayed> delayedDestroy_;
  bool quitting_ = false;
  uint64_t hierarchyVersion_ = 0;
  World* previous_ = nullptr;
};

// Shorthands on the current world.
inline GameObject* Instantiate(const GameObject* t, Transform* parent = nullptr) { return World::Current().Instantiate(t, parent); }
inline GameObject* Instantiate(const GameObject* t, const Vec3& p, const Quat& r, Transform* parent = nullptr) {
  return World::Current().Instantiate(t, p, r, parent);
}
// Copies the tree of a component's object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T* comp, const Vec3& p, const Quat& r, Transform* parent = nullptr) {
  if (!comp) return nullptr;
  GameObject* src = comp->gameObject();
  GameObject* copy = World::Current().Instantiate(src, p, r, parent);
  return copy ? copy->GetComponent<T>() : nullptr;
}
template <class T>
T* Instantiate(const T* comp, Transform* parent = nullptr) {
  if (!comp) return nullptr;
  GameObject* copy = World::Current().Instantiate(comp->gameObject(), parent);
  return copy ? copy->GetComponent<T>() : nullptr;
}
inline void Destroy(Object* o, float delay = 0) { World::Current().Destroy(o, delay); }
inline void DestroyImmediate(Object* o) { World::Current().DestroyImmediate(o); }
inline void DontDestroyOnLoad(GameObject* go) { World::Current().DontDestroyOnLoad(go); }
inline int SendMessage(GameObject* go, const std::string& name, const MessageArg& arg = {}) {
  return World::Current().SendMessage(go, name, arg);
}

}  // namespace sc
