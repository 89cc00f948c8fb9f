#pragma once
// A headless engine with the repository's content and a fresh data folder, the service root, and
// a small game scene: state machine, data, a spell catalogue of four tiers of ten, the camera
// rig, the player, and a HUD canvas with a disk of five points (buttons with images) and the
// trail line template. An empty map makes the player instantiate the real "Characters/Chara0".
#include <gtest/gtest.h>

#include "../common/HeadlessGameTest.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "casting/Point.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/ResourcesManager.h"
#include "engine/app/Engine.h"
#include "engine/data/Resources.h"
#include "engine/input/Pointer.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UI.h"
#include "services/KXBootstrapper.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"

namespace Oxvale::test {

class CastingTest : public HeadlessGameTest {
 protected:
  static constexpr int kPoints = 5;

  void SetUp() override {
    StartEngine("casting", 7);
    sc::Screen::SetSize(1248, 2688);  // canvas units are pixels
    sc::ui::EventSystem::Reset();
    sc::Input::Reset();
    EmptyMap();
    Brisklib::KXBootstrapper::ExecuteKXManager();
    BuildScene();
    Frame();  // Game enters Home: the empty map loads and the player gets its character
    ASSERT_NE(chara(), nullptr) << "Characters/Chara0 did not load";
    StripCatalogue();
  }

  float Now() const { return sc::Time::time(); }

  Character* chara() const { return player_->Character(); }
  // The tests' own recorder stands in for the skill catalogue: whatever component of the
  // template offers the casting operations is taken off, so only the casting road is seen.
  void StripCatalogue() {
    std::vector<sc::Component*> offer;
    for (auto& c : chara()->gameObject()->components())
      if (c->GetType().FindMethod("UseDuoSkill1")) offer.push_back(c.get());
    for (sc::Component* c : offer) world().DestroyImmediate(c);
  }
  Brisklib::SoundManager* sound() const { return Brisklib::KXManager::instance->soundManager.get(); }
  // Game time of the last accepted request of a sound (key ""), or -1 when it never played.
  float LastPlayed(const std::string& name) const {
    auto it = sound()->effects().find(name);
    return it == sound()->effects().end() || !it->second ? -1.0f : it->second->time - 0.03f;
  }
  int Stored(const std::string& key) const { return data_->GetWhateverInt(key); }

  void Play() {
    game_->set_state(Game::States::Playing);
    Frame();
  }
  // Screen position of point i.
  sc::Vec2 PointAt(int i) const { return PointCanvasPos(i) + sc::Vec2(624, 1344); }
  void Pointer(sc::PointerPhase phase, sc::Vec2 at) { sc::Input::Queue({0, phase, at}); }
  // A stroke pressed on the first point, dragged over the others, released on the last.
  void Stroke(const std::vector<int>& points) {
    Pointer(sc::PointerPhase::Down, PointAt(points.front()));
    for (size_t i = 1; i < points.size(); ++i) Pointer(sc::PointerPhase::Move, PointAt(points[i]));
    Pointer(sc::PointerPhase::Up, PointAt(points.back()));
    Frame();
  }
  // The same through the point handlers, as the HUD's input delivers them.
  void Draw(const std::vector<int>& points) {
    sc::ui::PointerEventData e;
    points_[points.front()]->OnPointerDown(e);
    for (size_t i = 1; i < points.size(); ++i) points_[points[i]]->OnPointerEnter(e);
  }
  void Release(int pressed) { points_[pressed]->OnPointerUp(sc::ui::PointerEventData{}); }

  // A map of no steps: the level is just the character.
  void EmptyMap() {
    std::filesystem::path root = dataDir_ / "content";
    std::filesystem::create_directories(root / "Maps");
    std::ofstream(root / "Maps" / "Map0.json")
        << R"({ "components": [ { "type": "Map", "stepsParent": { "ref": "Steps" } } ], "children": [ { "name": "Steps" } ] })";
    sc::Resources::SetRoots({root, SC_TEST_CONTENT_DIR, SC_TEST_GENERATED_DIR});
  }

  static sc::Vec2 PointCanvasPos(int i) { return sc::Vec2(-400.0f + 200.0f * float(i), -900.0f + (i % 2) * 150.0f); }

