#include "services/AResourcesManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "services/KXManager.h"

namespace Oxvale::Brisklib {

void AResourcesManager::UnloadUnusedAssets() {
  // Cached assets are shared by every user and freed with the engine; nothing is held only by
  // this loader, so there is nothing unused to release early.
  sc::Log::Debug("[Brisklib - Ressource Loader] UnloadUnusedAssets: assets stay cached until shutdown");
}

void AResourcesManager::DebugLog(const std::string& message) {
  KXManager* m = KXManager::instance.get();
  if (!m || !m->kxConfig || !HasFlag(m->kxConfig->activeLogs, KXLogCategories::GUResourceLoad)) return;
  sc::Log::Info("[Brisklib - Ressource Loader] " + message);
}

bool AResourcesManager::Exists(const std::string& path, std::type_index type) {
  return sc::Resources::FindFile(path, sc::Resources::ExtensionsOf(type)).has_value();
}

std::string AResourcesManager::KindName(std::type_index type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string n = (status == 0 && d) ? d.get() : type.name();
  auto pos = n.rfind("::");
  return pos == std::string::npos ? n : n.substr(pos + 2);
}

}  // namespace Oxvale::Brisklib
