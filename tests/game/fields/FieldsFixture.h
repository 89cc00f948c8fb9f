#pragma once
// A headless game with the service root, the core objects, a player whose character carries
// the animation-event receiver, the repository's enemy and effect templates, and a map of this
// test's own: a wide ground on layer 8, a first wave of three "Enemies/Enemy0" parked far
// away (tests move them where they need them) and a later wave of one.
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
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "services/KXBootstrapper.h"
#include "services/KXManager.h"

namespace Oxvale::test {

class FieldsTest : public GameOnMapTest {
 protected:
  void SetUp() override {
    StartEngine("fields", 5);
    WriteContent();
    UseContentRoot();
  }

  void WriteContent() {
    std::filesystem::path root = dataDir_ / "content";
    std::filesystem::create_directories(root / "Maps");
    std::filesystem::create_directories(root / "Characters");
    std::ofstream(root / "Characters" / "Chara0.json") << R"({
      "name": "Chara0", "components": [ { "type": "Character" }, { "type": "AnimEvent" } ],
      "children": [ { "name": "Body", "tag": "Player",
        "components": [ { "type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2 } ] } ] })";
    std::ofstream(root / "Maps" / "Map0.json") << R"({
      "name": "Map0",
      "components": [ { "type": "Map", "stepsParent": { "ref": "Steps" } } ],
      "children": [
        { "name": "Ground", "layer": 8, "position": [0, -0.5, 20], "scale": [80, 1, 80],
          "components": [ { "type": "BoxCollider" } ] },
        { "name": "Steps", "children": [
          { "name": "Step0", "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step0/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "A", "position": [-30, 0, 50], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "B", "position": [0, 0, 55], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "C", "position": [30, 0, 50], "rotation": [0, 180, 0] } ] } ] },
          { "name": "Step1", "position": [0, 0, 40],
            "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step1/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "D", "position": [-20, 0, 20], "rotation": [0, 180, 0] } ] } ] } ] } ] })";
  }

  void BuildGame() {
    // The aim passes through enemies, so fields stay put while enemies walk under them.
    BuildCore(1 << 9);
    ASSERT_TRUE(game_->map) << "the test map did not load";
  }
};

}  // namespace Oxvale::test
