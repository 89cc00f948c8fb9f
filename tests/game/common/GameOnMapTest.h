#pragma once
// A headless game over the test's own map "Maps/Map0": the service root, a camera rig, the
// player (who gets the repository's or the test's "Characters/Chara0" on the first step), the
// named effect table and the state machine with its data and catalogue. Tests then play the
// level and reach enemies by name.
#include <functional>
#include <string>

#include "HeadlessGameTest.h"
#include "casting/Character.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "enemies/Enemy.h"
#include "enemies/FxDictionnary.h"
#include "engine/render/Camera.h"
#include "services/KXBootstrapper.h"

namespace Oxvale::test {

class GameOnMapTest : public HeadlessGameTest {
 protected:
  // `configure` sets up the state machine and the catalogue before they wake.
  void BuildCore(int ignoreTargetLayer, const std::function<void(Game&, ResourcesManager&)>& configure = {}) {
    Brisklib::KXBootstrapper::ExecuteKXManager();
    sc::GameObject* rig = world().CreateDormant("CamRig");
    cam_ = rig->AddComponent<Cam>();
    sc::GameObject* camGo = world().CreateDormant("Main Camera");
    camGo->transform()->SetParent(rig->transform(), false);
    cam_->kxCamera = sc::Ref<sc::Camera>(camGo->AddComponent<sc::Camera>());
    world().Awaken(rig);

    sc::GameObject* p = world().CreateDormant("Player");
    player_ = p->AddComponent<Player>();
    player_->ignoreTargetLayer = ignoreTargetLayer;
    world().Awaken(p);

    sc::Instantiate(sc::Resources::LoadTemplate(FxDictionnary::kTemplatePath));

    sc::GameObject* g = world().CreateDormant("Game");
    game_ = g->AddComponent<Game>();
    g->AddComponent<DataManager>();
    auto* res = g->AddComponent<ResourcesManager>();
    res->numberMaps = 1;
    if (configure) configure(*game_, *res);
    world().Awaken(g);
    Frame(2);  // Home: the map is built and its mesh baked
  }
  // Playing: the first wave starts 0.25 s later.
  void Play() {
    game_->set_state(Game::States::Playing);
    Seconds(0.35f);
  }
  // Puts an enemy somewhere at once, at rest and standing still, with a fresh hit-point pool.
  void Place(Enemy* e, const sc::Vec3& p, float hp = -1) {
    e->transform()->SetPosition(p);
    if (e->rb()) {
      e->rb()->SetVelocity(sc::Vec3(0));
      e->rb()->SetAngularVelocity(sc::Vec3(0));
    }
    if (e->agent()) e->agent()->speed = 0;
    if (hp > 0) e->hp = e->_hpBase = hp;
  }
  Enemy* EnemyNamed(const std::string& n) const {
    for (Enemy* e : game_->map->GetComponentsInChildren<Enemy>(true))
      if (e->gameObject()->name() == n) return e;
    return nullptr;
  }
  // An effect template copied under the map at a world placement.
  sc::GameObject* Spawn(const std::string& path, const sc::Vec3& p, const sc::Quat& r = sc::Quat(1, 0, 0, 0)) {
    sc::GameObject* tmpl = sc::Resources::LoadTemplate(path);
    EXPECT_TRUE(tmpl) << path;
    if (!tmpl) return nullptr;
    return sc::Instantiate(tmpl, p, r, game_->map->transform());
  }
  Character* chara() const { return player_->Character(); }

  Game* game_ = nullptr;
  Player* player_ = nullptr;
  Cam* cam_ = nullptr;
};

}  // namespace Oxvale::test
