#pragma once
// A headless game with the service root, the core objects, a player with the repository's
// character (skill catalogue, event receiver, casting controller), the repository's enemy and
// effect templates in the resource catalogue at their indexes, and a map of this test's own: a
// wide ground on layer 8, a first wave of three "Enemies/Enemy0" parked far away (tests move
// them where they need them) and a later wave of one.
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
#include "engine/audio/AudioSource.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "services/KXBootstrapper.h"
#include "services/KXManager.h"

namespace Oxvale::test {

class SpellsTest : public GameOnMapTest {
 protected:
  void SetUp() override {
    StartEngine("spells", 3);
    WriteContent();
    UseContentRoot();
  }

  void WriteContent() {
    std::filesystem::path root = dataDir_ / "content";
    std::filesystem::create_directories(root / "Maps");
    std::ofstream(root / "Maps" / "Map0.json") << R"({
      "name": "Map0",
      "components": [ { "type": "Map", "stepsParent": { "ref": "Steps" } } ],
      "children": [
        { "name": "Ground", "layer": 8, "position": [0, -0.5, 20], "scale": [120, 1, 120],
          "components": [ { "type": "BoxCollider" } ] },
        { "name": "Steps", "children": [
          { "name": "Step0", "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step0/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "A", "position": [-40, 0, 60], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "B", "position": [0, 0, 70], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "C", "position": [40, 0, 60], "rotation": [0, 180, 0] } ] } ] },
          { "name": "Step1", "position": [0, 0, 40],
            "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step1/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "D", "position": [-30, 0, 30], "rotation": [0, 180, 0] } ] } ] } ] } ] })";
  }

  void BuildGame() {
    BuildCore((1 << 9) | (1 << 10), [this](Game&, ResourcesManager& res) {
      res_ = &res;
      const std::pair<int, const char*> projectiles[] = {
          {0, "Effects/FireBall"},    {1, "Effects/EnergyBall"},  {3, "Effects/Vortex"},        {4, "Effects/Kunai"},
          {9, "Effects/BounceBall"},  {22, "Effects/Meteor"},     {24, "Effects/Grenade"},      {25, "Effects/LandMine"},
          {26, "Effects/BubbleMissile"}, {27, "Effects/FlashGrenade"}, {28, "Effects/Whirl"},   {29, "Effects/FearZone"},
          {32, "Effects/KunaiStorm"}};
      res.projectiles.resize(37);
      for (auto& [i, path] : projectiles) res.projectiles[size_t(i)] = sc::Ref<sc::GameObject>(sc::Resources::LoadTemplate(path));
      for (const char* path : {"Effects/FirePunchBoom", "Effects/ImpactPushBoom", "Effects/GroundImpactBoom"})
        res.impacts.emplace_back(sc::Resources::LoadTemplate(path));
    });
    ASSERT_TRUE(game_->map) << "the test map did not load";
    ASSERT_TRUE(chara()) << "no character";
  }
  void Place(Enemy* e, const sc::Vec3& p, float hp = -1) {
    e->transform()->SetPosition(p);
    if (e->rb()) {
      e->rb()->SetVelocity(sc::Vec3(0));
      e->rb()->SetAngularVelocity(sc::Vec3(0));
    }
    if (e->agent()) {
      e->agent()->speed = 0;
      e->agent()->Warp(p);
    }
    if (hp > 0) e->hp = e->_hpBase = hp;
  }
  // Sound players of effect `name` playing now.
  int Playing(const std::string& prefix) {
    int n = 0;
    for (auto* s : world().FindObjectsOfType<sc::AudioSource>())
      if (s->gameObject()->name().rfind("AudioSourceEffects-" + prefix, 0) == 0 && s->isPlaying()) ++n;
    return n;
  }
  ResourcesManager* res_ = nullptr;
};

}  // namespace Oxvale::test
