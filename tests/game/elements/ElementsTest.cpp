// Earth, ice, fire and water: the thrown rocks and their fragments, the ice trail and sheet, the
// quake, the fire wall, trail and wave, the water blob, the waves, and the water scenery,
// exercised through the real character, enemies and templates.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../spells/SpellsFixture.h"
#include "casting/SkillsManager.h"
#include "effects/FireTrail.h"
#include "effects/FireWall.h"
#include "effects/FireWave.h"
#include "effects/IceGround.h"
#include "effects/IceRock.h"
#include "effects/IceTrail.h"
#include "effects/Rock.h"
#include "effects/RockFracture.h"
#include "effects/SpellContentCheck.h"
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
  // This reference turns false once the enemy is destroyed, and FixedUpdate then does nothing, so
  // a probe may outlive the enemy it watches.
  sc::Ref<Enemy> enemy;
  // One entry stands for one physics step, not for one hit: two hits of 2 in the same step give a
  // single entry of 4. Tests that expect several small hits therefore check for multiples.
  std::vector<float> drops;
  // The value -1 means that no sample has been taken, so the first step only records a baseline
  // and adds no drop.
  float last = -1;
  void FixedUpdate() override {
    if (!enemy) return;
    // A rise in hit points adds no entry but still becomes the new baseline below. Going from 1000
    // to 985 pushes 15.
    if (last >= 0 && enemy->hp < last) drops.push_back(last - enemy->hp);
    last = enemy->hp;
  }
};
}  // namespace

// Adds the element spells' templates and some shorthand to the spells fixture. A test must call
// BuildElements before the other helpers, because they need the character, the map and the two
// component pointers.
class ElementsTest : public SpellsTest {
 protected:
  // The order matters: BuildGame creates the resource table, the slots are filled next, and only
  // then does play start. The assertion inside returns from this method alone, so after a missing
  // template the test body goes on with ae_ and sm_ still null.
  void BuildElements() {
    BuildGame();
    // Each number is an index into the projectiles table, so a template under the wrong number
    // would be cast by another spell.
    const std::pair<int, const char*> mine[] = {
        {5, "Effects/Rock"},       {6, "Effects/FireWave"},  {10, "Effects/WaterSplash"}, {11, "Effects/WaterWave"},
        {12, "Effects/IceTrail"},  {13, "Effects/IceGround"}, {14, "Effects/IceRock"},    {15, "Effects/FireTrail"},
        {18, "Effects/FireWall"},  {31, "Effects/SismicRock"}, {36, "Effects/Tsunami"}};
    for (auto& [i, path] : mine) {
      res_->projectiles[size_t(i)] = sc::Ref<sc::GameObject>(sc::Resources::LoadTemplate(path));
      ASSERT_TRUE(res_->projectiles[size_t(i)]) << path;
    }
    Play();
    // The tests aim by hand: the player's own aiming ray would overwrite the aim point each step.
    player_->SetEnabled(false);
    // Both components sit on the character, so they can be looked up only once the map has brought
    // it in.
    ae_ = chara()->GetComponent<AnimEvent>();
    sm_ = chara()->GetComponent<SkillsManager>();
  }
  // Computed from the character's position and facing at the moment of the call, at the
  // character's own height. Keep the result in a local if it must stay fixed.
  sc::Vec3 Ahead(float d) const { return chara()->transform()->position() + chara()->transform()->forward() * d; }
  // The probe lives on an object of its own, so destroying the enemy leaves the returned pointer
  // usable. Hit points lost before its first physics step are not recorded.
  HpProbe* Probe(Enemy* e) {
    auto* p = world().CreateGameObject("Probe")->AddComponent<HpProbe>();
    p->enemy = sc::Ref<Enemy>(e);
    return p;
  }
  // Counts attached burns, including one that has finished ticking but has not yet been removed.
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
  // The wave is fetched before the enemy dies, so that the check after the death asks the same
  // wave.
  Step* step = a->currentStep.get();
  ASSERT_TRUE(step && step->Contains(a));
  // A body that is not an enemy falls through unharmed; the enemy dies on entry.
  auto* crate = world().CreateGameObject("Crate");
  // The crate has a body and a collider but no Enemy component, which is the only difference that
  // should matter to the water.
  crate->AddComponent<sc::Rigidbody>();
  crate->AddComponent<sc::BoxCollider>();
  crate->transform()->SetParent(game_->map->transform(), false);
  crate->transform()->SetPosition({31, 3, 10});
  // The enemy starts half a unit below the pool's origin, so it needs no fall to reach the water.
  Place(a, {30, -0.5f, 10});
  Seconds(0.5f);
  EXPECT_TRUE(a->_onceDead);
  EXPECT_FALSE(step->Contains(a)) << "the death counts for the wave";
  EXPECT_FALSE(b->_onceDead);
  EXPECT_TRUE(sc::Ref<sc::GameObject>(crate));
  int splashes = 0;
  // Searching with rfind from position 0 can match only at the start, which makes this a prefix
  // test that still works when an instance's name carries a suffix.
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
  // Only the difference between two readings is checked, so the offset the surface had at the
  // first one does not matter.
  const sc::Vec2 o1 = r->material.textureOffset;
  Seconds(2.0f);
  const sc::Vec2 o2 = r->material.textureOffset;
  // Adding 1 before the remainder keeps the result right when the offset wraps between the
  // readings: from 0.9 to 0.1 gives 0.2, just as from 0.1 to 0.3 does. Two seconds at 0.1 and 0.25
  // per second give 0.2 and 0.5.
  EXPECT_NEAR(std::fmod(o2.x - o1.x + 1, 1.0f), 0.2f, 0.01f);
  EXPECT_NEAR(std::fmod(o2.y - o1.y + 1, 1.0f), 0.5f, 0.01f);
}

