#pragma once
// A headless game over a small map of this test's own (a ground, a first wave of two
// "Enemies/Enemy0" 12 units in front of the character, a later wave of one), the repository's
// character "Characters/Chara0", its HUD template "UI/HUD" under a canvas, the ghost ball at
// projectiles 37, and a spell catalogue of four tiers of ten with an icon per spell.
#include <gtest/gtest.h>

#include "../common/GameOnMapTest.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "casting/MenuGame.h"
#include "casting/QuickSpell.h"
#include "core/Step.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"

namespace Oxvale::test {

class SpecialsTest : public GameOnMapTest {
 protected:
  static constexpr const char* kPrefixes[4] = {"UseDuoSkill", "UseTrioSkill", "UseQuadraSkill", "UsePentaSkill"};
  static constexpr const char* kTierNames[4] = {"Duo", "Trio", "Quadra", "Penta"};

  void SetUp() override {
    StartEngine("specials", 5);
    sc::Screen::SetSize(1248, 2688);
    sc::ui::EventSystem::Reset();
    WriteMap();
    UseContentRoot();
    BuildCore(0, [this](Game& game, ResourcesManager& res) {
      res.projectiles.resize(38);
      res.projectiles[37] = sc::Ref<sc::GameObject>(sc::Resources::LoadTemplate("Effects/GhostBall"));
      const char* icons[] = {"Sprites/SpellWind", "Sprites/Coin", "Sprites/Lock", "Sprites/Point", "Sprites/Dot"};
      for (int t = 0; t < 4; ++t) {
        SpellType type;
        type.linesNumber = kPrefixes[t];
        for (int n = 1; n <= 10; ++n)
          type.spells.push_back(Spell{sc::Ref<sc::Sprite>(sc::Resources::Load<sc::Sprite>(icons[n % 5])), kTierNames[t] + std::to_string(n)});
        res.spells.push_back(type);
      }
      sc::GameObject* canvas = world().CreateGameObject("Canvas");
      canvas->AddComponent<sc::ui::RectTransform>();
      canvas->AddComponent<sc::ui::Canvas>();
      sc::GameObject* hud = sc::Instantiate(sc::Resources::LoadTemplate("UI/HUD"), sc::Vec3(0), sc::Quat(1, 0, 0, 0), canvas->transform());
      hud->SetActive(false);
      hud_ = hud->GetComponent<MenuGame>();
      game.menuGame = sc::Ref<MenuGame>(hud_);
    });
    ASSERT_TRUE(game_->map) << "the test map did not load";
    // The rig's full-screen sepia overlay, faded by slow time.
    sc::GameObject* sepia = world().CreateGameObject("Sepia", cam_->transform());
    auto* sr = sepia->AddComponent<sc::SpriteRenderer>();
    sr->fullScreen = true;
    sr->color = sc::Color(0.72f, 0.55f, 0.3f, 0);
    cam_->sepiaFilter = sc::Ref<sc::SpriteRenderer>(sr);
    ASSERT_NE(chara(), nullptr);
    ASSERT_NE(hud_, nullptr);
  }

  void WriteMap() {
    std::filesystem::path root = ContentRoot();
    std::filesystem::create_directories(root / "Maps");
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

  Step* StepAt(int i) const { return game_->map->steps.size() > size_t(i) ? game_->map->steps[size_t(i)].get() : nullptr; }
  QuickSpell* quick() const { return hud_->quickSpell ? hud_->quickSpell->GetComponent<QuickSpell>() : nullptr; }
  bool QuickShown() const { return hud_->quickSpell && hud_->quickSpell->activeInHierarchy(); }
  int Stored(const std::string& key) const { return KXBehaviour::DATAMANAGER->GetWhateverInt(key); }
  void Store(const std::string& key, int v) { KXBehaviour::DATAMANAGER->SetWhateverInt(key, v); }
  // Was this sound asked for (an effect player exists for it)?
  static bool Played(const std::string& sound) {
    auto* sm = KXBehaviour::KXMANAGER ? KXBehaviour::KXMANAGER->soundManager.get() : nullptr;
    if (!sm) return false;
    auto it = sm->effects().find(sound);
    return it != sm->effects().end() && it->second;
  }
  // Enemies that reach the caster no longer strike it, for tests that watch the HUD for longer
  // than a wave takes to walk in.
  void Untouchable() { chara()->gameObject()->SetTag("Untagged"); }
  // Home (the level is rebuilt with a new character), then Playing again.
  void NextLevel() {
    game_->set_state(Game::States::Home);
    Frame(2);
    Play();
  }

  MenuGame* hud_ = nullptr;
};

}  // namespace Oxvale::test
