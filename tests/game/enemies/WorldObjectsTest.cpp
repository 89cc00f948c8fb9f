/*
 * Plays the world objects and special enemies on a small test map and compares the state of the
 * game before and after. A scenario builds the game, starts play, looks up its actors by name,
 * moves them into position, and then alternates direct calls such as hits or deaths with a
 * measured number of frames or seconds. The lookups search the built map, so they must follow the
 * build. The last group builds no game: it runs the level check, first on the repository's levels
 * and then on a deliberately broken map, and inspects the logged messages.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "core/MapContentCheck.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "effects/FireBall.h"
#include "effects/ImpactBoom.h"
#include "enemies/Activable.h"
#include "enemies/Delta.h"
#include "enemies/EnemyBarrel.h"
#include "enemies/Ninja.h"


namespace Oxvale::test {

// ---- activables ------------------------------------------------------------------------------

TEST_F(WorldTest, TwoHitsInOneFrameFireABoxOnceAndItsBlastHurtsTheWaveAround) {
  BuildGame();
  Play();
  auto* tnt = Named<Activable>("Tnt");
  auto* coins = Named<Activable>("Coins");
  Enemy* a = EnemyNamed("A");
  // Three units from the box is within reach of the blast, and 1000 hit points let the enemy
  // survive it, so the damage can be read afterwards as 1000 - 990 = 10.
  Place(a, tnt->transform()->position() + sc::Vec3(0, 0, 3), 1000);
  ASSERT_EQ(tnt->currentStep.get(), StepAt(0)) << "the wave of the nearest enemy";
  const float before = Coins();

  // No frame runs between the paired hits, so the second one arrives before any timed reaction
  // could finish. Only a state set within the first call can stop it.
  tnt->TakeDamage(5, {0, 0, 0});
  tnt->TakeDamage(5, {0, 0, 0});
  coins->TakeDamage(5, {0, 0, 0});
  coins->TakeDamage(5, {0, 0, 0});
  EXPECT_TRUE(tnt->fired() && coins->fired());
  // 100 and not 200: the second hit on the coin box added nothing.
  EXPECT_FLOAT_EQ(Coins() - before, 100) << "the coin box pays once";
  EXPECT_EQ(game_->map->GetComponentsInChildren<ImpactBoom>().size(), 1u) << "one blast";
  // From here the box must no longer take part in physics: its collider is off and its body is
  // kinematic, while the fracture pieces take over as the visible part.
  EXPECT_FALSE(tnt->GetComponent<sc::BoxCollider>()->enabled());
  EXPECT_TRUE(tnt->rb()->isKinematic);
  EXPECT_TRUE(tnt->fracture->gameObject()->activeSelf());
  // A renderer must be on exactly when it sits under the fracture node, which checks in one pass
  // that the intact box is hidden and the pieces are shown.
  for (sc::MeshRenderer* r : tnt->GetComponentsInChildren<sc::MeshRenderer>())
    EXPECT_EQ(r->enabled(), r->transform()->IsChildOf(tnt->fracture.get())) << r->gameObject()->name();
  EXPECT_GT(Played("GrenadeExplo"), 0);
  EXPECT_GT(Played("Cash1"), 0);

  Seconds(0.8f);
  EXPECT_FLOAT_EQ(a->hp, 990) << "the blast hurt the enemy beside the box";
  // The fragments fly out to a ring of radius 10 on the ground, then shrink away.
  sc::Vec3 c = tnt->transform()->position();
  for (int i = 0; i < tnt->fracture->childCount(); ++i) {
    // The ring is measured in x and z only. Height is checked separately, because a piece still in
    // the air could have the right horizontal distance.
    sc::Vec3 p = tnt->fracture->GetChild(i)->position();
    EXPECT_NEAR(glm::distance(sc::Vec2(p.x, p.z), sc::Vec2(c.x, c.z)), 10, 0.05f);
    EXPECT_NEAR(p.y, 0, 0.05f);
  }
  // Together with the 0.8 s above this is 2.3 s after the hit, by which time the pieces and the
  // blast object must have been destroyed, not just hidden.
  Seconds(1.5f);
  EXPECT_EQ(tnt->fracture->childCount(), 0);
  EXPECT_TRUE(game_->map->GetComponentsInChildren<ImpactBoom>().empty());
}

TEST_F(WorldTest, AFlashBoxStunsTheEnemiesAroundIt) {
  BuildGame();
  Play();
  auto* flash = Named<Activable>("Flash");
  Enemy* a = EnemyNamed("A");
  // The enemy stands about 2.8 units away on the diagonal. No hit points are passed, so the
  // default of -1 leaves them unchanged.
  Place(a, flash->transform()->position() + sc::Vec3(2, 0, 2));
  flash->TakeDamage(1, {0, 0, 0});
  Seconds(0.1f);
  EXPECT_TRUE(a->onceFlashed());
  EXPECT_GT(Played("Flash"), 0);
}

TEST_F(WorldTest, ALuckyCatOfScaleTwoPaysTwiceAndVanishesIgnoringAHitDuringItsReaction) {
  BuildGame();
  Play();
  auto* cat = Named<Activable>("Cat");
  // The statue is destroyed during the test, so its end is checked through this reference, which
  // then tests false. The raw pointer must not be used after that.
  sc::Ref<Activable> ref(cat);
  const float before = Coins();
  cat->TakeDamage(1, {0, 0, 0});
  EXPECT_FLOAT_EQ(Coins() - before, 100);
  EXPECT_TRUE(cat->fxExplosion->activeSelf());
  Seconds(0.4f);
  // The first hit takes the scale from 2 to 1.5 and pays 100. The next hit pays the second 100 and
  // shrinks the statue below the 1.1 limit. The third comes 0.1 s into that reaction and must pay
  // nothing, so the total stays at 200.
  EXPECT_NEAR(cat->transform()->localScale().x, 1.5f, 1e-3f);
  cat->TakeDamage(1, {0, 0, 0});
  Seconds(0.1f);
  cat->TakeDamage(1, {0, 0, 0});  // during the second reaction
  EXPECT_FLOAT_EQ(Coins() - before, 200);
  Seconds(0.5f);
  EXPECT_FALSE(ref) << "shrunk below 1.1, the statue is gone";
  EXPECT_FLOAT_EQ(Coins() - before, 200);
}

TEST_F(WorldTest, ACitizenHitByAFireBallDiesAndTheLevelIsLostOneSecondLater) {
  BuildGame();
  Play();
  auto* citizen = Named<Activable>("Citizen");
  ASSERT_TRUE(citizen->citizen && citizen->_props);
  // The citizen is moved into the path of the fire ball, six units beyond the point where it
  // appears.
  citizen->transform()->SetPosition({0, 0, 8});
  Spawn("Effects/FireBall", {0, 1.2f, 2});
  // The frame count limits the wait to 120 frames, about 2 s at 60 frames per second, so a fire
  // ball that misses fails the assertion below instead of hanging the test.
  int frames = 0;
  while (!citizen->fired() && frames++ < 120) Frame();
  ASSERT_TRUE(citizen->fired()) << "the fire ball reached the citizen";
  EXPECT_GT(Played("DeathWoman"), 0);
  // The animator gets a few frames to enter the new state before its name is read.
  Frame(3);
  EXPECT_EQ(citizen->GetComponent<sc::Animator>()->currentStateName(), "Death");
  // The two waits bracket the one-second delay: with the three frames above, the game is still
  // being played at about 0.95 s and is lost by about 1.15 s.
  Seconds(0.9f);
  EXPECT_EQ(game_->state(), Game::States::Playing);
  Seconds(0.2f);
  EXPECT_EQ(game_->state(), Game::States::Lose);
}

TEST_F(WorldTest, APushBlastLeavesABoxIntactWhileAFireBallOrAKunaiFiresIt) {
  struct Case {
    const char* effect;
    bool fires;
  };
  for (Case k : {Case{"Effects/ImpactPushBoom", false}, Case{"Effects/FireBall", true}, Case{"Effects/Kunai", true}}) {
    // The framework has already run SetUp once, so each pass tears down first and then starts
    // afresh. The last pass is left for the framework to tear down. Pointers from an earlier pass
    // must not be kept.
    TearDown();
    SetUp();
    BuildGame();
    Play();
    auto* box = Named<Activable>("Coins");
    box->transform()->SetPosition({0, 0, 8});
    const float before = Coins();
    // The fire ball and the kunai start six units short and have to fly to the box, while the push
    // blast is spawned right on it. Its lack of effect is therefore not a matter of distance.
    if (k.fires) Spawn(k.effect, {0, 0.8f, 2});
    else Spawn(k.effect, {0, 0.8f, 8});
    Seconds(1.5f);
    EXPECT_EQ(box->fired(), k.fires) << k.effect;
    EXPECT_FLOAT_EQ(Coins() - before, k.fires ? 100 : 0) << k.effect;
  }
}

TEST_F(WorldTest, ObjectsOfALaterWaveOrOfNoWaveLeftIgnoreHits) {
  BuildGame();
  Play();
  auto* late = Named<Activable>("LateTnt");
  // The late box stands at z 125. Enemy D is at 100 + 24 = 124, while the farthest enemy of the
  // first wave is at 55, so the nearest enemy puts the box in the second wave.
  ASSERT_EQ(late->currentStep.get(), StepAt(1));
  late->TakeDamage(1, {0, 0, 0});
  EXPECT_FALSE(late->fired()) << "its wave is not the current one";

  // The map has run out of steps: no current wave, nothing fires.
  auto* box = Named<Activable>("Coins");
  // Emptying the list takes away the current wave, although the box still belongs to the first
  // one.
  game_->map->steps.clear();
  box->TakeDamage(1, {0, 0, 0});
  EXPECT_FALSE(box->fired());
}

TEST_F(WorldTest, ACoinBoxPaysByDifficulty) {
  struct Case {
    Difficulty d;
    float coins;
  };
  for (Case k : {Case{Difficulty::normal, 100}, Case{Difficulty::hard, 150}, Case{Difficulty::extreme, 200}}) {
    TearDown();
    SetUp();
    BuildGame(k.d);
    Play();
    // Payment is measured as a difference, so coins already stored do not affect the result.
    const float before = Coins();
    Named<Activable>("Coins")->TakeDamage(1, {0, 0, 0});
    EXPECT_FLOAT_EQ(Coins() - before, k.coins) << int(k.d);
  }
}

TEST_F(WorldTest, AFreedSoldierRunsAtTheNearestEnemyStrikesItOnceAndVanishes) {
  BuildGame();
  Play();
  auto* cage = Named<Activable>("Cage");
  Enemy* soldier = cage->soldier.get();
  ASSERT_TRUE(soldier && soldier->_soldier);
  // The soldier disappears after its strike, so the wait below follows this reference instead of
  // the raw pointer.
  sc::Ref<Enemy> sref(soldier);
  Enemy* a = EnemyNamed("A");
  // At three units from the cage, A is closer to the soldier than the rest of the wave, which
  // makes it the expected target.
  Place(a, cage->transform()->position() + sc::Vec3(3, 0, 0));
  // The hit is ten times the soldier's 10 hit points, so any damage getting through would show.
  soldier->TakeDamage(100, {0, 0, 0});
  EXPECT_FLOAT_EQ(soldier->hp, 10) << "an ally takes no damage";

  cage->TakeDamage(1, {0, 0, 0});
  EXPECT_TRUE(cage->fired());
  // The bars are found by position, as the third child of the cage. Reordering the children in the
  // template breaks this check.
  EXPECT_FALSE(cage->transform()->GetChild(2)->gameObject()->activeSelf()) << "the bars are gone";
  EXPECT_EQ(soldier->transform()->parent(), game_->map->transform());
  EXPECT_TRUE(soldier->mindControlled());
  EXPECT_TRUE(soldier->_activated());
  // The limit of 600 frames, about 10 s, covers the run and the blow and keeps a stuck soldier
  // from blocking the test.
  int frames = 0;
  while (sref && frames++ < 600) Frame();
  EXPECT_FALSE(sref) << "the soldier vanished after its blow";
  EXPECT_TRUE(a->_onceDead) << "its blow killed the nearest enemy";
  EXPECT_FALSE(StepAt(0)->Contains(a));
}

// ---- barrels ---------------------------------------------------------------------------------

TEST_F(WorldTest, ABarrelReleasesAnEnemyIntoItsWaveUnlessCarriedOffOrTheWaveIsAlmostOver) {
  struct Case {
    const char* what;
    bool crushed;
    int othersKilledFirst;  // of the five other members of the wave
    bool releases;
  };
  // The wave has six members, the carrier included. With four others killed, one remains and the
  // barrel must release nobody; with three killed, two remain and it must. These two cases pin the
  // limit from both sides.
  for (Case k : {Case{"plain", false, 0, true}, Case{"carried off", true, 0, false},
                 Case{"one other left", false, 4, false}, Case{"two others left", false, 3, true}}) {
    TearDown();
    SetUp();
    BuildGame();
    Play();
    Enemy* carrier = EnemyNamed("K");
    auto* barrel = carrier->GetComponentInChildren<EnemyBarrel>();
    ASSERT_TRUE(barrel);
    sc::Ref<EnemyBarrel> bref(barrel);
    // The crush has to come before the carrier's death, since that death is what would release the
    // enemy.
    if (k.crushed) EnemyBarrel::Crush(carrier);
    const char* order[] = {"A", "B", "C", "N", "G"};
    for (int i = 0; i < k.othersKilledFirst; ++i) EnemyNamed(order[i])->Die({0, 0, 0});
    // Counted after the other kills but with the carrier still in the list. In the plain case 6
    // becomes 6 - 1 + 1 = 6, when carried off 6 - 1 = 5, and with one other left 2 - 1 = 1.
    const size_t before = StepAt(0)->enemies.size();
    carrier->Die({0, 0, 0});
    Frame();
    EXPECT_FALSE(bref) << k.what << ": the barrel is gone";
    Step* wave = StepAt(0);
    ASSERT_TRUE(wave) << k.what;
    EXPECT_EQ(wave->enemies.size(), before - 1 + (k.releases ? 1 : 0)) << k.what;
    if (!k.releases) continue;
    // The released enemy is expected at the end of the list, behind the surviving members.
    Enemy* fresh = wave->enemies.back().get();
    EXPECT_FLOAT_EQ(fresh->ultimatePoints, 40) << k.what;
    EXPECT_TRUE(fresh->_activated());
    EXPECT_EQ(fresh->transform()->parent(), wave->enemiesParent->transform());
    // It counts for the wave: its death is a counted kill.
    fresh->Die({0, 0, 0});
    EXPECT_TRUE(fresh->_onceDead);
    EXPECT_FALSE(wave->Contains(fresh));
  }
}

// ---- ninja -----------------------------------------------------------------------------------

TEST_F(WorldTest, TheNinjaPeriodIsCountedInPhysicsStepsAndAJumpBringsItCloserUnhurt) {
  BuildGame();
  Play();
  Enemy* n = EnemyNamed("N");
  auto* ninja = n->GetComponent<Ninja>();
  ASSERT_TRUE(ninja);
  EXPECT_GE(ninja->hideTimer(), 6);
  EXPECT_LE(ninja->hideTimer(), 8);
  Place(n, {0, 0, 40}, 100);
  // Replaces the randomly drawn period of 6 to 8 with a fixed one, so the moment of the jump can
  // be predicted.
  ninja->RestartPeriod(6);
  // The counter runs faster than the clock: 6 s are counted in 5 s, or 300 frames, which makes
  // 0.02 s a frame. After 4.95 s it stands near 5.94, and after the next 0.1 s near 6.06, just
  // past the period.
  Seconds(4.95f);
  EXPECT_FALSE(n->onceStop()) << "6 s of physics steps are not yet counted";
  Seconds(0.1f);
  ASSERT_TRUE(n->onceStop()) << "the jump starts after 5 s at 60 frames per second";
  EXPECT_TRUE(n->animator()->GetBool("Action"));
  n->TakeDamage(50, {0, 0, 0});
  EXPECT_FLOAT_EQ(n->hp, 100) << "no damage during a jump";
  Seconds(0.4f);
  EXPECT_NEAR(n->transform()->localScale().x, 0, 1e-3f) << "vanished";
  int puffs = 0;
  // Only smoke systems with live particles count, so idle ones under the map do not disturb the
  // result.
  for (sc::ParticleSystem* ps : game_->map->GetComponentsInChildren<sc::ParticleSystem>())
    if (ps->gameObject()->name().rfind("NinjaSmoke", 0) == 0 && ps->particleCount() > 0) ++puffs;
  EXPECT_EQ(puffs, 1) << "one puff of smoke where it vanished";
  // Taken while the ninja is invisible, before it reappears closer. The later distance must be
  // smaller by more than 1.5 units.
  const float before = glm::distance(n->transform()->position(), chara()->transform()->position());
  Seconds(0.4f);
  EXPECT_FALSE(n->onceStop());
  EXPECT_NEAR(n->transform()->localScale().x, 1, 1e-3f) << "back to its size";
  EXPECT_LT(glm::distance(n->transform()->position(), chara()->transform()->position()), before - 1.5f);
  EXPECT_LT(ninja->currentHideTimer(), 1.1f) << "a new period started";
}

TEST_F(WorldTest, ANinjaThatIsStunnedDeadOrNearDoesNotJump) {
  struct Case {
    const char* what;
    float z;
    bool flashed, dead;
  };
  for (Case k : {Case{"flashed", 40, true, false}, Case{"dead", 40, false, true}, Case{"near", 12, false, false}}) {
    TearDown();
    SetUp();
    BuildGame();
    Play();
    Enemy* n = EnemyNamed("N");
    auto* ninja = n->GetComponent<Ninja>();
    Place(n, {0, 0, k.z}, 100);
    // Place set both speeds to zero. They are restored so that the near case can show the ninja
    // keeps its walking speed; with zero, a stopped ninja would look the same.
    n->set_baseSpeed(3.6f);
    n->agent()->speed = 3.6f;
    // A stun of 5 s comfortably outlasts the half second observed.
    if (k.flashed) n->Flashed(5);
    if (k.dead) n->Die({0, 0, 0});
    // At the faster count a period of 0.5 runs out after roughly 0.42 s, inside the wait below.
    // The moment for a jump therefore does come and is passed over.
    ninja->RestartPeriod(0.5f);
    const sc::Vec3 scale = n->transform()->localScale();
    Seconds(0.5f);
    EXPECT_FALSE(n->onceStop()) << k.what;
    EXPECT_FALSE(n->animator()->GetBool("Action")) << k.what;
    // Compared exactly, because even the beginning of a vanishing would change the scale.
    EXPECT_EQ(n->transform()->localScale(), scale) << k.what;
    // The period was set to 0.5 above, so a value of 6 or more can only come from a new draw.
    EXPECT_GE(ninja->hideTimer(), 6) << k.what << ": a new period was drawn";
    EXPECT_LT(ninja->currentHideTimer(), 0.5f) << k.what;
    if (!k.flashed && !k.dead) {
      EXPECT_FLOAT_EQ(n->agent()->speed, 3.6f) << "near: it walks on";
    }
  }
}

// ---- glider ----------------------------------------------------------------------------------

TEST_F(WorldTest, AGliderKeepsItsPoseWhenHitAndWalksToWhereTheCharacterStandsOnLanding) {
  BuildGame();
  Play();
  Enemy* g = EnemyNamed("G");
  auto* delta = g->GetComponent<Delta>();
  ASSERT_TRUE(delta && delta->finalPos);
  g->hp = g->_hpBase = 100;
  // Saved before the flight, so the touchdown is compared with the original point. That point
  // hangs under the map, not under the glider, and so does not travel with it.
  const sc::Vec3 landing = delta->finalPos->position();
  EXPECT_EQ(delta->finalPos->parent(), game_->map->transform()) << "the landing point stays put";
  EXPECT_FALSE(g->agent()->enabled());
  EXPECT_FALSE(g->animator()->GetBool("Walk"));
  Seconds(1.0f);  // 1 s standing, then rising
  EXPECT_TRUE(g->animator()->GetBool("Delta"));
  Seconds(0.7f);
  ASSERT_TRUE(delta->gliding());
  // One point out of 100 cannot kill the glider, so what is tested is the reaction to a hit and
  // not a death.
  g->TakeDamage(1, {0, 0, 0});
  Frame(20);
  EXPECT_TRUE(delta->gliding()) << "a hit does not stop the glide";
  EXPECT_TRUE(g->animator()->GetBool("Delta"));
  EXPECT_GT(g->transform()->position().y, 0.5f);
  // The character moves meanwhile: the landed glider heads where it stands at landing.
  chara()->transform()->SetPosition({3, 0, 1});
  Seconds(3.0f);
  EXPECT_TRUE(delta->landed());
  EXPECT_NEAR(glm::distance(g->transform()->position(), landing), 0, 1.0f);
  EXPECT_FALSE(g->animator()->GetBool("Delta"));
  EXPECT_TRUE(g->animator()->GetBool("Walk"));
  EXPECT_FALSE(delta->delta->activeSelf()) << "the glider is put away";
  EXPECT_TRUE(g->agent()->enabled());
  // The destination must match the place the character was moved to in mid-flight, which shows
  // that it is chosen on landing and not at take-off.
  EXPECT_NEAR(glm::distance(g->agent()->destination(), sc::Vec3(3, 0, 1)), 0, 0.6f);
}

TEST_F(WorldTest, AGliderBubbledBeforeItsFlightNeverGlides) {
  BuildGame();
  Play();
  Enemy* g = EnemyNamed("G");
  auto* delta = g->GetComponent<Delta>();
  // Between the end of the 1 s standing phase and the glide, which the test above finds under way
  // at 1.7 s.
  Seconds(1.2f);  // rising
  g->Bubbled();
  // This brings the total to 5.2 s, longer than the test above needs for a complete flight and
  // landing, so a glide that was merely delayed would be noticed.
  Seconds(4.0f);
  EXPECT_FALSE(delta->gliding());
  EXPECT_FALSE(delta->landed());
  EXPECT_FALSE(g->agent()->enabled());
  EXPECT_GT(glm::distance(g->transform()->position(), delta->finalPos->position()), 5);
}

// ---- the level check -------------------------------------------------------------------------

class MapCheckTest : public HeadlessGameTest {
 protected:
  void SetUp() override { StartEngine("mapcheck", 5); }
  // Runs the level check and returns what it logged at warning level or above. The number of
  // problems goes out through the parameter.
  std::vector<std::string> RunCheck(int& problems) {
    std::vector<std::string> lines;
    // The sink writes into a local list by reference, so it has to be removed before the function
    // returns.
    int sink = sc::Log::AddSink([&](sc::LogLevel l, const std::string& m) {
      if (l >= sc::LogLevel::Warning) lines.push_back(m);
    });
    problems = CheckMapContent();
    sc::Log::RemoveSink(sink);
    return lines;
  }
};

TEST_F(MapCheckTest, TheRepositoryLevelsPass) {
  int problems = -1;
  // The content roots are left as the engine start set them, so the repository's own levels are
  // read.
  auto lines = RunCheck(problems);
  EXPECT_EQ(problems, 0);
  // Each logged line becomes a failure of its own, so the test report names the faulty level
  // instead of giving only a count.
  for (const auto& l : lines) ADD_FAILURE() << l;
}

TEST_F(MapCheckTest, ABrokenLevelIsReportedStepByStep) {
  // An output file stream does not create missing folders, so both must exist before the files are
  // written.
  std::filesystem::create_directories(ContentRoot() / "Maps");
  std::filesystem::create_directories(ContentRoot() / "Scenes");
  std::ofstream(ContentRoot() / "Scenes" / "Game.json")
      << R"({ "objects": [ { "name": "Game", "components": [ { "type": "ResourcesManager", "numberMaps": 2, "ignoreFirstMapRandom": 3 } ] } ] })";
  // A walled-in enemy, a fighting step with no wave, a step far off the ground, a glider with
  // no landing point, a cage with no soldier; and no Map1 at all.
  std::ofstream(ContentRoot() / "Maps" / "Map0.json") << R"({
    "name": "Map0",
    "components": [ { "type": "Map", "stepsParent": { "ref": "Steps" } }, { "type": "NavMeshSurface", "layerMask": 256 } ],
    "children": [
      { "name": "Ground", "layer": 8, "position": [0, -0.5, 20], "scale": [40, 1, 60], "components": [ { "type": "BoxCollider" } ] },
      { "name": "Pen", "layer": 8, "position": [8, 0, 15], "children": [
        { "name": "N", "layer": 8, "position": [0, 1, 2], "scale": [4.5, 2, 0.5], "components": [ { "type": "BoxCollider" } ] },
        { "name": "S", "layer": 8, "position": [0, 1, -2], "scale": [4.5, 2, 0.5], "components": [ { "type": "BoxCollider" } ] },
        { "name": "E", "layer": 8, "position": [2, 1, 0], "scale": [0.5, 2, 4.5], "components": [ { "type": "BoxCollider" } ] },
        { "name": "W", "layer": 8, "position": [-2, 1, 0], "scale": [0.5, 2, 4.5], "components": [ { "type": "BoxCollider" } ] } ] },
      { "name": "Props", "children": [
        { "name": "Cage", "position": [-6, 0, 10], "components": [ { "type": "Activable", "activeType": 2 } ] } ] },
      { "name": "Steps", "children": [
        { "name": "Step0", "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step0/Enemies" } } ],
          "children": [ { "name": "Enemies", "children": [
            { "name": "Free", "position": [0, 0, 12], "components": [ { "type": "Enemy" } ] },
            { "name": "Penned", "position": [8, 0, 15], "components": [ { "type": "Enemy" } ] },
            { "name": "Glider", "position": [-3, 0, 14], "components": [ { "type": "Enemy" }, { "type": "Delta" } ] } ] } ] },
        { "name": "Step1", "position": [0, 0, 25], "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step1/Enemies" } } ],
          "children": [ { "name": "Enemies" } ] },
        { "name": "Step2", "position": [300, 0, 25], "components": [ { "type": "Step", "_type": 1 } ] } ] } ] })";
  // From here resources are looked up only in the test's own folder, so the repository's maps
  // cannot stand in for the absent Map1.
  sc::Resources::SetRoots({ContentRoot()});
  int problems = 0;
  auto lines = RunCheck(problems);
  // Matches on part of a message, so the wording around it may change.
  auto has = [&](const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("ignoreFirstMapRandom is outside 0..1"));
  EXPECT_TRUE(has("numberMaps is 2 but there are 1 maps"));
  EXPECT_TRUE(has("Maps/Map1: missing"));
  EXPECT_TRUE(has("Step0/Penned: cannot walk to its step"));
  // Counterpart to the penned enemy: Free stands on the same ground outside the walls, so a check
  // that reported every enemy would fail here.
  EXPECT_FALSE(has("Step0/Free"));
  EXPECT_TRUE(has("Step0/Glider: glider without a landing point"));
  EXPECT_TRUE(has("Step1: a fighting step with no wave never ends"));
  // The ground is 40 wide and centred on x = 0, so it ends at 20, while this step stands at 300.
  // The same step is also the last one and a jump step, which gives the next message.
  EXPECT_TRUE(has("Step2: stands off the navigation mesh"));
  EXPECT_TRUE(has("the last step is a jump step"));
  EXPECT_TRUE(has("Cage: cage without a soldier"));
  // A lower bound, so further findings on this map do not break the test.
  EXPECT_GE(problems, 10);
}

}  // namespace Oxvale::test
