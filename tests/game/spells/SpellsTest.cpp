// Casting to damage: the skill catalogue, the casting-clip events, the shared effect rules, the
// blasts and the projectiles, exercised through the real character, enemies and templates.
#include <cmath>

#include "SpellsFixture.h"
#include "casting/SkillsManager.h"
#include "effects/BounceBall.h"
#include "effects/BubbleMissile.h"
#include "effects/EffectConventions.h"
#include "effects/EnergyBall.h"
#include "effects/FireBall.h"
#include "effects/Grenade.h"
#include "effects/ImpactBoom.h"
#include "effects/LandMine.h"
#include "effects/Meteor.h"
#include "effects/MeteorRock.h"
#include "effects/SpellContentCheck.h"
#include "enemies/AnimEvent.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale::test {

namespace {
// Records an enemy's hit points at every physics step.
class HpProbe : public sc::Behaviour {
 public:
  // The test destroys nothing itself, but enemies can be removed mid-run, so the probe holds a Ref
  // and stops sampling once it tests false.
  sc::Ref<Enemy> enemy;
  std::vector<float> samples;
  // One sample per physics step, not per frame, so the difference between two neighbouring samples
  // is the damage dealt between two steps. The meteor test counts hits that way.
  void FixedUpdate() override {
    if (enemy) samples.push_back(enemy->hp);
  }
};
}  // namespace

// ---- shared rules ----------------------------------------------------------------------------

TEST(EffectConventions, UpgradeScalingFollowsTheWorkedExamples) {
  using namespace Effects;
  // Level 2 adds half of the base: 5 + 2.5 = 7.5, and this variant drops the fraction.
  EXPECT_FLOAT_EQ(UpgradeFloat(5, 2), 7);  // 7.5 truncated
  // Growth is not linear: level 2 would give 10 + 5 = 15, and level 3 adds only 2 more, where a
  // second full half would make 20.
  EXPECT_EQ(UpgradeInt(10, 3), 17);
  EXPECT_EQ(UpgradeInt(2, 2), 3);
  // Levels 0 and 1 both mean "not upgraded", so the base value must come back untouched.
  for (int level : {0, 1}) {
    EXPECT_FLOAT_EQ(UpgradeFloat(5, level), 5);
    EXPECT_EQ(UpgradeInt(10, level), 10);
    EXPECT_EQ(UpgradeScale(sc::Vec3(2), level), sc::Vec3(2));
  }
  // Same inputs as the first check, but the exact variant keeps the fraction, so the two functions
  // are not interchangeable.
  EXPECT_FLOAT_EQ(UpgradeFloatExact(5, 2), 7.5f);
  EXPECT_EQ(UpgradeInt(7, 2), 10);  // half of 7 is 3
  // A scale gains half on each axis at level 2: 2 becomes 3.
  EXPECT_EQ(UpgradeScale(sc::Vec3(2), 2), sc::Vec3(3));
}

TEST(SpellContent, CastingEventsAreCheckedForPresenceOrderAndTheEnd) {
  // The result lists the problems found, so empty means the clip passes. An additional event such
  // as CamShakeMini between the required ones is tolerated.
  EXPECT_TRUE(CheckCastingEvents("KameHa", {"InvokeKameHa", "CamShakeMini", "KameHaActivation", "KillKameHa", "EndSkill"}).empty());
  // All the required events are there, but the kill comes before the activation; that counts as a
  // single problem.
  EXPECT_EQ(CheckCastingEvents("KameHa", {"InvokeKameHa", "KillKameHa", "KameHaActivation", "EndSkill"}).size(), 1u);
  // EndSkill alone is not enough for a fire ball: the event that invokes the ball is absent.
  EXPECT_EQ(CheckCastingEvents("FireBall", {"EndSkill"}).size(), 1u);
  EXPECT_EQ(CheckCastingEvents("FireBall", {"InvokeFireBallBlue"}).size(), 1u) << "no EndSkill at the end";
  // Some castings need no event besides EndSkill, so the same list that fails for FireBall passes
  // here.
  EXPECT_TRUE(CheckCastingEvents("MegaPunch", {"EndSkill"}).empty());
}