// ---- thrown rocks and fragments ----------------------------------------------------------------

TEST_F(ElementsTest, AThrownRockBreaksOnAnEnemyHurtingItAndScattersItsFragments) {
  BuildElements();
  Enemy* b = EnemyNamed("B");
  const sc::Vec3 at = Ahead(10);
  // With 1000 hit points the enemy outlives the rock and its fragments, so the drops can be read
  // one by one.
  Place(b, at, 1000);
  player_->targetPos = at + sc::Vec3(0, 1.2f, 0);
  HpProbe* probe = Probe(b);
  ae_->InvokeRock();
  Rock* rock = chara()->GetComponentInChildren<Rock>();
  ASSERT_TRUE(rock) << "the rock rides in the right hand";
  // The rock is destroyed later in the test, so it is followed through a reference that can be
  // tested afterwards, not through the raw pointer.
  sc::Ref<Rock> held(rock);
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(b->hp, 1000) << "a held rock hurts nothing";
  ae_->ThrowRock();
  Seconds(2.0f);
  EXPECT_FALSE(held) << "nothing is left of a broken rock but its fragments";
  ASSERT_FALSE(probe->drops.empty());
  // The first drop is the rock's own blow. Later ones are tested as multiples of 2, because three
  // fragments landing in one step show up as a single drop of 6.
  EXPECT_FLOAT_EQ(probe->drops[0], 15);
  // Fragments that struck it after the rock hurt 2 each.
  for (size_t i = 1; i < probe->drops.size(); ++i) EXPECT_EQ(std::fmod(probe->drops[i], 2.0f), 0) << probe->drops[i];
}

TEST_F(ElementsTest, ARockBreaksOnAWallHurtingNothingButStaysWholeOnTheGround) {
  BuildElements();
  Enemy* b = EnemyNamed("B");
  // The enemy stands far behind the wall, which is only 8 ahead, so any loss of hit points would
  // mean that something got past it.
  Place(b, Ahead(30), 1000);
  auto* wall = world().CreateGameObject("Wall");
  wall->transform()->SetParent(game_->map->transform(), false);
  wall->transform()->SetPosition(Ahead(8) + sc::Vec3(0, 1, 0));
  wall->transform()->SetLocalScale(sc::Vec3(10, 6, 1));
  wall->AddComponent<sc::BoxCollider>();
  player_->targetPos = Ahead(8) + sc::Vec3(0, 1.5f, 0);
  ae_->InvokeRock();
  sc::Ref<Rock> first(chara()->GetComponentInChildren<Rock>());
  ae_->ThrowRock();
  Seconds(2.0f);
  EXPECT_FALSE(first) << "the wall broke it";
  EXPECT_FLOAT_EQ(b->hp, 1000);
  // The wall has to go before the second throw, which is meant to meet nothing but the ground.
  sc::Destroy(wall);
  // Thrown at the ground just ahead, it lands and rolls, whole.
  player_->targetPos = Ahead(2) - sc::Vec3(0, 0.5f, 0);
  ae_->InvokeRock();
  sc::Ref<Rock> second(chara()->GetComponentInChildren<Rock>());
  // The force is changed while the rock is still held, because the throw is what uses it.
  second->force = 500;
  ae_->ThrowRock();
  Seconds(1.5f);
  // Staying whole takes all three checks: the object still exists, it has left the hand, and it
  // has not broken.
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->threw());
  EXPECT_FALSE(second->broken());
}

