#include "GameEntry.h"

#include <cstdio>

#include "bot/PlayBot.h"
#include "engine/core/Random.h"
#include "engine/data/SceneManager.h"
#include "services/KXBootstrapper.h"

namespace Oxvale {

int RunGame(sc::Engine& engine, const sc::CommandLine& cl) {
  // The publisher services exist before any scene component is created.
  Brisklib::KXBootstrapper::ExecuteKXManager();
  std::string scene = cl.scene.empty() ? "Game" : cl.scene;
  if (!sc::SceneManager::LoadSceneNow(scene)) return 1;
  if (cl.bot) {
    // The bot plays through the pointer queue and asks the engine to quit when it is done.
    sc::GameObject* go = engine.world().CreateGameObject("PlayBot");
    sc::DontDestroyOnLoad(go);
    auto* bot = go->AddComponent<PlayBot>();
    bot->levels = cl.levels;
    bot->seed = sc::Random::seed();
    if (!cl.engine.headless && !cl.engine.screenshotPath.empty()) {
      std::string shots = cl.engine.screenshotPath;
      if (shots.size() > 4 && shots.substr(shots.size() - 4) == ".png") shots.resize(shots.size() - 4);
      bot->shotPrefix = shots;
    }
    bot->output = [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };
  }
  return engine.Run(cl.frames);
}

}  // namespace Oxvale
