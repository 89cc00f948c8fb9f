#include "GameEntry.h"

#include "engine/data/SceneManager.h"
#include "services/KXBootstrapper.h"

namespace Oxvale {

int RunGame(sc::Engine& engine, const sc::CommandLine& cl) {
  // The publisher services exist before any scene component is created.
  Brisklib::KXBootstrapper::ExecuteKXManager();
  std::string scene = cl.scene.empty() ? "Game" : cl.scene;
  if (!sc::SceneManager::LoadSceneNow(scene)) return 1;
  return engine.Run(cl.frames);
}

}  // namespace Oxvale