TEST_F(ElementsTest, EachKindOfFragmentHurtsTheEnemyItTouchesOnceAndGoes) {
  BuildElements();
  // A row gives what a single contact costs and which lasting effect it leaves: none for the plain
  // rock, a slow for ice, a burn for fire.
  struct Case {
    const char* rockTemplate;
    int type;
    float damage;
    bool slows, burns;
  } cases[] = {{"Effects/Rock", RockType::normal, 2, false, false},
               {"Effects/IceRock", RockType::ice, 1, true, false},
               {"Effects/Meteor", RockType::fire, 3, false, true}};
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.rockTemplate);
    Enemy* e = EnemyNamed(names[i]);
    // The three enemies stand at x = -8, 0 and 8, one per row, so an effect left by one kind of
    // fragment cannot be taken for that of the next.
    const sc::Vec3 at(float(i - 1) * 8, 0, 12);
    Place(e, at, 100);
    // One real fragment of the authored rock, dropped onto the enemy's head.
    sc::GameObject* whole = Spawn(c.rockTemplate, {0, -50, 0});
    RockFracture* piece = whole->GetComponentInChildren<RockFracture>(true);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->type, c.type);
    sc::GameObject* frag = piece->gameObject();
    // The fragment must leave its rock before the rock is destroyed, or it would go with its
    // parent.
    frag->transform()->SetParent(game_->map->transform(), true);
    frag->SetActive(true);
    sc::Destroy(whole);
    frag->transform()->SetPosition(at + sc::Vec3(0, 3.2f, 0));
    sc::Ref<sc::GameObject> fragRef(frag);
    HpProbe* probe = Probe(e);
    Seconds(1.0f);
    EXPECT_FALSE(fragRef) << "gone at its first contact";
    // A single drop is expected for fire too: the fragment needs time to fall, and the burn's
    // first tick comes about a second after contact, which is past the end of this wait.
    ASSERT_EQ(probe->drops.size(), 1u);
    EXPECT_FLOAT_EQ(probe->drops[0], c.damage);
    EXPECT_EQ(Slowed(e), c.slows);
    EXPECT_EQ(Burns(e), c.burns ? 1 : 0);
  }
}

TEST_F(ElementsTest, AFragmentTouchingNothingShrinksAwayAtTheEndOfItsLife) {
  BuildElements();
  for (auto [type, life] : {std::pair{RockType::normal, 2.0f}, std::pair{RockType::fire, 5.0f}}) {
    auto* go = world().CreateGameObject("Fragment");
    go->transform()->SetParent(game_->map->transform(), false);
    go->transform()->SetPosition({0, 30, 40});
    auto* body = go->AddComponent<sc::Rigidbody>();
    // Without gravity the fragment hangs at height 30, where it touches nothing, so only its age
    // can end it.
    body->useGravity = false;
    go->AddComponent<sc::BoxCollider>();
    go->AddComponent<RockFracture>()->type = type;
    sc::Ref<sc::GameObject> ref(go);
    // For a life of 2 s the checks fall at 1.9 s (full size), 2.25 s (shrinking) and 2.65 s
    // (gone). For 5 s they fall at 4.9, 5.25 and 5.65 s.
    Seconds(life - 0.1f);
    EXPECT_TRUE(ref);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1);
    Seconds(0.35f);
    ASSERT_TRUE(ref);
    EXPECT_LT(go->transform()->localScale().x, 1) << "shrinking";
    Seconds(0.4f);
    EXPECT_FALSE(ref);
  }
}

TEST_F(ElementsTest, AnIceRockBurstsInTheHandAndItsShardsFlyAtTheAimPoint) {
  BuildElements();
  Enemy* b = EnemyNamed("B");
  const sc::Vec3 at = Ahead(9);
  Place(b, at, 1000);
  player_->targetPos = at + sc::Vec3(0, 1, 0);
  ae_->InvokeIceRock();
  sc::Ref<sc::GameObject> rock(chara()->GetComponentInChildren<IceRock>()->gameObject());
  Seconds(0.2f);
  EXPECT_EQ(Playing("GettingRock"), 1);
  ae_->ShatterIceRock();
  // The rock's removal takes effect by the end of the frame, so one frame has to run before the
  // reference is tested.
  Frame();
  EXPECT_FALSE(rock) << "only its shards remain";
  EXPECT_GT(Live<RockFracture>(), 5);
  HpProbe* probe = Probe(b);
  Seconds(1.5f);
  ASSERT_FALSE(probe->drops.empty()) << "the shards reach the enemy at the aim point";
  // A shard costs 1, and several can strike in the same step, so a drop may be any whole number.
  for (float d : probe->drops) EXPECT_EQ(std::fmod(d, 1.0f), 0);
  EXPECT_TRUE(Slowed(b));
}

