#pragma once
// A headless game with the service root, the core objects, a player, the repository's enemy
// and effect templates, and a small map of this test's own: a ground the navigation mesh bakes
// from, a first wave of two "Enemies/Enemy0" 12 units in front of the character, and a later
// wave of one. The character is a bare one: a kinematic capsule tagged "Player", as the
// authored characters carry it.
#include <gtest/gtest.h>

#include "../common/GameOnMapTest.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "core/Step.h"
#include "enemies/Enemy.h"
#include "enemies/FxDictionnary.h"
#include "engine/app/Engine.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "services/KXBootstrapper.h"
#include "services/KXManager.h"

namespace Oxvale::test {

class EnemyTest : public GameOnMapTest {
 protected:
  void SetUp() override {
    StartEngine("enemies", 11);
    WriteContent();
    UseContentRoot();
  }

  void WriteContent() {
    std::filesystem::path root = dataDir_ / "content";
    std::filesystem::create_directories(root / "Maps");
    std::filesystem::create_directories(root / "Characters");
    std::ofstream(root / "Characters" / "Chara0.json") << R"({
      "name": "Chara0", "tag": "Player",
      "components": [ { "type": "Character" },
                      { "type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.4, "height": 1.9 },
                      { "type": "Rigidbody", "isKinematic": true, "useGravity": false } ] })";
    std::ofstream(root / "Maps" / "Map0.json") << R"({
      "name": "Map0",
      "components": [ { "type": "Map", "stepsParent": { "ref": "Steps" } },
                      { "type": "NavMeshSurface", "layerMask": 256 } ],
      "children": [
        { "name": "Ground", "layer": 8, "position": [0, -0.5, 15], "scale": [30, 1, 50],
          "components": [ { "type": "BoxCollider" } ] },
        { "name": "Steps", "children": [
          { "name": "Step0", "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step0/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "A", "position": [-2, 0, 12], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "B", "position": [2, 0, 12], "rotation": [0, 180, 0] } ] } ] },
          { "name": "Step1", "position": [0, 0, 20],
            "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step1/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "C", "position": [0, 0, 12], "rotation": [0, 180, 0] } ] } ] } ] } ] })";
  }

  // The game scene's objects, the effect table, and the map loaded by entering Home.
  void BuildGame(Difficulty difficulty = Difficulty::normal) {
    BuildCore(0, [difficulty](Game& game, ResourcesManager&) { game.currentDifficulty = difficulty; });
    ASSERT_TRUE(game_->map) << "the test map did not load";
  }

  Step* StepAt(int i) const { return game_->map->steps.size() > size_t(i) ? game_->map->steps[size_t(i)].get() : nullptr; }
};

}  // namespace Oxvale::test
