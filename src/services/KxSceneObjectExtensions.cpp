/*
 * Searches the children of a scene object by name, creates children and sets layers over a
 * hierarchy. The direct lookups scan one level, while the recursive ones share Collect, which
 * gathers matches into a list supplied by the caller. A failed search returns null or an empty
 * list, and the assert argument only decides whether an error is logged as well.
 */
#include "services/KxSceneObjectExtensions.h"

namespace Oxvale::Brisklib {

namespace {
// Adds a matching child before looking below it, and never tests go itself, which must not be
// null. With firstOnly, out must start empty, since any item in it ends the search.
void Collect(sc::GameObject* go, const std::string& n, std::vector<sc::GameObject*>& out, bool firstOnly) {
  sc::Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    sc::GameObject* c = t->GetChild(i)->gameObject();
    if (c->name() == n) {
      out.push_back(c);
      if (firstOnly) return;
    }
    Collect(c, n, out, firstOnly);
    // Passes an early stop up through the outer levels of the recursion.
    if (firstOnly && !out.empty()) return;
  }
}
}  // namespace

void KxSceneObjectExtensions::Missing(const sc::GameObject* go, const std::string& n) {
  sc::Log::Error((go ? go->name() : std::string("<none>")) + " do not have object " + n);
}

void KxSceneObjectExtensions::MissingComponent(const sc::GameObject* go) {
  sc::Log::Error((go ? go->name() : std::string("<none>")) + " do not have the component asked for");
}

sc::GameObject* KxSceneObjectExtensions::GetChildByName(sc::GameObject* go, const std::string& n, bool assert) {
  if (go) {
    sc::Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
      if (t->GetChild(i)->gameObject()->name() == n) return t->GetChild(i)->gameObject();
  }
  if (assert) Missing(go, n);
  return nullptr;
}

// Matches a prefix; the first child in sibling order wins, and an empty prefix matches the first
// child.
sc::GameObject* KxSceneObjectExtensions::GetChildByNameStart(sc::GameObject* go, const std::string& n, bool assert) {
  if (go) {
    sc::Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
      if (t->GetChild(i)->gameObject()->name().starts_with(n)) return t->GetChild(i)->gameObject();
  }
  if (assert) Missing(go, n);
  return nullptr;
}

// Depth comes before breadth: a match deep under the first child is returned ahead of a direct
// match that is a later sibling.
sc::GameObject* KxSceneObjectExtensions::GetChildByNameRec(sc::GameObject* go, const std::string& n, bool assert) {
  std::vector<sc::GameObject*> found;
  if (go) Collect(go, n, found, true);
  if (found.empty()) {
    if (assert) Missing(go, n);
    return nullptr;
  }
  return found.front();
}

std::vector<sc::GameObject*> KxSceneObjectExtensions::GetChildrenByNameRec(sc::GameObject* go, const std::string& n, bool assert) {
  std::vector<sc::GameObject*> found;
  if (go) Collect(go, n, found, false);
  if (found.empty() && assert) Missing(go, n);
  return found;
}

sc::GameObject* KxSceneObjectExtensions::AddChild(sc::GameObject* go, const std::string& n) {
  if (!go) return nullptr;
  return sc::World::Current().CreateGameObject(n.empty() ? "GameObject" : n, go->transform());
}

// Unlike the name searches, this includes go itself.
void KxSceneObjectExtensions::SetLayerRec(sc::GameObject* go, int layer) {
  if (!go) return;
  go->SetLayer(layer);
  sc::Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) SetLayerRec(t->GetChild(i)->gameObject(), layer);
}

}  // namespace Oxvale::Brisklib