// ---- ice -------------------------------------------------------------------------------------------

TEST_F(ElementsTest, AnIceTrailSlowsAndHurtsWhatItRunsIntoGrowsFourSecondsAndShrinksAway) {
  BuildElements();
  Enemy* b = EnemyNamed("B");
  Place(b, Ahead(6), 100);
  ae_->InvokeIceTrail();
  IceTrail* trail = game_->map->GetComponentInChildren<IceTrail>();
  ASSERT_TRUE(trail);
  sc::Ref<sc::GameObject> ref(trail->gameObject());
  HpProbe* probe = Probe(b);
  Seconds(2.0f);
  // The enemy has been in the trail's way for two seconds, so a trail that hurt at every step
  // would have left many drops here.
  ASSERT_EQ(probe->drops.size(), 1u) << "one hit per entry";
  EXPECT_FLOAT_EQ(probe->drops[0], 1);
  EXPECT_TRUE(Slowed(b));
  const float mid = trail->transform()->localScale().x;
  EXPECT_GT(mid, 1.5f);
  EXPECT_LT(mid, 5);
  // Time since the cast is now 3.95 s. The next two waits lead to 4.55 s, when the trail is
  // shrinking, and 5.15 s, when it is gone.
  Seconds(1.95f);
  EXPECT_GT(trail->transform()->localScale().x, mid) << "still growing just before its life ends";
  Seconds(0.6f);
  ASSERT_TRUE(ref);
  EXPECT_LT(trail->transform()->localScale().x, 4.5f) << "shrinking from 4 s on";
  Seconds(0.6f);
  EXPECT_FALSE(ref) << "gone 1 s after its life";
}

TEST_F(ElementsTest, TheIceSheetFollowsTheAimThenSpreadsAndMakesEnemiesButSoldiersFall) {
  BuildElements();
  Enemy* a = EnemyNamed("A");
  Enemy* c = EnemyNamed("C");
  // This flag is all that sets C apart from A, so the different outcomes on the ice come from it.
  c->_soldier = true;
  const sc::Vec3 aim = Ahead(14);
  // Both wait 30 units to the side, well clear of a sheet 20 wide, until the test moves them onto
  // it.
  Place(a, aim + sc::Vec3(30, 0, 0), 10);
  Place(c, aim + sc::Vec3(-30, 0, 0), 10);
  player_->targetPos = aim;
  sm_->UseDuoSkill7();
  Frame(4);
  auto* ice = chara()->GetComponentInChildren<IceGround>();
  ASSERT_TRUE(ice);
  EXPECT_NEAR(glm::distance(ice->transform()->position(), aim + sc::Vec3(0, 5, 0)), 0, 1e-3f);
  EXPECT_NEAR(ice->zoneImpact->position().y, 0.35f, 0.01f) << "the marker lies on the ground below";
  // The aim is moved before the impact event, while the spell still follows it.
  player_->targetPos = aim + sc::Vec3(2, 0, 0);
  Frame(4);
  EXPECT_NEAR(ice->zoneImpact->position().x, aim.x + 2, 1e-3f) << "and follows the aim";
  EXPECT_FALSE(ice->iceGround->activeSelf());
  sc::Ref<sc::GameObject> waiting(ice->gameObject());
  // The sheet outlives the object that carried it, so it needs a reference of its own, taken while
  // the ice pointer is still valid.
  sc::Ref<sc::GameObject> sheet(ice->iceGround.get());
  // The casting clip's impact event lays the sheet.
  Seconds(0.8f);
  EXPECT_FALSE(waiting) << "the marker goes once the sheet is down";
  ASSERT_TRUE(sheet);
  EXPECT_NEAR(sheet->transform()->localScale().x, 20, 1e-3f);
  // Both walk onto the ice: the enemy slips (its fall costs 1), the soldier keeps its feet.
  Place(a, sheet->transform()->position());
  Place(c, sheet->transform()->position() + sc::Vec3(3, 0, 0));
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(a->hp, 9);
  EXPECT_FLOAT_EQ(c->hp, 10);
}

