// Beams, lightning and storms; burns, decoys and shields: what each does to the real enemy.
#include <cmath>
#include <set>

#include "BeamsFixture.h"
#include "effects/Decoy.h"
#include "effects/HeldBeam.h"
#include "effects/LaserBeam.h"
#include "effects/Lighning.h"
#include "effects/Shield.h"
#include "effects/Storm.h"
#include "effects/WindBlow.h"
#include "effects/dot.h"
#include "enemies/AnimEvent.h"
#include "engine/core/Time.h"

namespace Oxvale::test {

namespace {
int CountBurns(Enemy* e) {
  int n = 0;
  if (e)
    for (dot* d : e->GetComponentsInChildren<dot>(true))
      if (d->alive()) ++n;
  return n;
}
}  // namespace

// Each upgradable effect reads its own key when it is created; levels below 2 change nothing.
TEST_F(BeamsTest, UpgradeKeysScaleEachEffect) {
  BuildGame();
  struct Case {
    int level;
    float kame, laser, ice, orb, decoy, thunder;
    int shot, storm;
  };
  // Authored: beam 0.35 / 0.25 / 0.15, orb 2, decoy 4 s, thunder 1 s, shot 10, storm 6.
  const Case cases[] = {
      {0, 0.35f, 0.25f, 0.15f, 2, 4, 1.0f, 10, 6},
      {1, 0.35f, 0.25f, 0.15f, 2, 4, 1.0f, 10, 6},
      // Float form truncates (0.525 -> 0, 3 -> 3, 6 -> 6); the laser keeps its fraction.
      {2, 0.0f, 0.375f, 0.0f, 3, 6, 10.0f / 12, 15, 9},
      {10, 1.0f, 0.875f, 0.0f, 7, 14, 0.5f, 35, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    for (const char* key : {"Light BeamUpgrade", "LaserUpgrade", "Ice LaserUpgrade", "Amateratsu OrbUpgrade", "DecoyUpgrade",
                            "WindUpgrade", "Laser ShotUpgrade", "Storm Upgrade"})
      sc::PlayerPrefs::SetInt(key, c.level);
    sc::GameObject* kame = Spawn("Effects/KameHa", {-50, 1, 0});
    sc::GameObject* laser = Spawn("Effects/LaserStraight", {-50, 1, 0});
    sc::GameObject* ice = Spawn("Effects/IceLaser", {-50, 1, 0});
    sc::GameObject* orb = Spawn("Effects/AmateratsuOrb", {-50, 1, 0});
    sc::GameObject* decoy = Spawn("Effects/Decoy", {-50, 1, 0});
    sc::GameObject* cloud = Spawn("Effects/Cloud", {-50, 1, 0});
    sc::GameObject* shot = Spawn("Effects/LaserBeam", {-50, 1, 0});
    sc::GameObject* storm = Spawn("Effects/Storm", {-50, 1, 0});
    Frame(1);  // the beams read their level on their first frame
    EXPECT_FLOAT_EQ(Of<KameHa>(kame)->damages, c.kame);
    EXPECT_FLOAT_EQ(Of<LaserStraight>(laser)->damages, c.laser);
    EXPECT_FLOAT_EQ(Of<IceLaser>(ice)->damages, c.ice);
    EXPECT_FLOAT_EQ(Of<AmateratsuOrb>(orb)->damages, c.orb);
    EXPECT_FLOAT_EQ(Of<Decoy>(decoy)->durationDecoy, c.decoy);
    EXPECT_NEAR(Of<Cloud>(cloud)->timerThunder, c.thunder, 1e-5f);
    EXPECT_EQ(Of<LaserBeam>(shot)->damages, c.shot);
    EXPECT_EQ(Of<Storm>(storm)->damages, c.storm);
    for (sc::GameObject* go : {kame, laser, ice, orb, decoy, cloud, shot, storm}) sc::DestroyImmediate(go);
  }
}

// Resting on an enemy for n frames, a held beam deals n × its damage; the ice laser also keeps
// restarting the 6 s slow, which runs out 300 frames (6 s of 0.02 s steps) after its last touch.
TEST_F(BeamsTest, HeldBeamsHurtEveryFrameTheyRestOnAnEnemy) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(b);
  const float base = b->baseSpeed();
  ASSERT_GT(base, 0);
  for (const char* path : {"Effects/KameHa", "Effects/LaserStraight", "Effects/IceLaser"}) {
    SCOPED_TRACE(path);
    Place(b, {0, 0, 12}, 1000);
    sc::Ref<sc::GameObject> go(Spawn(path, {0, 1.2f, 0}));
    ASSERT_TRUE(go);
    auto* beam = Of<HeldBeam>(go.get());
    Frame(1);
    const float before = b->hp;
    Frame(10);
    EXPECT_FLOAT_EQ(b->hp, before) << "a charging beam hurts nothing";
    beam->Activation();
    const int n = 40;
    Frame(n);
    EXPECT_NEAR(before - b->hp, float(n) * beam->damages, 1e-2f);
    EXPECT_NEAR(beam->hitInfo().point.z, b->transform()->position().z, 1.0f) << "the flare sits on the enemy";
    if (std::string(path) == "Effects/IceLaser") {
      b->hp = 1000;
      Frame(400);  // longer than one slow: only the restarts keep it on
      EXPECT_FLOAT_EQ(b->agent()->speed, base * 0.5f);
      sc::DestroyImmediate(go.get());
      Frame(299);
      EXPECT_FLOAT_EQ(b->agent()->speed, base * 0.5f) << "still slowed just before the 6 s are out";
      Frame(2);
      EXPECT_FLOAT_EQ(b->agent()->speed, base) << "the slow ends 6 s of physics steps after the last frame";
    } else {
      sc::DestroyImmediate(go.get());
    }
  }
}

// The shot passes through walls and ground and stops at the first enemy.
TEST_F(BeamsTest, LaserShotHitsTheFirstEnemyAndEnds) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(b);
  Place(b, {0, 0, 20}, 100);
  sc::Ref<sc::GameObject> shot(Spawn("Effects/LaserBeam", {0, 1.2f, 1}));
  ASSERT_TRUE(shot);
  const int dmg = Of<LaserBeam>(shot.get())->damages;
  for (int i = 0; i < 60 && shot; ++i) Frame(1);
  EXPECT_FALSE(shot) << "the shot ends at its hit";
  EXPECT_FLOAT_EQ(b->hp, 100.0f - float(dmg));
}

