#pragma once
// A headless engine with the repository's content, a fresh data folder, the service root, and
// the game's core objects (state machine, data, catalogue, camera rig) built the way the game
// scene authors them. Maps come from a content root of the test's own when it needs one.
#include <gtest/gtest.h>

#include "../common/HeadlessGameTest.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "engine/app/Engine.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "services/KXBootstrapper.h"
#include "services/KXManager.h"

namespace Oxvale::test {

class GameCoreTest : public HeadlessGameTest {
 protected:
  void SetUp() override {
    StartEngine("core", 7);
  }

  // `count` empty map templates "Maps/Map<i>" in a content root of this test, searched first.
  void MakeMaps(int count) {
    std::filesystem::path root = dataDir_ / "content";
    std::filesystem::create_directories(root / "Maps");
    for (int i = 0; i < count; ++i)
      std::ofstream(root / "Maps" / ("Map" + std::to_string(i) + ".json"))
          << R"({ "components": [ { "type": "Map" } ], "children": [ { "name": "Steps" } ] })";
    sc::Resources::SetRoots({root, SC_TEST_CONTENT_DIR, SC_TEST_GENERATED_DIR});
  }

  // The game's core objects; Game starts (and enters Home) on the next frame.
  void BuildGame(int numberMaps, int ignoreFirstMapRandom) {
    Brisklib::KXBootstrapper::ExecuteKXManager();
    sc::GameObject* rig = world().CreateDormant("CamRig");
    cam_ = rig->AddComponent<Cam>();
    sc::GameObject* camGo = world().CreateDormant("Main Camera");
    camGo->transform()->SetParent(rig->transform(), false);
    camGo->transform()->SetLocalPosition({0, 2, -3});
    cam_->kxCamera = sc::Ref<sc::Camera>(camGo->AddComponent<sc::Camera>());
    world().Awaken(rig);

    sc::GameObject* g = world().CreateDormant("Game");
    game_ = g->AddComponent<Game>();
    data_ = g->AddComponent<DataManager>();
    res_ = g->AddComponent<ResourcesManager>();
    res_->numberMaps = numberMaps;
    res_->ignoreFirstMapRandom = ignoreFirstMapRandom;
    world().Awaken(g);
  }
  int LoadedMapIndex() const {
    if (!game_->map) return -1;
    std::string n = game_->map->gameObject()->name();  // "Map<i>(Clone)" or "Map<i>"
    return std::stoi(n.substr(3));
  }
  // Plays the current level to its end.
  void PlayAndFinish(bool win) {
    game_->set_state(Game::States::Playing);
    if (win) game_->Win();
    else game_->Lose();
    game_->set_state(Game::States::Home);
  }

  Game* game_ = nullptr;
  DataManager* data_ = nullptr;
  ResourcesManager* res_ = nullptr;
  Cam* cam_ = nullptr;
};

}  // namespace Oxvale::test
