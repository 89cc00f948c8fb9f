#pragma once
// The real game scene ("Scenes/Game": rig with the cut-scene camera, HUD, menus, effect table)
// with the real "Characters/Chara0" and "Enemies/Enemy0", on a map of this test's own: a ground
// the navigation mesh bakes from, a first wave of `n` enemies 9 to 12 units ahead, and a second
// step 20 units on whose single enemy stands far away.
#include <gtest/gtest.h>

#include "../common/HeadlessGameTest.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Step.h"
#include "enemies/Enemy.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/KXBootstrapper.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale::test {

class UltimateTest : public HeadlessGameTest {
 protected:
  void SetUp() override { StartEngine("ultimates", 5); }

  // Writes the map with `n` enemies in the first wave, loads the game scene, enters Playing and
  // lets the wave start.
  void StartLevel(int n) {
    std::string wave;
    for (int i = 0; i < n; ++i) {
      if (i) wave += ",";
      const float x = -3.0f + 6.0f * float(i) / float(n > 1 ? n - 1 : 1);
      wave += R"({ "template": "Enemies/Enemy0", "name": "E)" + std::to_string(i) + R"(", "position": [)" +
              std::to_string(n > 1 ? x : 0.0f) + ", 0, " + std::to_string(9 + i % 4) + R"(], "rotation": [0, 180, 0] })";
    }
    const std::filesystem::path maps = ContentRoot() / "Maps";
    std::filesystem::create_directories(maps);
    for (int m = 0; m < 3; ++m)
      std::ofstream(maps / ("Map" + std::to_string(m) + ".json")) << R"({
        "name": "UltMap",
        "components": [ { "type": "Map", "stepsParent": { "ref": "Steps" } },
                        { "type": "NavMeshSurface", "layerMask": 256 } ],
        "children": [
          { "name": "Ground", "layer": 8, "position": [0, -0.5, 30], "scale": [40, 1, 90],
            "components": [ { "type": "BoxCollider" } ] },
          { "name": "Steps", "children": [
            { "name": "Step0", "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step0/Enemies" } } ],
              "children": [ { "name": "Enemies", "children": [ )" + wave + R"( ] } ] },
            { "name": "Step1", "position": [0, 0, 20], "rotation": [0, 10, 0],
              "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step1/Enemies" } } ],
              "children": [ { "name": "Enemies", "children": [
                { "template": "Enemies/Enemy0", "name": "Far", "position": [0, 0, 40], "rotation": [0, 180, 0] } ] } ] } ] } ] })";
    UseContentRoot();
    Brisklib::KXBootstrapper::ExecuteKXManager();
    ASSERT_TRUE(sc::SceneManager::LoadSceneNow("Game"));
    Frame(2);  // Home: the map is built, its mesh baked, the character created
    ASSERT_TRUE(game() && game()->map && chara() && um()) << "the game scene did not come up";
    game()->set_state(Game::States::Playing);
    Seconds(0.4f);  // the wave starts 0.25 s after Playing
    ASSERT_EQ(int(step0()->enemies.size()), n);
  }

  // Fills the gauge as kills do and waits for the ready state (0.5 s later).
  void FillGauge() {
    hud()->AddUltimatePoints(100);
    Seconds(0.6f);
    ASSERT_TRUE(hud()->_ultimateReady);
    ASSERT_TRUE(Active(hud()->bUltimate.get()));
  }

  Game* game() const { return KXBehaviour::GAME.get(); }
  MenuGame* hud() const { return game() ? game()->menuGame.get() : nullptr; }
  Player* player() const { return KXBehaviour::PLAYER.get(); }
  Character* chara() const { return player() ? player()->Character() : nullptr; }
  UltimateManager* um() const { return chara() ? chara()->ultimateManager.get() : nullptr; }
  Cam* cam() const { return KXBehaviour::CAM.get(); }
  Step* step0() const { return game()->map->CurrentStep(); }
  float Fill() const { return hud()->ultimateFill->fillAmount; }

  static bool Active(const sc::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  static bool Active(const sc::GameObject* g) { return g && g->activeInHierarchy(); }
  bool MainCameraOn() const { return cam()->kxCamera && Active(cam()->kxCamera.get()); }
  bool CutsceneOn() const { return Active(cam()->camCutscene.get()); }
  bool PointsShown() const {
    for (auto& b : hud()->skillButtons)
      if (!Active(b.get())) return false;
    return !hud()->skillButtons.empty();
  }
  static float Dist(const sc::Vec3& a, const sc::Vec3& b) { return glm::length(a - b); }

  // Was this sound asked for since the start (or since it was forgotten)?
  static bool Played(const std::string& sound) {
    auto* sm = KXBehaviour::KXMANAGER ? KXBehaviour::KXMANAGER->soundManager.get() : nullptr;
    if (!sm) return false;
    auto it = sm->effects().find(sound);
    return it != sm->effects().end() && it->second;
  }
};

}  // namespace Oxvale::test
