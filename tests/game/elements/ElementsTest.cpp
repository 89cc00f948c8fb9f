// Earth, ice, fire and water: the thrown rocks and their fragments, the ice trail and sheet, the
// quake, the fire wall, trail and wave, the water blob, the waves, and the water scenery,
// exercised through the real character, enemies and templates.
#include <cmath>

#include "../spells/SpellsFixture.h"
#include "casting/SkillsManager.h"
#include "effects/FireTrail.h"
#include "effects/FireWall.h"
#include "effects/FireWave.h"
#include "effects/IceGround.h"
#include "effects/IceTrail.h"
#include "effects/Rock.h"
#include "effects/RockFracture.h"
#include "effects/SismicRock.h"
#include "effects/Water.h"
#include "effects/WaterMove.h"
#include "effects/WaterSplash.h"
#include "effects/WaterWave.h"
#include "effects/dot.h"
#include "enemies/AnimEvent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

namespace Oxvale::test {

namespace {
// Counts the distinct drops of an enemy's hit points, one sample per physics step.
class HpProbe : public sc::Behaviour {
 public:
  sc::Ref<Enemy> enemy;
  std::vector<float> drops;
  float last = -1;
  void FixedUpdate() override {
    if (!enemy) return;
    if (last >= 0 && enemy->hp < last) drops.push_back(last - enemy->hp);
    last = enemy->hp;
  }
};
}  // namespace

class ElementsTest : public SpellsTest {
 protected:
  void BuildElements() {
    BuildGame();
    const std::pair<int, const char*> mine[] = {
        {5, "Effects/Rock"},       {6, "Effects/FireWave"},  {10, "Effects/WaterSplash"}, {11, "Effects/WaterWave"},
        {12, "Effects/IceTrail"},  {13, "Effects/IceGround"}, {14, "Effects/IceRock"},    {15, "Effects/FireTrail"},
        {18, "Effects/FireWall"},  {31, "Effects/SismicRock"}, {36, "Effects/Tsunami"}};
    for (auto& [i, path] : mine) {
      res_->projectiles[size_t(i)] = sc::Ref<sc::GameObject>(sc::Resources::LoadTemplate(path));
      ASSERT_TRUE(res_->projectiles[size_t(i)]) << path;
    }
    Play();
    ae_ = chara()->GetComponent<AnimEvent>();
    sm_ = chara()->GetComponent<SkillsManager>();
  }
  sc::Vec3 Ahead(float d) const { return chara()->transform()->position() + chara()->transform()->forward() * d; }
  HpProbe* Probe(Enemy* e) {
    auto* p = world().CreateGameObject("Probe")->AddComponent<HpProbe>();
    p->enemy = sc::Ref<Enemy>(e);
    return p;
  }
  int Burns(Enemy* e) const { return int(e->GetComponentsInChildren<dot>().size()); }
  template <class T>
  int Live() const {
    return int(game_->map->GetComponentsInChildren<T>(true).size());
  }
  // A slowed enemy walks at half its base speed.
  static bool Slowed(Enemy* e) { return e->agent() && std::abs(e->agent()->speed - e->baseSpeed() * 0.5f) < 1e-4f && e->baseSpeed() > 0; }
  AnimEvent* ae_ = nullptr;
  SkillsManager* sm_ = nullptr;
};

// ---- water scenery -------------------------------------------------------------------------------

TEST_F(ElementsTest, AnEnemyFallingIntoWaterSplashesDiesAndIsCounted) {
  BuildElements();
  sc::GameObject* pool = Spawn("Scenery/Water", {30, 0, 10});
  ASSERT_TRUE(pool);
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  Step* step = a->currentStep.get();
  ASSERT_TRUE(step && step->Contains(a));
  // A body that is not an enemy falls through unharmed; the enemy dies on entry.
  auto* crate = world().CreateGameObject("Crate");
  crate->AddComponent<sc::Rigidbody>();
  crate->AddComponent<sc::BoxCollider>();
  crate->transform()->SetParent(game_->map->transform(), false);
  crate->transform()->SetPosition({31, 3, 10});
  Place(a, {30, -0.5f, 10});
  Seconds(0.5f);
  EXPECT_TRUE(a->_onceDead);
  EXPECT_FALSE(step->Contains(a)) << "the death counts for the wave";
  EXPECT_FALSE(b->_onceDead);
  EXPECT_TRUE(sc::Ref<sc::GameObject>(crate));
  int splashes = 0;
  for (auto* t : game_->map->GetComponentsInChildren<sc::Transform>())
    if (t->gameObject()->name().rfind("WaterSplashFx", 0) == 0) ++splashes;
  EXPECT_GE(splashes, 1);
}

TEST_F(ElementsTest, AWaterSurfaceScrollsWithGameTime) {
  BuildElements();
  sc::GameObject* pool = Spawn("Scenery/Water", {30, 0, 10});
  auto* move = pool->GetComponentInChildren<WaterMove>();
  ASSERT_TRUE(move);
  auto* r = move->GetComponent<sc::MeshRenderer>();
  move->ScrollX = 0.1f;
  move->ScrollY = 0.25f;
  Seconds(1.0f);
  const sc::Vec2 o1 = r->material.textureOffset;
  Seconds(2.0f);
  const sc::Vec2 o2 = r->material.textureOffset;
  EXPECT_NEAR(std::fmod(o2.x - o1.x + 1, 1.0f), 0.2f, 0.01f);
  EXPECT_NEAR(std::fmod(o2.y - o1.y + 1, 1.0f), 0.5f, 0.01f);
}

}  // namespace Oxvale::test