// The storm takes an enemy only when the hit would leave it below half its full hit points;
// otherwise it only hurts it. A shield that is up keeps the bearer out; a lowered one breaks.
TEST_F(BeamsTest, StormTakesWeakEnemiesHurtsStrongOnesAndBreaksLoweredShields) {
  BuildGame();
  Play();
  struct Case {
    const char* name;
    const char* enemy;
    float hp, hpBase;
    int damages;
    bool raiseShield;
    bool captured;
    float hpAfter;
  };
  const Case cases[] = {
      {"falls below half: taken", "B", 10, 10, 6, false, true, 10},
      {"exactly half: only hurt", "B", 10, 10, 5, false, false, 5},
      {"already weak: taken", "B", 6, 20, 1, false, true, 6},
      {"lowered shield breaks, bearer hurt", "S", 14, 14, 6, false, false, 8},
      {"raised shield: untouched", "S", 14, 14, 100, true, false, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enemy* e = EnemyNamed(c.enemy);
    ASSERT_TRUE(e);
    Shield* shield = e->GetComponent<Shield>();
    Place(e, {0, 0, 15}, c.hpBase);
    e->hp = c.hp;
    if (c.raiseShield) {
      ASSERT_TRUE(shield);
      shield->ActivateShield();
      ASSERT_TRUE(shield->shielding);
    }
    sc::Ref<sc::GameObject> go(Spawn("Effects/Storm", {0, 0, 15}, sc::math::FromEuler({-90, 0, 0})));
    ASSERT_TRUE(go);
    auto* storm = Of<Storm>(go.get());
    storm->damages = c.damages;
    Frame(3);
    EXPECT_EQ(storm->enemyList().size(), c.captured ? 1u : 0u);
    EXPECT_EQ(e->_bubbled, c.captured);
    EXPECT_FLOAT_EQ(e->hp, c.hpAfter);
    if (shield) {
      EXPECT_EQ(shield->shielding, c.raiseShield) << "a raised shield stays up";
      EXPECT_EQ(shield->finalStop(), !c.raiseShield) << "a lowered one is stripped for good";
    }
    if (c.captured) break;  // a taken enemy is out of play for the cases below
    sc::DestroyImmediate(go.get());
    if (shield && shield->shielding) shield->UnactivateShield();
  }
}

// A carried enemy dies when the storm ends, counted as a kill of its wave, thrown within the
// vertical x-y plane; the storm is gone a second later. On a lost level nothing is counted.
TEST_F(BeamsTest, StormKillsWhatItCarriesWhenItEndsUnlessTheLevelIsLost) {
  for (bool lose : {false, true}) {
    SCOPED_TRACE(lose ? "level lost while carrying" : "level running");
    SetUp();
    BuildGame();
    Play();
    Enemy* b = EnemyNamed("B");
    ASSERT_TRUE(b);
    Place(b, {0, 0, 15}, 10);
    sc::Ref<sc::GameObject> go(Spawn("Effects/Storm", {0, 0, 15}, sc::math::FromEuler({-90, 0, 0})));
    Of<Storm>(go.get())->damages = 6;
    Frame(3);
    ASSERT_TRUE(b->_bubbled);
    ASSERT_TRUE(b->transform()->IsChildOf(go->transform())) << "drawn into the storm";
    if (lose) game_->Lose();
    const size_t waveBefore = Wave0()->enemies.size();
    Seconds(3.5f);  // 3.5 s after the storm's creation
    if (lose) {
      EXPECT_FALSE(b->_onceDead);
      EXPECT_EQ(Wave0()->enemies.size(), waveBefore);
    } else {
      ASSERT_TRUE(b->_onceDead);
      EXPECT_FALSE(Wave0()->Contains(b)) << "counted: out of its wave";
      const sc::Vec3 v = b->rb()->velocity();
      EXPECT_GT(std::hypot(v.x, v.y), 1.0f) << "thrown";
      EXPECT_LT(std::abs(v.z), 0.25f * std::hypot(v.x, v.y)) << "within the x-y plane";
    }
    EXPECT_FALSE(b->transform()->IsChildOf(go->transform())) << "back with its wave, outliving the storm";
    Seconds(1.2f);
    EXPECT_FALSE(go) << "shrunk and gone";
    ASSERT_TRUE(b->alive());
    engine_.reset();
  }
}

// Released, the cloud rises and strikes every `timerThunder` seconds of frame time, always under
// one of its three strike points and at the caster's height.
TEST_F(BeamsTest, CloudStrikesAtItsPeriodUnderItsStrikePoints) {
  BuildGame();
  Play();
  sc::Ref<sc::GameObject> go(Spawn("Effects/Cloud", {0, 5, 25}));
  ASSERT_TRUE(go);
  auto* cloud = Of<Cloud>(go.get());
  cloud->timerThunder = 0.5f;
  Frame(2);
  cloud->Activation();
  sc::Transform* travel = cloud->cloudSpell.get();
  ASSERT_TRUE(travel && travel->childCount() >= 2);
  sc::Transform* points = travel->GetChild(1);
  ASSERT_GE(points->childCount(), 3);
  const float height = chara()->transform()->position().y;
  std::set<int> seen;
  std::vector<int> strikeFrames;
  std::set<int> pointsUsed;
  for (int f = 0; f < 60 * 7; ++f) {
    Frame(1);
    for (sc::Transform* t : game_->map->transform()->children()) {
      sc::GameObject* o = t->gameObject();
      if (o->name().rfind("CloudBoom", 0) != 0 || seen.count(o->GetInstanceID())) continue;
      seen.insert(o->GetInstanceID());
      strikeFrames.push_back(f);
      EXPECT_NEAR(t->position().y, height, 1e-3f);
      int match = -1;
      for (int k = 0; k < 3; ++k) {
        const sc::Vec3 p = points->GetChild(k)->position();
        // The cloud drifts along z within the frame; x tells the points apart.
        if (std::abs(p.x - t->position().x) < 0.05f && std::abs(p.z - t->position().z) < 1.0f) match = k;
      }
      EXPECT_GE(match, 0) << "under a strike point";
      pointsUsed.insert(match);
    }
  }
  ASSERT_GE(strikeFrames.size(), 10u);
  for (size_t i = 1; i < strikeFrames.size(); ++i) {
    const int gap = strikeFrames[i] - strikeFrames[i - 1];
    EXPECT_TRUE(gap == 30 || gap == 31) << "a strike each half second of frames, got " << gap;
  }
  EXPECT_GE(pointsUsed.size(), 2u) << "the strike point is drawn at random";
  Seconds(5);
  EXPECT_FALSE(go) << "gone after its ten-second drift";
}

// The lightning strike lands its blast on the marker and hurts the enemy standing there.
TEST_F(BeamsTest, LightningStrikesTheMarkedGround) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(b);
  Place(b, {0, 0, 25}, 100);
  sc::Ref<sc::GameObject> go(Spawn("Effects/Lightning", {0, 20, 25}));
  ASSERT_TRUE(go);
  auto* l = Of<Lighning>(go.get());
  Frame(3);
  ASSERT_TRUE(l->zoneImpact);
  EXPECT_NEAR(l->zoneImpact->position().y, 0.35f, 0.05f) << "the marker lies on the ground below the aim";
  l->Impact();
  Frame(30);
  EXPECT_LT(b->hp, 100.0f);
  EXPECT_FALSE(go) << "the waiting strike is gone; the bolt stays under the map";
}

