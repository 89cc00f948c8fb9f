#pragma once
// KxSceneObjectExtensions: child lookup by name, child creation and component lookup that log
// an error naming the object when nothing is found.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

class KxSceneObjectExtensions {
 public:
  static sc::GameObject* GetChildByName(sc::GameObject* go, const std::string& n, bool assert = true);
  static sc::GameObject* GetChildByNameStart(sc::GameObject* go, const std::string& n, bool assert = true);
  // Depth-first over the whole hierarchy below.
  static sc::GameObject* GetChildByNameRec(sc::GameObject* go, const std::string& n, bool assert = true);
  static std::vector<sc::GameObject*> GetChildrenByNameRec(sc::GameObject* go, const std::string& n, bool assert = true);

  static sc::GameObject* AddChild(sc::GameObject* go, const std::string& n = "");
  // A child carrying a T, named after T when `n` is empty.
  template <class T>
  static T* AddChild(sc::GameObject* go, const std::string& n = "") {
    sc::GameObject* child = AddChild(go, n);
    if (!child) return nullptr;
    T* c = child->AddComponent<T>();
    if (n.empty()) child->SetName(c->GetType().name);
    return c;
  }

  template <class T>
  static T* GetComponentAssert(sc::GameObject* go) {
    T* c = go ? go->GetComponent<T>() : nullptr;
    if (!c) MissingComponent(go);
    return c;
  }
  template <class T>
  static T* GetComponentInChildrenAssert(sc::GameObject* go, bool includeInactive = false) {
    T* c = go ? go->GetComponentInChildren<T>(includeInactive) : nullptr;
    if (!c) MissingComponent(go);
    return c;
  }
  template <class T>
  static T* GetComponentInParentAssert(sc::GameObject* go) {
    T* c = go ? go->GetComponentInParent<T>() : nullptr;
    if (!c) MissingComponent(go);
    return c;
  }

  static void SetLayerRec(sc::GameObject* go, int layer);

 private:
  static void Missing(const sc::GameObject* go, const std::string& n);
  static void MissingComponent(const sc::GameObject* go);
};

}  // namespace Oxvale::Brisklib
