#pragma once
// GameObject: a named node of the scene with a Transform, an ordered list of components, a layer
// (0..31), a tag and an active flag. The World owns every GameObject; parents do not own their
// children (the hierarchy is the Transform's), but destroying a parent destroys its children.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace sc {

class World;

class alignas(64) GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  // With room for `componentCount` components, the Transform included (copies know theirs).
  GameObject(std::string name, size_t componentCount);
  ~GameObject() override;

  Transform* transform() const { return transform_; }
  int layer() const { return layer_; }
  void SetLayer(int l) {
    const int n = l < 0 ? 0 : (l > 31 ? 31 : l);
    if (n != layer_) ++layersVersion_;
    layer_ = n;
  }
  // Bumped whenever an object's layer changes, so that what reads layers at every step can
  // pass them over while none changed.
  static uint64_t layersVersion() { return layersVersion_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs OnEnable/OnDisable on every component whose activity changes (parents first).
  void SetActive(bool active);

  // True for objects of a loaded template (never updated; only copied by Instantiate).
  bool isTemplate() const { return dormant_; }

  // Adds a component; on a live active object its Awake and OnEnable run before this returns.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* p = c.get();
    AttachComponent(std::move(c));
    return p;
  }
  Component* AddComponent(const TypeInfo& type);
  Component* AttachComponent(std::unique_ptr<Component> c);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Bumped whenever a component is added to or removed from any object (componentsVersion) or
  // this one (componentsRevision), so that what is worked out from components can be kept
  // until they change.
  static uint64_t componentsVersion() { return componentsVersion_; }
  uint32_t componentsRevision() const { return componentsRevision_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* p = ComponentCast<T>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    AppendComponents(out);
    return out;
  }
  template <class T>
  void AppendComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* p = ComponentCast<T>(c.get())) out.push_back(p);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Adds to `out` without building a list per level of the tree.
  template <class T>
  void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  Component* GetComponentByName(const std::string& typeName) const;

  // Internal: used by the world and the loaders.
  void SetDormant(bool d) { dormant_ = d; }
  bool dontDestroyOnLoad() const { return dontDestroy_; }
  void UpdateActiveInHierarchy(bool notify);
  void RemoveComponent(Component* c);
  bool destroying() const { return destroying_; }

 private:
  friend class World;
  friend class Transform;
  void OnParentChanged();
  // What frame loops read of an object (its components, transform, layer and active flags)
  // shares the line after the object header; the tag and the store slot follow.
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
  static inline uint64_t componentsVersion_ = 0;
  static inline uint64_t layersVersion_ = 0;
  uint32_t componentsRevision_ = 0;
  int layer_ = 0;
  Transform* transform_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dormant_ = true;  // not yet part of the live scene
  bool dontDestroy_ = false;
  bool destroying_ = false;
  bool isRoot_ = false;  // listed among the world's roots
  size_t storeSlot_ = 0;  // its place in the world's store
  std::string tag_ = "Untagged";
};

// ---- component templates needing GameObject --------------------------------------------------

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* p = GetComponent<T>()) return p;
  for (int i = 0; i < transform_->childCount(); ++i) {
    if (auto* p = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
  }
  return nullptr;
}
template <class T>
void GameObject::AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  AppendComponents(out);
  for (Transform* c : transform_->children()) c->gameObject()->AppendComponentsInChildren(out, includeInactive);
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  AppendComponentsInChildren(out, includeInactive);
  return out;
}
template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent()) {
    if (auto* p = t->gameObject()->GetComponent<T>()) return p;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return go_ ? go_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return go_ ? go_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return go_ ? go_->GetComponentInParent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return go_ ? go_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace sc