// Every entry of an enemy into the orb adds a burn of the orb's damage, and only one.
TEST_F(BeamsTest, AmateratsuOrbBurnsEachEnemyOncePerEntry) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(b);
  Place(b, {0, 0, 12}, 1000);
  sc::Ref<sc::GameObject> go(Spawn("Effects/AmateratsuOrb", {0, 1.2f, 2}));
  ASSERT_TRUE(go);
  auto* orb = Of<AmateratsuOrb>(go.get());
  Frame(1);
  orb->Activation();
  for (int i = 0; i < 90 && go && go->transform()->position().z < 20; ++i) {
    Frame(1);
    Place(b, {0, 0, 12});
  }
  ASSERT_TRUE(go);
  ASSERT_GT(go->transform()->position().z, 16.0f) << "the orb flew on past the enemy";
  EXPECT_EQ(CountBurns(b), 1);
  const float dmg = orb->damages;
  for (dot* d : b->GetComponentsInChildren<dot>(true)) EXPECT_FLOAT_EQ(d->dotDamages, dmg);
  // A second entry, ahead of the orb.
  Place(b, go->transform()->position() + sc::Vec3(0, -1.2f, 6));
  for (int i = 0; i < 30; ++i) Frame(1);
  EXPECT_EQ(CountBurns(b), 2);
}

