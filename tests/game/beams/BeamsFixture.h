#pragma once
// A headless game over a map of this test's own: a wide walkable ground on layer 8, a first wave of three
// "Enemies/Enemy0" and one shield bearer "Enemies/Enemy0Shield" parked far apart (tests move
// them where they need them), and a later wave of one. The caster stands at the origin facing
// +z, so its aim point rests 25 ahead on the ground.
#include <gtest/gtest.h>

#include "../common/GameOnMapTest.h"

#include <filesystem>
#include <fstream>

#include "core/Step.h"
#include "engine/prefs/PlayerPrefs.h"

namespace Oxvale::test {

class BeamsTest : public GameOnMapTest {
 protected:
  void SetUp() override {
    StartEngine("beams", 9);
    WriteContent();
    UseContentRoot();
  }

  void WriteContent() {
    std::filesystem::path root = ContentRoot();
    std::filesystem::create_directories(root / "Maps");
    std::filesystem::create_directories(root / "Characters");
    std::ofstream(root / "Characters" / "Chara0.json") << R"({
      "name": "Chara0", "components": [ { "type": "Character" }, { "type": "AnimEvent" } ],
      "children": [ { "name": "Body", "tag": "Player",
        "components": [ { "type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2 } ] } ] })";
    std::ofstream(root / "Maps" / "Map0.json") << R"({
      "name": "Map0",
      "components": [ { "type": "Map", "stepsParent": { "ref": "Steps" } },
                      { "type": "NavMeshSurface", "layerMask": 256 } ],
      "children": [
        { "name": "Ground", "layer": 8, "position": [0, -0.5, 20], "scale": [120, 1, 120],
          "components": [ { "type": "BoxCollider" } ] },
        { "name": "Steps", "children": [
          { "name": "Step0", "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step0/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "A", "position": [-40, 0, 60], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "B", "position": [0, 0, 70], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "C", "position": [40, 0, 60], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0Shield", "name": "S", "position": [-40, 0, 30], "rotation": [0, 180, 0] } ] } ] },
          { "name": "Step1", "position": [0, 0, 50],
            "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step1/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "D", "position": [-20, 0, 20], "rotation": [0, 180, 0] } ] } ] } ] } ] })";
  }

  void BuildGame() {
    // The aim passes through enemies, so waiting spells stay put while enemies walk under them.
    BuildCore(1 << 9);
    ASSERT_TRUE(game_->map) << "the test map did not load";
  }
  Step* Wave0() const { return game_->map->CurrentStep(); }
  template <class T>
  static T* Of(sc::GameObject* go) {
    return go ? go->GetComponent<T>() : nullptr;
  }
};

}  // namespace Oxvale::test
