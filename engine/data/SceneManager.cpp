/*
 * Swaps one scene for another, at once or at the end of the frame. LoadScene only notes the name
 * and sets a flag; ProcessPending clears that flag and passes the name to LoadSceneNow, which does
 * the swap.
 */
#include "engine/data/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/data/TemplateLoader.h"

namespace sc {

namespace {
std::string g_active;
std::string g_pending;
bool g_hasPending = false;
}  // namespace

// A second request before ProcessPending runs replaces the first.
void SceneManager::LoadScene(const std::string& name) {
  g_pending = name;
  g_hasPending = true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  const Json* j = Resources::LoadJson("Scenes/" + name);
  // Checked before anything is destroyed, so a failed load leaves the current objects in place.
  if (!j) {
    Log::Error(Str("scene '", name, "' cannot be loaded; keeping the current one"));
    return false;
  }
  World& w = World::Current();
  w.DestroySceneObjects();
  int errors = 0;
  auto roots = TemplateLoader::BuildScene(*j, "Scenes/" + name + ".json", &errors);
  g_active = name;
  for (GameObject* r : roots) w.Awaken(r);
  Log::Info(Str("scene '", name, "' loaded (", roots.size(), " objects", errors ? Str(", ", errors, " errors") : "", ")"));
  onSceneLoaded().Raise(name);
  return true;
}

const std::string& SceneManager::activeScene() { return g_active; }
bool SceneManager::HasPendingLoad() { return g_hasPending; }

void SceneManager::ProcessPending() {
  if (!g_hasPending) return;
  // Cleared before loading, so a LoadScene call made during the load stays pending.
  g_hasPending = false;
  LoadSceneNow(g_pending);
}

Event<const std::string&>& SceneManager::onSceneLoaded() {
  static Event<const std::string&> e;
  return e;
}

}  // namespace sc