TEST_F(SpellsTest, TheRepositoryContentPassesTheCastingAndEffectChecks) {
  // Every casting trigger of the catalogue (but the whirl's boolean) has a clip on the
  // character's controller with its events, and every slot a casting event uses has a template.
  sc::LogCapture capture;
  EXPECT_EQ(CheckSpellContent(), 0);
  // Turns each logged problem into its own failure, so a nonzero count also names its causes.
  // Lines holding "spell content check" are skipped because they match the shorter text as well.
  for (const auto& line : capture.lines())
    if (line.find("content check: ") != std::string::npos && line.find("spell content check") == std::string::npos)
      ADD_FAILURE() << line;
  for (const std::string& name : SkillsManager::CastingNames())
    EXPECT_FALSE(SkillsManager::TriggerOf(name).empty()) << name;
}

// ---- skill catalogue ---------------------------------------------------------------------------

TEST_F(SpellsTest, EveryCastingOperationIsPublishedByName) {
  BuildGame();
  auto* sm = chara()->GetComponent<SkillsManager>();
  ASSERT_TRUE(sm);
  // Ten names for each of the four tiers. Adding or removing a casting means changing this count
  // too.
  ASSERT_EQ(SkillsManager::CastingNames().size(), 40u);
  for (const std::string& name : SkillsManager::CastingNames()) EXPECT_TRUE(sm->GetType().FindMethod(name)) << name;
  for (const char* n : {"FireBall", "EnergyBalls", "ImpactsPush", "Rock", "Punch", "Kunais", "Lightning", "GroundImpacts", "FireWave", "Vortex"})
    EXPECT_TRUE(sm->GetType().FindMethod(n)) << n;
  // The negative case shows that the lookup fails for an unknown name, which gives the positive
  // checks above their meaning.
  EXPECT_FALSE(sm->GetType().FindMethod("UseTrioSkill11"));
}

TEST_F(SpellsTest, TrioFivePlaysTheShoutThenTheFirePunchOneSecondLater) {
  BuildGame();
  Play();
  auto* sm = chara()->GetComponent<SkillsManager>();
  sm->UseTrioSkill5();
  Frame();
  EXPECT_EQ(Playing("AttackMan"), 1);
  EXPECT_EQ(Playing("FirePunch"), 0);
  // The two waits bracket the one-second delay: at 0.9 s plus a frame the punch must still be
  // silent, and 0.15 s later, past 1 s, it must be playing.
  Seconds(0.9f);
  EXPECT_EQ(Playing("FirePunch"), 0) << "too early";
  Seconds(0.15f);
  EXPECT_EQ(Playing("FirePunch"), 1);
}

TEST_F(SpellsTest, QuadraNineHoldsThePlayerThreeSecondsAndEndsTheCastItself) {
  BuildGame();
  Play();
  // The skill is called directly here, so the cast flag is raised by hand; otherwise the later
  // check that it was cleared would prove nothing.
  player_->usingPower = true;
  chara()->GetComponent<SkillsManager>()->UseQuadraSkill9();
  Frame();
  EXPECT_FALSE(player_->_isControllable);
  EXPECT_TRUE(chara()->animator->GetBool("Whirl"));
  // Counts direct children of the map whose name starts with "Whirl", whatever suffix the name
  // carries.
  auto whirlCount = [&] {
    int n = 0;
    for (int i = 0; i < game_->map->transform()->childCount(); ++i)
      if (game_->map->transform()->GetChild(i)->gameObject()->name().rfind("Whirl", 0) == 0) ++n;
    return n;
  };
  EXPECT_EQ(whirlCount(), 1);
  // Together with the next wait this brackets the three seconds: still held at 2.9 s, released by
  // 3.1 s.
  Seconds(2.9f);
  EXPECT_FALSE(player_->_isControllable);
  EXPECT_TRUE(player_->usingPower);
  Seconds(0.2f);
  EXPECT_TRUE(player_->_isControllable);
  EXPECT_FALSE(player_->usingPower) << "the whirl clears the cast without an animation event";
  EXPECT_FALSE(chara()->animator->GetBool("Whirl"));
  EXPECT_EQ(whirlCount(), 0);
}

