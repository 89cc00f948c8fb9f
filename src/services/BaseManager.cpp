#include "services/BaseManager.h"

#include "services/KXManager.h"

namespace Oxvale::Brisklib {

sc::Ref<KXManager> BaseManager::KXMANAGER;
sc::Ref<Ads> BaseManager::CROSSPROMO;

SC_REGISTER(BaseManager, sc::Behaviour) {}

KXManager* BaseManager::kxManager() const { return KXMANAGER.get(); }
void BaseManager::SetKxManager(KXManager* m) { KXMANAGER = sc::Ref<KXManager>(m); }

void BaseManager::OnApplicationQuit() { isQuitting = true; }

void BaseManager::OnDestroy() {
  // The world also tells us it is shutting down, in case the quit hook did not reach us.
  if (isQuitting || sc::World::Current().isQuitting()) return;
  OnDestroyNotQuitting();
}

}  // namespace Oxvale::Brisklib
