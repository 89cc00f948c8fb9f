/*
 * Keeps an object's component list, with its Transform at the front, and works out its active
 * state from its own flag and its parent's. Changes of activity on live objects, new parents and
 * added components are passed to the current World.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/World.h"

namespace sc {

GameObject::GameObject(std::string name) : GameObject(std::move(name), 1) {}

GameObject::GameObject(std::string name, size_t componentCount) {
  SetName(std::move(name));
  components_.reserve(componentCount);
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->go_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy(true);
}

void GameObject::UpdateActiveInHierarchy(bool notify) {
  Transform* p = transform_->parent();
  bool now = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
  bool changed = now != activeInHierarchy_;
  // Stored before the World is told, so that hooks, and the children visited below, read the new
  // state.
  activeInHierarchy_ = now;
  if (changed && notify && !dormant_ && !destroying_) World::Current().OnActiveChanged(this, now);
  // A hook may re-parent children, so a walk that raises hooks goes over a copy of the list.
  std::vector<Transform*> copy;
  const std::vector<Transform*>& kids = notify ? (copy = transform_->children()) : transform_->children();
  for (Transform* c : kids) {
    GameObject* g = c->gameObject();
    if (g && g->alive()) g->UpdateActiveInHierarchy(notify);
  }
}

void GameObject::OnParentChanged() {
  if (dormant_) return;
  World::Current().OnParentChanged(this);
  UpdateActiveInHierarchy(true);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* p = c.get();
  p->go_ = this;
  p->SetName(name());
  components_.push_back(std::move(c));
  ++componentsVersion_;
  ++componentsRevision_;
  // Comes last because Awake and OnEnable may run inside this call, and they must find the
  // component listed and the counters already raised.
  World::Current().OnComponentAttached(this, p);
  return p;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.factory) {
    Log::Error(Str("AddComponent: type '", type.name, "' cannot be created"));
    return nullptr;
  }
  return AttachComponent(type.factory());
}

Component* GameObject::GetComponentByName(const std::string& typeName) const {
  for (auto& c : components_) {
    // Climbs the base types, so a base's name also finds a derived component; the first match in
    // list order wins.
    for (const TypeInfo* t = &c->GetType(); t; t = t->base)
      if (t->name == typeName) return c.get();
  }
  return nullptr;
}

void GameObject::RemoveComponent(Component* c) {
  // The Transform cannot be removed, as transform_ points to it without owning it.
  if (c == transform_) return;
  auto it = std::find_if(components_.begin(), components_.end(), [c](auto& u) { return u.get() == c; });
  if (it != components_.end()) {
    // Erasing destroys the component, so the caller's pointer dangles afterwards; no hook is
    // called here.
    components_.erase(it);
    ++componentsVersion_;
    ++componentsRevision_;
  }
}

}  // namespace sc