TEST_F(SpellsTest, ASkySpawnedObjectGoesAtTheNextRelease) {
  BuildGame();
  Play();
  chara()->GetComponent<SkillsManager>()->UseTrioSkill10();  // the vortex, over the character
  sc::Transform* ct = chara()->transform();
  // The newest child is last, and it is read before any frame runs, so the position is still the
  // spawn position.
  sc::Transform* spawned = ct->GetChild(ct->childCount() - 1);
  ASSERT_TRUE(spawned);
  EXPECT_NEAR(spawned->position().y, ct->position().y + 20, 1e-3);
  // The dot product keeps only the distance along the character's forward, so the 20 units of
  // height do not enter into the 25.
  EXPECT_NEAR(glm::dot(spawned->position() - ct->position(), ct->forward()), 25, 1e-3);
  Frame();
  // A Ref tests false once its object is destroyed, where the raw pointer would be left dangling.
  sc::Ref<sc::GameObject> ref(spawned->gameObject());
  chara()->currentSkillID = "0";
  chara()->TestSkill();
  Frame();
  EXPECT_FALSE(ref) << "removed when the next pattern is tested";
}

// ---- casting events ----------------------------------------------------------------------------

TEST_F(SpellsTest, InvokeBounceBallMakesThreeBallsBentLeftAndRight) {
  BuildGame();
  Play();
  auto* ae = chara()->GetComponent<AnimEvent>();
  ae->InvokeBounceBall();
  // The checks below rely on the order of creation: the middle ball, then the one a unit ahead,
  // then the one a unit behind. No frame runs before the hand is read, so the positions can be
  // compared directly.
  std::vector<BounceBall*> balls = game_->map->GetComponentsInChildren<BounceBall>();
  ASSERT_EQ(balls.size(), 3u);
  sc::Transform* hand = chara()->handRPos->transform();
  const sc::Vec3 h = hand->position(), f = hand->forward();
  EXPECT_NEAR(glm::length(balls[0]->transform()->position() - h), 0, 1e-3);
  EXPECT_EQ(balls[0]->left, 0);
  EXPECT_EQ(balls[0]->right, 0);
  EXPECT_NEAR(glm::length(balls[1]->transform()->position() - (h + f)), 0, 1e-3);
  EXPECT_FLOAT_EQ(balls[1]->left, 0.1f);
  EXPECT_EQ(balls[1]->right, 0);
  EXPECT_NEAR(glm::length(balls[2]->transform()->position() - (h - f)), 0, 1e-3);
  EXPECT_EQ(balls[2]->left, 0);
  EXPECT_FLOAT_EQ(balls[2]->right, 0.1f);
}

TEST_F(SpellsTest, AnActivationEventSetsOffOnlyTheNewestWaitingInstance) {
  BuildGame();
  Play();
  auto* sm = chara()->GetComponent<SkillsManager>();
  // Cast twice without an activation in between, so two meteors wait under the character at once.
  sm->UsePentaSkill3();
  Frame();
  sm->UsePentaSkill3();
  Frame();
  std::vector<Meteor*> meteors = chara()->GetComponentsInChildren<Meteor>();
  ASSERT_EQ(meteors.size(), 2u);
  auto* ae = chara()->GetComponent<AnimEvent>();
  // The event receiver keeps a single reference, and the second cast has replaced the first. The
  // activation below therefore reaches only the newer meteor.
  EXPECT_EQ(ae->meteor.get(), meteors[1]);
  ae->MeteorActivation();
  EXPECT_FALSE(meteors[0]->meteor->gameObject()->activeSelf()) << "the older one keeps waiting";
  EXPECT_TRUE(meteors[1]->meteor->gameObject()->activeSelf());
  // Events of absent instances do nothing.
  ae->KameHaActivation();
  // None of these was cast in this test, so each handler must cope with having no instance.
  ae->KillIceLaser();
  ae->ThrowRock();
}

TEST_F(SpellsTest, AFireBallCastAtAnEnemyFliesHitsAndKillsIt) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  const sc::Vec3 at = chara()->transform()->position() + chara()->transform()->forward() * 14.0f;
  // Place also zeroes the agent's speed, so the enemy waits at the aimed spot. No hit points are
  // passed, so the ball has to kill the enemy at its own strength.
  Place(b, at);
  // Aims one unit above the enemy's origin, not at the ground under it.
  player_->targetPos = at + sc::Vec3(0, 1, 0);
  chara()->GetComponent<AnimEvent>()->InvokeFireBallBlue();
  ASSERT_EQ(game_->map->GetComponentsInChildren<Oxvale::FireBall>().size(), 1u);
  Seconds(1.5f);
  EXPECT_TRUE(b->_onceDead);
  EXPECT_TRUE(game_->map->GetComponentsInChildren<Oxvale::FireBall>().empty());
}