TEST_F(ElementsTest, BoughtIceGroundLevelsWidenTheSheet) {
  BuildElements();
  // The spread does not grow evenly with the level: going from 1 to 2 adds 10, and going from 2 to
  // 4 adds only 10 more.
  for (auto [level, spread] : {std::pair{1, 20.0f}, std::pair{2, 30.0f}, std::pair{4, 40.0f}}) {
    // The level is stored before the cast, since the cast reads it. The next line then makes a new
    // sheet, and ae_->iceGround refers to that latest one.
    sc::PlayerPrefs::SetInt("Ice GroundUpgrade", level);
    sm_->UseDuoSkill7();
    auto* ice = ae_->iceGround.get();
    ASSERT_TRUE(ice);
    EXPECT_FLOAT_EQ(static_cast<IceGround*>(ice)->spread(), spread) << level;
  }
}

// ---- the quake -------------------------------------------------------------------------------------

TEST_F(ElementsTest, TheQuakeGrowsATenthOfATenthPerLevelFromTwoOn) {
  BuildElements();
  // From level 2 on, a level adds 0.01: level 5 gives 1.05 and level 10 gives 1.1. Level 1 still
  // gives exactly 1, not 1.01.
  for (auto [level, scale] : {std::pair{0, 1.0f}, std::pair{1, 1.0f}, std::pair{5, 1.05f}, std::pair{10, 1.1f}}) {
    sc::PlayerPrefs::SetInt("Sismic RockUpgrade", level);
    sm_->UsePentaSkill5();
    auto* q = static_cast<SismicRock*>(ae_->sismicRock.get());
    ASSERT_TRUE(q);
    EXPECT_NEAR(q->transform()->localScale().x, scale, 1e-5f) << level;
  }
}

TEST_F(ElementsTest, AQuakeNeverActivatedStillSinksAndGoes) {
  BuildElements();
  sm_->UsePentaSkill5();
  sc::Ref<sc::GameObject> quake(ae_->sismicRock->gameObject());
  // The quake is still there at 4.9 s. The second check comes at 6.7 s, just past the 6.5 s at
  // which it should be gone.
  Seconds(4.9f);
  EXPECT_TRUE(quake);
  Seconds(1.8f);
  EXPECT_FALSE(quake) << "5 s after the cast plus 1.5 s of sinking";
}

TEST_F(ElementsTest, RisingStrataHurtTheEnemyTheyStrikeOnceAndSinkAfterFiveSeconds) {
  BuildElements();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  const sc::Vec3 aim = Ahead(14);
  player_->targetPos = aim;
  Place(a, aim, 1000);
  // B stands 20 units away as a control: it must lose nothing when the strata rise under A.
  Place(b, aim + sc::Vec3(20, 0, 0), 1000);
  HpProbe* pa = Probe(a);
  sm_->UsePentaSkill5();
  sc::Ref<SismicRock> q(static_cast<SismicRock*>(ae_->sismicRock.get()));
  // Two frames are too few for the clip to reach its activation, so the quake is seen here in its
  // waiting state.
  Frame(2);
  EXPECT_FALSE(q->activated());
  EXPECT_FLOAT_EQ(a->hp, 1000);
  // The clip's activation settles it on the marker and raises the strata.
  Seconds(0.6f);
  ASSERT_TRUE(q->activated());
  EXPECT_NEAR(q->transform()->position().x, aim.x, 1e-3f);
  Seconds(2.5f);
  ASSERT_EQ(pa->drops.size(), 1u) << "struck once, not again while standing against it";
  EXPECT_FLOAT_EQ(pa->drops[0], 10);
  EXPECT_FLOAT_EQ(b->hp, 1000);
  EXPECT_GT(q->strateThree->position().y, aim.y) << "the outer stratum stands";
  // An enemy walking into a standing stratum is not struck.
  Place(b, q->strateThree->GetChild(0)->position() * sc::Vec3(1, 0, 1));
  // B was put at the foot of a stratum, since multiplying by (1, 0, 1) keeps x and z and drops the
  // height to 0. Only the rising strikes, so half a second of contact must cost nothing.
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(b->hp, 1000);
  // This wait ends about 5.4 s after the cast, with the strata already sinking. The next one ends
  // at about 6.6 s, past the 1.5 s that sinking takes.
  Seconds(1.8f);
  ASSERT_TRUE(q);
  EXPECT_LT(q->strateThree->position().y, aim.y - 5) << "sinking since 5 s";
  Seconds(1.2f);
  EXPECT_FALSE(q);
}