  void BuildScene() {
    // Camera rig.
    sc::GameObject* rig = world().CreateDormant("CamRig");
    cam_ = rig->AddComponent<Cam>();
    sc::GameObject* mainCam = world().CreateDormant("Main Camera");
    mainCam->transform()->SetParent(rig->transform(), false);
    cam_->kxCamera = sc::Ref<sc::Camera>(mainCam->AddComponent<sc::Camera>());
    sc::GameObject* cut = world().CreateDormant("CamCutscene");
    cut->transform()->SetParent(rig->transform(), false);
    cut->AddComponent<sc::Camera>();
    cut->SetActive(false);
    cam_->camCutscene = sc::Ref<sc::GameObject>(cut);
    sc::GameObject* sepia = world().CreateDormant("Sepia");
    sepia->transform()->SetParent(rig->transform(), false);
    auto* sr = sepia->AddComponent<sc::SpriteRenderer>();
    sr->fullScreen = true;
    sr->color = sc::Color(0.72f, 0.55f, 0.3f, 1);
    cam_->sepiaFilter = sc::Ref<sc::SpriteRenderer>(sr);
    world().Awaken(rig);

    // Player.
    sc::GameObject* p = world().CreateDormant("Player");
    player_ = p->AddComponent<Player>();
    world().Awaken(p);

    // HUD: a canvas, the menu, its disk of points and the trail.
    sc::GameObject* canvas = world().CreateDormant("Canvas");
    canvas->AddComponent<sc::ui::RectTransform>();
    canvas->AddComponent<sc::ui::Canvas>();
    sc::GameObject* hud = Widget(canvas, "HUD", {0, 0}, {1248, 2688}, false);
    hud_ = hud->AddComponent<MenuGame>();
    sc::GameObject* disk = Widget(hud, "SkillsDisk", {0, -800}, {1100, 600}, false);
    hud_->skillsDisk = sc::Ref<sc::GameObject>(disk);
    sc::GameObject* lines = Widget(hud, "Lines", {0, 0}, {10, 10}, false);
    hud_->lines = sc::Ref<sc::GameObject>(lines);
    sc::GameObject* line = Widget(hud, "Line", {0, 0}, {20, 20}, true);
    line->GetComponent<sc::ui::Image>()->raycastTarget = false;
    line->SetActive(false);
    hud_->lineTemplate = sc::Ref<sc::GameObject>(line);
    sc::GameObject* pointsParent = Widget(disk, "Points", {0, 800}, {10, 10}, false);
    for (int i = 0; i < kPoints; ++i) {
      sc::GameObject* pt = Widget(pointsParent, "Point" + std::to_string(i), PointCanvasPos(i), {120, 120}, true);
      hud_->skillButtons.emplace_back(pt->AddComponent<sc::ui::Button>());
      points_.push_back(pt->AddComponent<Point>());
    }
    world().Awaken(canvas);

    // Game.
    sc::GameObject* g = world().CreateDormant("Game");
    game_ = g->AddComponent<Game>();
    data_ = g->AddComponent<DataManager>();
    res_ = g->AddComponent<ResourcesManager>();
    res_->numberMaps = 1;
    res_->ignoreFirstMapRandom = 0;
    const char* prefixes[4] = {"UseDuoSkill", "UseTrioSkill", "UseQuadraSkill", "UsePentaSkill"};
    const char* names[4] = {"Duo", "Trio", "Quadra", "Penta"};
    for (int t = 0; t < 4; ++t) {
      SpellType type;
      type.linesNumber = prefixes[t];
      for (int n = 1; n <= 10; ++n) type.spells.push_back(Spell{sc::Ref<sc::Sprite>(), names[t] + std::to_string(n)});
      res_->spells.push_back(type);
    }
    game_->menuGame = sc::Ref<MenuGame>(hud_);
    world().Awaken(g);
  }
  sc::GameObject* Widget(sc::GameObject* parent, const std::string& name, sc::Vec2 pos, sc::Vec2 size, bool image) {
    sc::GameObject* go = world().CreateDormant(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<sc::ui::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    if (image) go->AddComponent<sc::ui::Image>();
    return go;
  }

  Game* game_ = nullptr;
  DataManager* data_ = nullptr;
  ResourcesManager* res_ = nullptr;
  Cam* cam_ = nullptr;
  Player* player_ = nullptr;
  MenuGame* hud_ = nullptr;
  std::vector<Point*> points_;
};

}  // namespace Oxvale::test