// ---- blasts ------------------------------------------------------------------------------------

// The reach of the blasts the caster sets off itself, as a player meets them: a punch catches an
// enemy about to strike, and stays a punch; a push shoves what it hits; a thrown grenade comes
// down where a wave walks, not behind it.
TEST_F(SpellsTest, AFirePunchReachesAnEnemyAboutToStrikeAndNoFurther) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  const sc::Transform* ct = chara()->transform();
  // With 1000 hit points a punch shows up as damage without killing. Both enemies stand on the
  // same forward line, so only distance separates them.
  Place(a, ct->position() + ct->forward() * 2.8f, 1000);
  Place(b, ct->position() + ct->forward() * 6.0f, 1000);
  player_->usingPower = true;
  chara()->GetComponent<SkillsManager>()->UseTrioSkill5();
  // Long enough for the punch, which comes one second after the cast.
  Seconds(1.5f);
  EXPECT_LT(a->hp, 1000) << "an enemy 2.8 m ahead is punched";
  EXPECT_FLOAT_EQ(b->hp, 1000) << "one 6 m ahead is not";
}

TEST_F(SpellsTest, AnImpactPushShovesTheEnemiesItHits) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  const sc::Transform* ct = chara()->transform();
  // Offset along world z because the push is measured on z below. Place stops the agent, so the
  // enemy does not walk there by itself.
  const sc::Vec3 start = ct->position() + sc::Vec3(0, 0, 4);
  Place(a, start, 1000);
  chara()->GetComponent<AnimEvent>()->InvokeImpactPush();
  Seconds(1.0f);
  EXPECT_LT(a->hp, 1000);
  EXPECT_GT(a->transform()->position().z - start.z, 1.5f) << "pushed along the blast's forward";
}

TEST_F(SpellsTest, AThrownGrenadeComesDownWhereTheWaveWalks) {
  BuildGame();
  Play();
  const sc::Transform* ct = chara()->transform();
  const sc::Vec3 from = ct->position();
  chara()->GetComponent<AnimEvent>()->InvokeGrenade();
  auto grenades = game_->map->GetComponentsInChildren<Grenade>();
  ASSERT_EQ(grenades.size(), 1u);
  // The grenade may remove itself, so the loop tests the Ref before reading it.
  sc::Ref<Grenade> g(grenades[0]);
  // The frame limit makes a grenade that never explodes fail the test instead of hanging it.
  for (int i = 0; i < 300 && g && !g->exploded(); ++i) Frame();
  ASSERT_TRUE(g && g->exploded());
  sc::Vec3 d = g->transform()->position() - from;
  // Only the ground distance matters, so height is dropped.
  d.y = 0;
  // The front row of a wave stands 16 m out and walks in; the blast reaches 3.6 m around.
  EXPECT_GT(glm::length(d), 7.0f);
  // At 13 m out, a reach of 3.6 m extends to 16.6 m, just past the front row at 16 m.
  EXPECT_LT(glm::length(d), 13.0f);
}

TEST_F(SpellsTest, AnEnemyReachedByTwoBlastsIsHitOnceByEach) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Place(a, {0, 0, 10}, 1000);
  // The blasts sit one unit before and one unit behind the enemy, so both overlap it.
  Spawn("Effects/ImpactPushBoom", {0, 1, 9});
  Spawn("Effects/ImpactPushBoom", {0, 1, 11});
  Seconds(1.0f);
  // Each blast deals 5, leaving 990. A lower value would mean that one blast hit the same enemy
  // more than once.
  EXPECT_FLOAT_EQ(a->hp, 1000 - 2 * 5);
  EXPECT_TRUE(game_->map->GetComponentsInChildren<ImpactBoom>().empty()) << "each blast removes itself";
}