// A burn ticks its damage a second apart; when its enemy dies it stops at once, for good.
TEST_F(BeamsTest, BurnTicksUntilItsEnemyDies) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(b);
  Place(b, {0, 0, 12}, 100);
  sc::GameObject* tmpl = sc::Resources::LoadTemplate("Effects/BlackFlameDot");
  ASSERT_TRUE(tmpl);
  sc::Ref<sc::GameObject> burn(sc::Instantiate(tmpl, b->transform()));
  Of<dot>(burn.get())->dotDamages = 3;
  Of<dot>(burn.get())->enemy = sc::Ref<Enemy>(b);
  Seconds(0.9f);
  EXPECT_FLOAT_EQ(b->hp, 100);
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(b->hp, 97) << "first tick one second after the attachment";
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(b->hp, 94);
  const size_t before = b->transform()->childCount();
  b->Die(sc::Vec3(0));
  Frame(1);
  EXPECT_FALSE(burn) << "a corpse is not burnt on";
  Seconds(3);
  EXPECT_LE(b->transform()->childCount(), before) << "no flame spawned after the death";
}

// The decoy lures the enemies in its range; the first to bump into it starts its time; at the
// end every lured enemy that is still in play goes back for the caster, and the others are
// left as they are.
TEST_F(BeamsTest, DecoyLuresTheWaveAndReleasesItWhenItEnds) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  Enemy* c = EnemyNamed("C");
  ASSERT_TRUE(a && b && c);
  sc::Ref<sc::GameObject> go(Spawn("Effects/Decoy", {0, 20, 25}));
  ASSERT_TRUE(go);
  auto* decoy = Of<Decoy>(go.get());
  decoy->durationDecoy = 1.0f;
  Frame(3);
  decoy->Activation();
  ASSERT_TRUE(decoy->decoyActive());
  EXPECT_NEAR(go->transform()->position().z, 25, 0.5f) << "set down under the aim point";
  const sc::Vec3 at = decoy->decoy->transform()->position();
  Place(a, at + sc::Vec3(-6, 0, 4));
  Place(b, at + sc::Vec3(6, 0, 4));
  Place(c, at + sc::Vec3(0, 0, 8));
  for (Enemy* e : {a, b, c}) {
    e->agent()->Warp(e->transform()->position());
    e->agent()->speed = e->baseSpeed();
  }
  Frame(3);
  for (Enemy* e : {a, b, c}) EXPECT_NEAR(glm::distance(e->agent()->destination(), at), 0.0f, 0.01f) << e->gameObject()->name();
  c->Bubbled();  // out of play before the end: its agent must be left alone
  const sc::Vec3 cDest = c->agent()->destination();
  for (int i = 0; i < 60 * 8 && decoy->log && !decoy->log->activeSelf(); ++i) Frame(1);
  ASSERT_TRUE(decoy->log && decoy->log->activeSelf()) << "ended after an enemy reached it";
  const sc::Vec3 home = chara()->transform()->position();
  for (Enemy* e : {a, b}) EXPECT_NEAR(glm::distance(e->agent()->destination(), home), 0.0f, 0.01f) << e->gameObject()->name();
  EXPECT_EQ(c->agent()->destination(), cDest);
  Seconds(1.6f);
  EXPECT_FALSE(go);
}