// ---- fire ------------------------------------------------------------------------------------------

TEST_F(ElementsTest, TheFireWallHoversOverTheAimUntilReleasedThenBurnsWhoEntersAndScorchesWhoStays) {
  BuildElements();
  Enemy* a = EnemyNamed("A");
  const sc::Vec3 aim = Ahead(14);
  // The enemy is kept 20 units away until the wall is released, so its first contact happens under
  // the probe.
  Place(a, aim + sc::Vec3(20, 0, 0), 1000);
  player_->targetPos = aim;
  sm_->UseQuadraSkill1();
  Frame(2);
  auto* wall = static_cast<FireWall*>(ae_->fireWall.get());
  ASSERT_TRUE(wall);
  EXPECT_NEAR(glm::distance(wall->transform()->position(), aim + sc::Vec3(0, 5, 0)), 0, 1e-3f);
  EXPECT_FALSE(wall->fireWallSpell->gameObject()->activeSelf());
  EXPECT_FALSE(wall->GetComponent<sc::BoxCollider>()->enabled()) << "nothing burns before the release";
  player_->targetPos = aim + sc::Vec3(1, 0, 0);
  Frame(2);
  EXPECT_NEAR(wall->zoneImpact->position().x, aim.x + 1, 1e-3f);
  // The casting clip releases it onto the marker.
  Seconds(0.5f);
  ASSERT_TRUE(wall->_activated);
  EXPECT_NEAR(wall->transform()->position().y, 0.35f, 0.01f);
  EXPECT_NEAR(wall->transform()->position().x, aim.x + 1, 1e-3f);
  HpProbe* probe = Probe(a);
  Place(a, wall->transform()->position());
  Seconds(0.5f);
  // 2 on entry, then 0.25 at every step inside (one burn tick may share a step).
  ASSERT_GE(probe->drops.size(), 10u);
  EXPECT_FLOAT_EQ(probe->drops[0], 2);
  for (size_t i = 1; i < probe->drops.size(); ++i) EXPECT_FLOAT_EQ(probe->drops[i], 0.25f) << i;
  // The total is checked as well as the drops: after the 2 for entry, the rest must be a whole
  // number of quarters. A burn tick of 1 fits too, being four quarters.
  EXPECT_FLOAT_EQ(std::fmod(1000 - a->hp - 2, 0.25f), 0);
  EXPECT_EQ(Burns(a), 1) << "one burn for one entry";
  sc::Ref<sc::GameObject> ref(wall->gameObject());
  // Counted from the cast, this wait ends at about 5 s and the next at about 6.7 s.
  Seconds(4.0f);
  EXPECT_TRUE(ref);
  Seconds(1.6f);
  EXPECT_FALSE(ref) << "sunk and gone 1 s after its 5 s";
}

TEST_F(ElementsTest, FireDamageLevelsFollowTheIntegerRule) {
  BuildElements();
  // Upgrade levels are stored before the spells are created, because that is when the damage is
  // worked out.
  sc::PlayerPrefs::SetInt("FireWallUpgrade", 3);
  sc::PlayerPrefs::SetInt("WaveUpgrade", 3);
  sm_->UseQuadraSkill1();
  EXPECT_EQ(static_cast<FireWall*>(ae_->fireWall.get())->damages, 3);  // 2 + 3 × 0.5 × 1 = 3.5
  sc::GameObject* wave = Spawn("Effects/WaterWave", Ahead(5));
  // The wave's damage is a whole number as well, and level 3 is not enough to raise it above 1.
  EXPECT_EQ(wave->GetComponent<WaterWave>()->damages, 1);
}

TEST_F(ElementsTest, TheFireTrailAndTheFireWaveHurtAndSetBurningWhatTheyMeet) {
  BuildElements();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  Place(a, Ahead(7), 100);
  ae_->InvokeFireTrail();
  Seconds(2.0f);
  EXPECT_FLOAT_EQ(a->hp, 99);
  EXPECT_EQ(Burns(a), 1);
  Seconds(2.6f);
  EXPECT_FLOAT_EQ(a->hp, 96) << "burnt three more times";
  // The first enemy is moved far down the path so that the wave meets only B.
  Place(a, Ahead(60));
  Place(b, Ahead(10), 100);
  ae_->InvokeFireWave();
  Seconds(1.0f);
  // The contact costs 2, and the burn it starts has not ticked yet. Four ticks of 1 then take 98
  // down to 94.
  EXPECT_FLOAT_EQ(b->hp, 98);
  EXPECT_EQ(Burns(b), 1);
  Seconds(4.5f);
  EXPECT_FLOAT_EQ(b->hp, 94) << "four burn ticks";
  EXPECT_EQ(Live<FireWave>(), 0) << "destroyed after its life";
}