TEST_F(SpellsTest, AnUltimateBlastKillsWhatItTouchesAndStays) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Place(a, {0, 0, 10}, 1000);
  sc::GameObject* blast = Spawn("Effects/ImpactPushBoom", {0, 1, 10});
  auto* boom = blast->GetComponent<ImpactBoom>();
  boom->isUlt = true;
  boom->currentType = PushType::ult;
  // One point against 1000 cannot kill, so the death checked below has to come from the ultimate
  // rule and not from the damage.
  boom->damages = 1;
  blast->transform()->SetLocalScale(sc::Vec3(6));
  Seconds(1.0f);
  EXPECT_TRUE(a->_onceDead);
  EXPECT_TRUE(sc::Ref<ImpactBoom>(boom)) << "an ultimate blast does not remove itself";
}

TEST_F(SpellsTest, AGrenadeExplodesOnAnEnemyBeforeReachingTheGround) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Place(a, {0, 0, 6}, 1000);
  sc::GameObject* g = Spawn("Effects/Grenade", {0, 1.2f, 2});
  auto* grenade = g->GetComponent<Grenade>();
  // No throw force and no gravity: the grenade flies level at 12 units a second and covers the 4
  // units to the enemy in about a third of a second, inside the 0.5 s wait.
  grenade->force = 0;
  g->GetComponent<sc::Rigidbody>()->useGravity = false;
  g->GetComponent<sc::Rigidbody>()->SetVelocity({0, 0, 12});
  Seconds(0.5f);
  ASSERT_TRUE(grenade->exploded());
  EXPECT_GT(g->transform()->position().y, 0.8f) << "it went off in the air, on the enemy";
  EXPECT_TRUE(g->transform()->GetChild(0)->gameObject()->activeSelf()) << "the blast child is on";
  EXPECT_LT(a->hp, 1000);
}

TEST_F(SpellsTest, LandMinesArmOnTheGroundBlinkAndSetEachOtherOff) {
  BuildGame();
  Play();
  sc::GameObject* m1 = Spawn("Effects/LandMine", {0, 1, 8});
  sc::GameObject* m2 = Spawn("Effects/LandMine", {2.5f, 1, 8});
  // Without the throw force the mines stay near their spawn points, which keeps the 2.5 unit gap
  // between them.
  for (sc::GameObject* m : {m1, m2}) m->GetComponent<LandMine>()->force = 0;
  Seconds(1.5f);
  auto* l1 = m1->GetComponent<LandMine>();
  auto* l2 = m2->GetComponent<LandMine>();
  ASSERT_TRUE(l1->armed());
  ASSERT_TRUE(l2->armed());
  const sc::Color c0 = l1->bipMine->material.color;
  Seconds(0.1f);
  EXPECT_NE(l1->bipMine->material.color, c0) << "the light blinks";
  // Being armed side by side is not enough to set a mine off.
  EXPECT_FALSE(l1->exploded());
  sc::Ref<sc::GameObject> r1(m1), r2(m2);
  // The blast is 1.5 units from the first mine but 4 from the second, so the second has to be
  // reached through the first.
  Spawn("Effects/ImpactPushBoom", {-1.5f, 0.5f, 8});
  Seconds(1.0f);
  EXPECT_FALSE(r1) << "the blast set off the first mine";
  EXPECT_FALSE(r2) << "the first mine's blast set off the second";
}

// ---- the meteor --------------------------------------------------------------------------------