// A decoy that nothing reaches keeps luring.
TEST_F(BeamsTest, DecoyNoEnemyReachesNeverEnds) {
  BuildGame();
  Play();
  sc::Ref<sc::GameObject> go(Spawn("Effects/Decoy", {0, 20, 25}));
  auto* decoy = Of<Decoy>(go.get());
  Frame(3);
  decoy->Activation();
  Seconds(15);
  ASSERT_TRUE(go);
  EXPECT_TRUE(decoy->decoy->activeSelf());
  EXPECT_FALSE(decoy->log->activeSelf());
}

// The bearer walks 5 to 8.5 s (in physics-step lengths per frame), then stands behind its raised
// shield, taking no damage, for 1.5 to 2.5 s, then walks on. A bearer that is busy when its time
// comes waits a whole period again; one whose level is lost is never stopped again.
TEST_F(BeamsTest, ShieldRisesPeriodicallyWaitsWhenBusyAndStopsWithTheLevel) {
  BuildGame();
  Play();
  Enemy* s = EnemyNamed("S");
  ASSERT_TRUE(s);
  Shield* shield = s->GetComponent<Shield>();
  ASSERT_TRUE(shield);
  Place(s, {0, 0, 40});
  s->agent()->speed = s->baseSpeed();
  ASSERT_GE(shield->_ShieldTimer, 5.0f);
  ASSERT_LE(shield->_ShieldTimer, 8.5f);
  // 60 frames a second count 0.02 s each: the period passes in 5/6 of its length.
  const int frames = int(std::ceil((shield->_ShieldTimer - shield->_CurentShieldTimer) / 0.02f));
  Frame(frames - 2);
  EXPECT_FALSE(shield->shielding);
  Frame(3);
  ASSERT_TRUE(shield->shielding);
  EXPECT_TRUE(s->onceStop());
  const float hp = s->hp;
  s->TakeDamage(5, sc::Vec3(0));
  EXPECT_FLOAT_EQ(s->hp, hp) << "no damage behind the shield";
  EXPECT_TRUE(shield->_CurrentShieldFX) << "the barrier stands in front of it";
  Seconds(2.6f);
  EXPECT_FALSE(shield->shielding);
  EXPECT_FALSE(s->onceStop()) << "walks on";
  EXPECT_FALSE(shield->_CurrentShieldFX);

  // Busy (stunned) when the time comes: another whole period.
  s->Flashed(100);
  shield->_CurentShieldTimer = shield->_ShieldTimer;
  Frame(1);
  EXPECT_FALSE(shield->shielding);
  EXPECT_LT(shield->_CurentShieldTimer, 0.1f) << "counting again from zero";

  // The level is lost: the shield never touches the bearer again.
  game_->Lose();
  Frame(1);
  EXPECT_TRUE(shield->finalStop());
  shield->_CurentShieldTimer = shield->_ShieldTimer;
  Frame(2);
  EXPECT_FALSE(s->onceStop());
}

// Cast by a caster turned away from the map's forward, the gust shoves the enemy the way the
// gust flies, not along the map's axis.
TEST_F(BeamsTest, WindBlowPushesAlongItsOwnTravel) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(b);
  const sc::Quat facingX = sc::math::FromEuler({0, 90, 0});
  chara()->transform()->SetRotation(facingX);
  Place(b, {10, 0, 0}, 1000);
  sc::Ref<sc::GameObject> g(Spawn("Effects/WindBlow", {0, 1, 0}, facingX));
  ASSERT_TRUE(g);
  const float full = b->hp;
  for (int i = 0; i < 120 && b->hp == full; ++i) Frame(1);
  ASSERT_LT(b->hp, full) << "the gust reached the enemy";
  sc::Vec3 most(0);
  for (int i = 0; i < 6; ++i) {
    Frame(1);
    const sc::Vec3 v = b->rb()->velocity();
    if (std::hypot(v.x, v.z) > std::hypot(most.x, most.z)) most = v;
  }
  EXPECT_GT(most.x, 1.0f) << "shoved along the gust's travel";
  EXPECT_LT(std::abs(most.z), 0.3f * most.x) << "not sideways along the map's forward";
}

}  // namespace Oxvale::test
