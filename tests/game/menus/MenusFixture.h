#pragma once
// A headless engine with the repository's content and the service root, and a small game scene
// of the test's own: the state machine, data, catalogue, player and camera rig, and the four
// menu templates under one screen-space canvas, as the game scene instances them. Maps without
// steps and a bare character stand in for the real ones, so only the menus act.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "engine/app/Engine.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Pointer.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/StandInAds.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "menus/MenuHome.h"
#include "menus/MenuLose.h"
#include "menus/MenuWin.h"
#include "services/AdsManager.h"
#include "services/KXBootstrapper.h"
#include "services/KXManager.h"
#include "services/SoundElement.h"
#include "services/SoundManager.h"

namespace Oxvale::test {

inline const char* kMenusScene = R"({ "objects": [
  { "name": "Game", "components": [
      { "type": "Game", "menuHome": {"ref": "Canvas/MenuHome"}, "menuGame": {"ref": "Canvas/HUD"},
        "menuLose": {"ref": "Canvas/MenuLose"}, "menuWin": {"ref": "Canvas/MenuWin"},
        "dexManager": {"ref": "Canvas/MenuHome/BaseDex"} },
      { "type": "DataManager" },
      { "type": "ResourcesManager", "numberMaps": 3, "ignoreFirstMapRandom": 1 } ] },
  { "name": "Player", "components": [ { "type": "Player",
      "_textCoin": {"ref": "Canvas/HUD/CoinText"}, "_iCoin": {"ref": "Canvas/HUD/CoinIcon"} } ] },
  { "name": "CamRig", "components": [ { "type": "Cam", "kxCamera": {"ref": "CamRig/Main Camera"} } ],
    "children": [ { "name": "Main Camera", "position": [0, 2, -3], "components": [ { "type": "Camera" } ] } ] },
  { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas", "match": 0.5 } ],
    "children": [
      { "template": "UI/HUD", "name": "HUD", "active": false },
      { "template": "UI/MenuWin", "name": "MenuWin", "active": false },
      { "template": "UI/MenuLose", "name": "MenuLose", "active": false },
      { "template": "UI/MenuHome", "name": "MenuHome" } ] } ] })";

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = std::filesystem::path(::testing::TempDir()) / ("sealcast-menus-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    const std::filesystem::path content = dir_ / "content";
    std::filesystem::create_directories(content / "Maps");
    std::filesystem::create_directories(content / "Characters");
    std::filesystem::create_directories(content / "Scenes");
    for (int i = 0; i < 3; ++i)
      std::ofstream(content / "Maps" / ("Map" + std::to_string(i) + ".json"))
          << R"({ "components": [ { "type": "Map", "stepsParent": {"ref": "Steps"} } ], "children": [ { "name": "Steps" } ] })";
    std::ofstream(content / "Characters" / "Chara0.json") << R"({ "components": [ { "type": "Character" } ] })";
    std::ofstream(content / "Scenes" / "MenusTest.json") << kMenusScene;

    sc::EngineConfig c;
    c.headless = true;
    c.contentDir = SC_TEST_CONTENT_DIR;
    c.generatedDir = SC_TEST_GENERATED_DIR;
    c.dataDir = dir_ / "data";
    c.seed = 7;
    engine_ = std::make_unique<sc::Engine>(c);
    engine_->Init();
    sc::Resources::SetRoots({content, SC_TEST_CONTENT_DIR, SC_TEST_GENERATED_DIR});
    // Ads that always fill and load quickly, so a rewarded ad is ready a moment after start.
    if (auto* ads = dynamic_cast<sc::StandInAdMediation*>(sc::AdMediation::Get())) {
      ads->settings().initDelay = 0.1;
      ads->settings().loadDelay = 0.2;
      ads->settings().fillRate = 1;
      ads->settings().displayFailureRate = 0;
      ads->settings().rewardedLength = 2;
      ads->settings().interstitialLength = 1;
    }
  }
  void TearDown() override {
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Loads the scene; Game enters Home on the first frame.
  void StartGame() {
    Brisklib::KXBootstrapper::ExecuteKXManager();
    ASSERT_TRUE(sc::SceneManager::LoadSceneNow("MenusTest"));
    Frame();
    ASSERT_TRUE(game());
    ASSERT_EQ(game()->state(), Game::States::Home);
  }
  sc::World& world() { return engine_->world(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->RunFrame(sc::Engine::kHeadlessFrame);
  }
  void Seconds(float s) { Frame(int(s * 60 + 0.5f)); }

  Game* game() const { return KXBehaviour::GAME.get(); }
  MenuGame* hud() const { return game() ? game()->menuGame.get() : nullptr; }
  MenuWin* win() const { return game() ? game()->menuWin.get() : nullptr; }
  MenuLose* lose() const { return game() ? game()->menuLose.get() : nullptr; }
  MenuHome* home() const { return game() ? game()->menuHome.get() : nullptr; }
  Character* chara() const { return KXBehaviour::PLAYER ? KXBehaviour::PLAYER->Character() : nullptr; }
  int Level() const { return KXBehaviour::DATAMANAGER->GetLevel(); }
  Brisklib::AdsManager* ads() const { return KXBehaviour::KXMANAGER ? KXBehaviour::KXMANAGER->adsManager.get() : nullptr; }
  sc::StandInAdMediation* standIn() const { return dynamic_cast<sc::StandInAdMediation*>(sc::AdMediation::Get()); }
  sc::ui::Canvas* canvas() const { return hud() ? hud()->gameObject()->GetComponentInParent<sc::ui::Canvas>() : nullptr; }

  // Was this sound asked for (an effect player exists for it)?
  static bool Played(const std::string& sound) {
    auto* sm = KXBehaviour::KXMANAGER ? KXBehaviour::KXMANAGER->soundManager.get() : nullptr;
    if (!sm) return false;
    auto it = sm->effects().find(sound);
    return it != sm->effects().end() && it->second;
  }
  // Removes the sound's player, so that a later request shows again.
  void ForgetSound(const std::string& sound) {
    auto* sm = KXBehaviour::KXMANAGER ? KXBehaviour::KXMANAGER->soundManager.get() : nullptr;
    if (!sm) return;
    auto it = sm->effects().find(sound);
    if (it != sm->effects().end() && it->second) world().DestroyImmediate(it->second->gameObject());
  }
  static bool Active(const sc::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  static bool Active(const sc::GameObject* g) { return g && g->activeInHierarchy(); }

  // Waits until the service root has a rewarded ad ready (a few seconds at most).
  bool WaitRewardedReady() {
    for (int i = 0; i < 600 && !(ads() && ads()->IsRewardedAdReady()); ++i) Frame();
    return ads() && ads()->IsRewardedAdReady();
  }
  // Closes the full-screen stand-in ad with its close button, now.
  void CloseAd() {
    auto l = sc::StandInAdMediation::LayoutAd(sc::Screen::width(), sc::Screen::height());
    sc::Vec2 p{l.closeButton.x + l.closeButton.z * 0.5f, l.closeButton.y + l.closeButton.w * 0.5f};
    sc::Input::Queue({0, sc::PointerPhase::Down, p});
    Frame();
    sc::Input::Queue({0, sc::PointerPhase::Up, p});
    Frame();
  }

  std::filesystem::path dir_;
  std::unique_ptr<sc::Engine> engine_;
};

}  // namespace Oxvale::test
