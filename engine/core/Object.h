#pragma once
// Object: anything with an identity that others may refer to across frames (game objects,
// components, assets). The object owns a small shared handle; Ref<T> holds that handle and
// reads null once the object is destroyed. Nobody else shares ownership of a scene object.
#include <cstdint>
#include <memory>
#include <string>

namespace sc {

class Object;
struct TypeInfo;

struct ObjectHandle {
  Object* ptr = nullptr;
  // A handle that names an asset not built yet (a template a field refers to): `ptr` stays
  // null and the first Ref that reads it has it loaded (see Ref::get). Objects' own handles
  // never are.
  bool deferred = false;
};

// Loads the asset a deferred handle names and replaces `h` with the asset's own handle (null
// when it cannot be loaded); returns the asset. The data module installs the loader.
Object* ResolveDeferred(std::shared_ptr<ObjectHandle>& h);
using DeferredLoader = std::shared_ptr<ObjectHandle> (*)(const ObjectHandle& deferred);
void SetDeferredLoader(DeferredLoader loader);

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the process; the "instance number" used in sound keys.
  int GetInstanceID() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  // False once destroyed (after the end of the frame that asked for it).
  bool alive() const { return handle_->ptr != nullptr; }
  const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }
  // Hot loops that keep raw pointers taken from Refs (an animator's bones, the UI's kept
  // trees) mark those objects watched. watchedDestroyed() moves whenever a watched object is
  // destroyed or freed, so while it has not moved every such pointer still names its object and
  // the loop reads no Ref; when it moved, the loop reads its Refs again.
  void Watch() const { watched_ = true; }
  static uint64_t watchedDestroyed() { return watchedDestroyed_; }

 protected:
  // Called by the world when the object is really destroyed: every Ref reads null from now on.
  void MarkDestroyed() {
    if (watched_ && handle_->ptr) ++watchedDestroyed_;
    handle_->ptr = nullptr;
  }
  friend class World;

 private:
  int id_;
  mutable bool watched_ = false;
  std::string name_;
  std::shared_ptr<ObjectHandle> handle_;
  static inline uint64_t watchedDestroyed_ = 0;
};

}  // namespace sc