TEST_F(SpellsTest, AMeteorRockHurtsOnlyAfterTouchingTheGroundThenEveryStepForTwoSeconds) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  const sc::Vec3 spot = {0, 0, 12};
  // Hit points high enough to outlast about a hundred hits of 25, and still small enough for a
  // float to subtract 25 exactly.
  Place(a, spot, 1e6f);
  player_->targetPos = spot;
  chara()->GetComponent<SkillsManager>()->UsePentaSkill3();
  Seconds(0.2f);
  auto* probeGo = world().CreateGameObject("Probe");
  auto* probe = probeGo->AddComponent<HpProbe>();
  probe->enemy = sc::Ref<Enemy>(a);
  auto* meteor = chara()->GetComponentInChildren<Meteor>();
  ASSERT_TRUE(meteor);
  // Both loops below end on the state of this Ref, since the rock removes itself when its blast is
  // over.
  sc::Ref<MeteorRock> rock(meteor->meteor->gameObject()->GetComponent<MeteorRock>());
  chara()->GetComponent<AnimEvent>()->MeteorActivation();
  while (rock && !rock->landed()) Frame();
  ASSERT_TRUE(rock);
  EXPECT_FLOAT_EQ(a->hp, 1e6f) << "no hurt before the ground";
  while (rock) Frame();
  // Hits come at consecutive physics steps, `damages` each, for the 2 s of the blast.
  int hits = 0;
  // Starts at 1 to compare each sample with the one before; equal neighbours are steps without a
  // hit.
  for (size_t i = 1; i < probe->samples.size(); ++i) {
    const float d = probe->samples[i - 1] - probe->samples[i];
    if (d == 0) continue;
    // Two hits within one step would show as 50 and fail here.
    EXPECT_FLOAT_EQ(d, 25);
    ++hits;
  }
  // Two seconds of hits at 0.02 s a step make about 100; the range allows for the steps at either
  // end.
  EXPECT_GE(hits, 97);
  EXPECT_LE(hits, 101);
}

// ---- the bubble missile ------------------------------------------------------------------------

TEST_F(SpellsTest, ABubbleMissileCarriesItsEnemyUpFiftyOverTenSecondsCountedKilledAtCapture) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  sc::Ref<Enemy> ra(a);
  Place(a, {0, 0, 10}, 1000);
  int deaths = 0;
  // Counts the death notifications, so a second one later in the capture would be noticed as well
  // as a missing one.
  a->OnDie.Subscribe(player_, [&] { ++deaths; });
  sc::GameObject* m = Spawn("Effects/BubbleMissile", {0, 1, 4});
  auto* missile = m->GetComponent<BubbleMissile>();
  while (!missile->captured()) Frame();
  Seconds(0.3f);
  EXPECT_TRUE(a->_onceDead);
  EXPECT_EQ(deaths, 1) << "counted when caught";
  EXPECT_EQ(a->transform()->parent(), m->transform());
  // The starting height is read 0.3 s after the capture, so a little of the climb is already
  // behind it.
  const float y0 = m->transform()->position().y;
  Seconds(5.0f);
  const float mid = m->transform()->position().y - y0;
  // Wide bounds: the climb need not be even, but it must be neither stalled nor nearly finished
  // halfway through.
  EXPECT_GT(mid, 10);
  EXPECT_LT(mid, 45);
  Seconds(4.6f);
  // About 9.9 s after the capture. The tolerance covers the first 0.3 s and the last 0.1 s, worth
  // 2 units at an even 5 a second.
  EXPECT_NEAR(m->transform()->position().y - y0, 50, 2.0f);
  Seconds(0.5f);
  EXPECT_FALSE(ra) << "gone with the missile";
}

TEST_F(SpellsTest, ABubbleMissilePassesAnEnemyOfAWaveStillWaiting) {
  BuildGame();
  Play();
  Enemy* d = EnemyNamed("D");
  // D belongs to the later wave, which has not been activated yet.
  ASSERT_FALSE(d->_activated());
  // Same enemy spot and missile start as in the capture test, so the waiting wave is what makes
  // the difference.
  Place(d, {0, 0, 10});
  sc::GameObject* m = Spawn("Effects/BubbleMissile", {0, 1, 4});
  Seconds(1.0f);
  EXPECT_FALSE(m->GetComponent<BubbleMissile>()->captured());
  EXPECT_FALSE(d->_onceDead);
  EXPECT_NE(d->transform()->parent(), m->transform());
}

// ---- the energy ball ---------------------------------------------------------------------------

TEST_F(SpellsTest, AnEnergyBallNeverTargetsACitizen) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  a->citizen = true;
  // The citizen is the nearer one, about 2.2 units from the ball against 5.7 for B, so choosing by
  // distance alone would pick it.
  Place(a, {0, 0, 3}, 1000);
  Place(b, {4, 0, 5}, 1000);
  player_->targetPos = {0, 1, 30};
  sc::GameObject* ball = Spawn("Effects/EnergyBall", {0, 1, 1});
  auto* eb = ball->GetComponent<EnergyBall>();
  Frame(3);
  EXPECT_EQ(eb->target.get(), b);
}

}  // namespace Oxvale::test