// ---- water -----------------------------------------------------------------------------------------

TEST_F(ElementsTest, AnEnemyInsideTheWaterBlobIsHitAtEveryPulse) {
  BuildElements();
  Enemy* b = EnemyNamed("B");
  b->transform()->SetPosition(Ahead(5));
  ae_->InvokeWaterSplash();
  auto* blob = game_->map->GetComponentInChildren<WaterSplash>();
  ASSERT_TRUE(blob);
  // The force is cleared before any frame runs, so the blob never leaves the place where it was
  // created.
  blob->force = 0;  // it stays on the enemy
  Place(b, blob->transform()->position() - sc::Vec3(0, 0.25f, 0), 1000);
  HpProbe* probe = Probe(b);
  sc::Ref<sc::GameObject> ref(blob->gameObject());
  Seconds(3.0f);
  // A pulse every 0.15 s.
  EXPECT_GE(probe->drops.size(), 19u);
  // Three seconds at 0.15 s a pulse make 20 pulses. One more or less is allowed, as the window
  // need not start in line with the pulses.
  EXPECT_LE(probe->drops.size(), 21u);
  for (float d : probe->drops) EXPECT_FLOAT_EQ(d, 1);
  Seconds(2.2f);
  EXPECT_FALSE(ref);
}

TEST_F(ElementsTest, WavesWaitUntilLaunchedThenKnockBackAllButTheEnemiesTheySpare) {
  BuildElements();
  // A wave that is never launched stays where it rose, without splashes and without an end.
  sc::GameObject* idle = Spawn("Effects/WaterWave", Ahead(5) + sc::Vec3(0, 0, 0));
  const sc::Vec3 at = idle->transform()->position();
  sc::Ref<sc::GameObject> idleRef(idle);
  Seconds(6.0f);
  ASSERT_TRUE(idleRef);
  EXPECT_NEAR(glm::distance(idle->transform()->position(), at), 0, 1e-3f);
  // The idle wave is removed so that it cannot take part in the cases below.
  sc::Destroy(idle);
  Frame();
  int splashes = 0;
  for (auto* t : game_->map->GetComponentsInChildren<sc::Transform>())
    if (t->gameObject()->name().rfind("WaterSplashFx", 0) == 0) ++splashes;
  EXPECT_EQ(splashes, 0);

  // Soldiers are spared by both waves, while props are spared by the tsunami alone.
  struct Case {
    const char* tmpl;
    const char* kind;
    bool hurt;
  } cases[] = {{"Effects/WaterWave", "enemy", true},  {"Effects/WaterWave", "soldier", false},
               {"Effects/WaterWave", "prop", true},   {"Effects/Tsunami", "enemy", true},
               {"Effects/Tsunami", "soldier", false}, {"Effects/Tsunami", "prop", false}};
  Enemy* a = EnemyNamed("A");
  // A prop has no hit points: being hurt sets it off (its death event).
  int setOff = 0;
  // Props keep their hit points when hurt, so the death event is the only sign that a wave reached
  // one.
  a->OnDie.Subscribe(world().CreateGameObject("Listener")->transform(), [&] { ++setOff; });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + " on a " + c.kind);
    setOff = 0;
    // Both flags are written for every row, which also clears what the previous row set.
    a->_soldier = std::string(c.kind) == "soldier";
    a->_props = std::string(c.kind) == "prop";
    Place(a, Ahead(12), 1000);
    sc::GameObject* go = Spawn(c.tmpl, Ahead(3));
    // The wave is turned to the character's facing, towards the enemy 9 units further on.
    go->transform()->LookAt(go->transform()->position() + chara()->transform()->forward());
    auto* w = go->GetComponent<WaterWave>();
    w->Launch();
    Seconds(3.0f);
    // Either sign counts as hurt: lost hit points for an ordinary enemy, or the event for a prop.
    EXPECT_EQ(a->hp < 1000 || setOff > 0, c.hurt);
    sc::Destroy(go);
    Frame();
  }
}

TEST_F(ElementsTest, TheTsunamiReadsItsOwnLevelAndGrowsWithIt) {
  BuildElements();
  sc::PlayerPrefs::SetInt("Amateratsu OrbUpgrade", 10);
  sc::GameObject* plain = Spawn("Effects/Tsunami", {0, 0, 30});
  EXPECT_FLOAT_EQ(plain->transform()->localScale().x, 1) << "another spell's level changes nothing";
  // The level is stored between the two spawns, so the first tsunami stands as the unscaled one to
  // compare with.
  sc::PlayerPrefs::SetInt("TsunamiUpgrade", 2);
  sc::GameObject* grown = Spawn("Effects/Tsunami", {0, 0, 30});
  // s' = 1 + 2 × 0.5 × 0.5 = 1.5 on x and y, lowered by s'.
  EXPECT_FLOAT_EQ(grown->transform()->localScale().x, 1.5f);
  EXPECT_FLOAT_EQ(grown->transform()->localScale().y, 1.5f);
  EXPECT_FLOAT_EQ(grown->transform()->localScale().z, 1);
  // It was spawned at height 0, so being lowered by 1.5 puts it at -1.5.
  EXPECT_FLOAT_EQ(grown->transform()->position().y, -1.5f);
}

// ---- the burn --------------------------------------------------------------------------------------

TEST_F(ElementsTest, ABurnTicksFourTimesASecondApartAndShowsOnlyItsFlameOnTheDead) {
  BuildElements();
  Enemy* a = EnemyNamed("A");
  Place(a, Ahead(20), 100);
  dot::Attach(sc::Resources::LoadTemplate("Effects/Burn"), a);
  // The checks fall at 0.95 s (no tick), 1.05 s (one), 4.05 s (four), 6.05 s (still four) and 7.55
  // s (removed).
  Seconds(0.95f);
  EXPECT_FLOAT_EQ(a->hp, 100);
  Seconds(0.1f);
  EXPECT_FLOAT_EQ(a->hp, 99);
  Seconds(3.0f);
  EXPECT_FLOAT_EQ(a->hp, 96);
  Seconds(2.0f);
  EXPECT_FLOAT_EQ(a->hp, 96) << "four ticks only";
  EXPECT_EQ(Burns(a), 1);
  Seconds(1.5f);
  EXPECT_EQ(Burns(a), 0) << "removed 7.5 s after its first frame";
  // On an enemy without hit points a tick only shows the flame.
  Enemy* b = EnemyNamed("B");
  Place(b, Ahead(25), 100);
  dot* d = dot::Attach(sc::Resources::LoadTemplate("Effects/Burn"), b);
  b->hp = 0;
  // The tick is called directly, not waited for. With hit points already at 0, it must not push
  // them below.
  d->Activation();
  EXPECT_FLOAT_EQ(b->hp, 0);
}

// ---- the content check -----------------------------------------------------------------------------

TEST_F(ElementsTest, TheContentCheckFailsOnAnEmptyOrBrokenSlotAndNamesIt) {
  std::ifstream in(std::string(SC_TEST_CONTENT_DIR) + "/Scenes/Game.json");
  sc::Json scene = sc::Json::parse(in);
  sc::Json* rm = nullptr;
  // The pointer found here refers into the scene itself, so the edits below change the document
  // that is written out.
  for (auto& o : scene["objects"])
    for (auto& c : o["components"])
      if (c.value("type", "") == "ResourcesManager") rm = &c;
  ASSERT_TRUE(rm);
  (*rm)["projectiles"][5] = nullptr;                   // the thrown rock's slot emptied
  (*rm)["projectiles"][14] = "Effects/IceRockRemoved";  // the ice rock's template gone
  std::filesystem::create_directories(ContentRoot() / "Scenes");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the check reads it. The edited scene goes into the test's own content root, which leaves the
  // source scene unchanged.
  std::ofstream(ContentRoot() / "Scenes" / "Game.json") << scene.dump();
  UseContentRoot();
  sc::LogCapture capture;
  // The result is the number of faults: one for the empty slot and one for the template that
  // cannot be found.
  EXPECT_EQ(CheckSpellContent(), 2);
  EXPECT_TRUE(capture.Contains("projectiles 5 (Rock) is used but absent"));
  EXPECT_TRUE(capture.Contains("projectiles 14: template Effects/IceRockRemoved not found"));
}

}  // namespace Oxvale::test
