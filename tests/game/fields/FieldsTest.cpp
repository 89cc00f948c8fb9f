// Force fields: upgrade scaling, the whirl's per-step damage, the vortex strike order, the fear
// zone's half second, the mega punch's switch, the black hole's catch and collapse, and the
// wind blow and tornado against the real enemy.
#include <cmath>

#include "FieldsFixture.h"
#include "effects/BlackHole.h"
#include "effects/FearZone.h"
#include "effects/MegaPunch.h"
#include "effects/TornadoThrow.h"
#include "effects/Vortex.h"
#include "effects/Whirl.h"
#include "effects/WindBlow.h"
#include "enemies/AnimEvent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale::test {

namespace {
template <class T>
T* Make(sc::World& w, const char* name, const std::function<void(T*)>& author) {
  sc::GameObject* go = w.CreateDormant(name);
  go->AddComponent<sc::SphereCollider>()->isTrigger = true;
  T* c = go->AddComponent<T>();
  author(c);
  w.Awaken(go);
  return c;
}
}  // namespace

// Levels below 2 leave the authored values; from 2 up each component grows its own value.
TEST_F(FieldsTest, UpgradeLevelsScaleEachFieldByItsOwnKey) {
  BuildGame();
  struct Case {
    int level;
    float blackHoleScale, megaScale, megaDamages, fearTime;
    int whirl, vortex, wind, tornado;
  };
  const Case cases[] = {
      {0, 2, 1, 5, 5, 10, 2, 1, 2},
      {1, 2, 1, 5, 5, 10, 2, 1, 2},
      {2, 3, 1.5f, 7, 7, 15, 3, 1, 3},  // scale × 1.5; float 7.5 truncated to 7; an integer 1 never grows
      {3, 3.5f, 1.75f, 8, 8, 17, 3, 1, 3},  // 17.5 truncated to 17
      {4, 4, 2, 10, 10, 20, 4, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    for (const char* key : {"BlackHoleUpgrade", "MegaPunchUpgrade", "FearUpgrade", "WhirlUpgrade", "VortexUpgrade",
                            "WindUpgrade", "TornadoUpgrade"})
      sc::PlayerPrefs::SetInt(key, c.level);
    auto* bh = Make<BlackHole>(world(), "BH", [](BlackHole* b) { b->transform()->SetLocalScale(sc::Vec3(2)); });
    auto* mp = Make<MegaPunch>(world(), "MP", [](MegaPunch*) {});
    auto* fz = Make<FearZone>(world(), "FZ", [](FearZone* f) { f->time = 5; });
    auto* wh = Make<Whirl>(world(), "WH", [](Whirl* w) { w->damages = 10; });
    auto* vx = Make<Vortex>(world(), "VX", [](Vortex*) {});
    auto* wb = Make<WindBlow>(world(), "WB", [](WindBlow*) {});
    auto* tt = Make<TornadoThrow>(world(), "TT", [](TornadoThrow* t) { t->damages = 2; });
    // Creation reads the level for most; the whirl and the fist read it on their first frame.
    EXPECT_FLOAT_EQ(bh->transform()->localScale().x, c.blackHoleScale);
    EXPECT_FLOAT_EQ(bh->transform()->localScale().y, c.blackHoleScale);
    EXPECT_FLOAT_EQ(fz->time, c.fearTime);
    EXPECT_EQ(vx->damage, c.vortex);
    EXPECT_EQ(wb->damages, c.wind);
    Frame(1);
    EXPECT_FLOAT_EQ(mp->transform()->localScale().z, c.megaScale);
    EXPECT_FLOAT_EQ(mp->damages, c.megaDamages);
    EXPECT_EQ(wh->damages, c.whirl);
    EXPECT_EQ(tt->damages, c.tornado);
    for (sc::Object* o : {(sc::Object*)bh->gameObject(), (sc::Object*)mp->gameObject(), (sc::Object*)fz->gameObject(),
                          (sc::Object*)wh->gameObject(), (sc::Object*)vx->gameObject(), (sc::Object*)wb->gameObject(),
                          (sc::Object*)tt->gameObject()})
      sc::DestroyImmediate(o);
  }
}

// A whirl of 10 at level 3 takes 17 from an enemy inside it at every physics step.
TEST_F(FieldsTest, WhirlHurtsEveryPhysicsStepWithItsUpgradedDamage) {
  BuildGame();
  Play();
  sc::PlayerPrefs::SetInt("WhirlUpgrade", 3);
  Enemy* a = EnemyNamed("A");
  ASSERT_TRUE(a);
  Place(a, {0, 0, 10}, 100000);
  sc::Ref<sc::GameObject> w(Spawn("Effects/Whirl", {0, 2.5f, 10}));
  ASSERT_TRUE(w);
  w->GetComponent<Whirl>()->damages = 10;
  Frame(3);  // first frame (upgrade read), then the overlap begins
  ASSERT_EQ(w->GetComponent<Whirl>()->damages, 17);
  float before = a->hp;
  double fixedBefore = world().time().fixedTime;
  Frame(30);
  int steps = int(std::lround((world().time().fixedTime - fixedBefore) / world().time().fixedDeltaTime));
  ASSERT_EQ(steps, 25);  // half a second of 0.02 s steps
  EXPECT_FLOAT_EQ(before - a->hp, 17.0f * float(steps));
}

// The strike walks the gathered list and stops at the first enemy that is not active yet.
TEST_F(FieldsTest, VortexStrikeStopsAtTheFirstInactiveEnemy) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  Enemy* d = EnemyNamed("D");  // a later wave: not active
  ASSERT_TRUE(a && b && d);
  ASSERT_FALSE(d->_activated());
  struct Case {
    const char* name;
    std::vector<Enemy*> list;
    float hitA, hitB;
  };
  const Case cases[] = {
      {"inactive first", {d, a, b}, 0, 0},
      {"inactive in the middle", {a, d, b}, 4, 0},
      {"all active", {a, b}, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(a, {-30, 0, 50}, 1000);
    Place(b, {30, 0, 50}, 1000);
    sc::Ref<sc::GameObject> v(Spawn("Effects/Vortex", {0, 5, 60}));
    ASSERT_TRUE(v);
    Vortex* vx = v->GetComponent<Vortex>();
    vx->damage = 4;
    Frame(1);
    vx->enemies.clear();
    for (Enemy* e : c.list) vx->enemies.emplace_back(e);
    vx->Impact();
    EXPECT_FLOAT_EQ(1000 - a->hp, c.hitA);
    EXPECT_FLOAT_EQ(1000 - b->hp, c.hitB);
    EXPECT_FALSE(vx->_isCharging);
    Seconds(2.2f);
    EXPECT_FALSE(v) << "the vortex goes 2 s after its strike";
    if (c.hitA > 0) {
      EXPECT_FLOAT_EQ(a->agent()->speed, a->baseSpeed()) << "speed comes back after the hop";
    }
  }
}

// Every collider that enters adds an entry, so one enemy coming in through two is struck twice;
// leaving removes one entry per collider.
TEST_F(FieldsTest, VortexGathersByColliderAndStrikesTwiceThroughTwo) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(a && b);
  auto* extra = a->gameObject()->AddComponent<sc::BoxCollider>();
  extra->size = sc::Vec3(0.6f, 0.6f, 0.6f);
  extra->center = sc::Vec3(0, 1.2f, 0.5f);
  sc::Ref<sc::GameObject> v(Spawn("Effects/Vortex", {0, 5, 40}));
  Vortex* vx = v->GetComponent<Vortex>();
  vx->damage = 3;
  Frame(2);
  sc::Vec3 centre = v->transform()->position();
  Place(a, {centre.x, 0, centre.z}, 1000);
  Place(b, {centre.x + 1.5f, 0, centre.z}, 1000);
  Frame(6);
  int countA = 0, countB = 0;
  for (auto& e : vx->enemies) {
    if (e.get() == a) ++countA;
    if (e.get() == b) ++countB;
  }
  EXPECT_EQ(countA, 2);
  EXPECT_EQ(countB, 1);
  // B walks out before the strike and is no longer listed.
  Place(b, {30, 0, 50});
  Frame(4);
  vx->Impact();
  EXPECT_FLOAT_EQ(1000 - a->hp, 6);
  EXPECT_FLOAT_EQ(1000 - b->hp, 0);
}

// Once armed, the zone frightens whoever enters during the half second after the first
// entry, then it is gone.
TEST_F(FieldsTest, FearZoneFrightensEveryEnemyWithinHalfASecondOfTheFirst) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  Enemy* c = EnemyNamed("C");
  ASSERT_TRUE(a && b && c);
  sc::Ref<sc::GameObject> z(Spawn("Effects/FearZone", {0, 5, 40}));
  FearZone* fz = z->GetComponent<FearZone>();
  Frame(2);
  sc::Vec3 centre = z->transform()->position();
  sc::Vec3 ground(centre.x, 0, centre.z);
  // Unarmed, it frightens nobody.
  Place(a, ground, 1000);
  Frame(6);
  EXPECT_FALSE(a->onceFear());
  Place(a, {-30, 0, 50});
  Frame(4);
  fz->Activation();
  Place(a, ground);
  Frame(3);
  EXPECT_TRUE(a->onceFear());
  Seconds(0.3f);
  Place(b, ground + sc::Vec3(1, 0, 0), 1000);
  Frame(3);
  EXPECT_TRUE(b->onceFear()) << "entered within the half second";
  Seconds(0.3f);
  EXPECT_FALSE(z) << "gone half a second after the first entry";
  Place(c, ground + sc::Vec3(-1, 0, 0), 1000);
  Frame(3);
  EXPECT_FALSE(c->onceFear());
}

// An unarmed fear zone still leaves on its own after 7.5 s.
TEST_F(FieldsTest, FearZoneNeverArmedLeavesAfterItsLifetime) {
  BuildGame();
  sc::Ref<sc::GameObject> z(Spawn("Effects/FearZone", {0, 5, 40}));
  Seconds(7.3f);
  EXPECT_TRUE(z);
  Seconds(0.4f);
  EXPECT_FALSE(z);
}

// A fist with forcePush 0 is inert; with a push it shoves and hurts.
TEST_F(FieldsTest, MegaPunchHurtsAndPushesOnlyWithAPush) {
  BuildGame();
  Play();
  struct Case {
    int forcePush;
    bool hurts;
  };
  for (const Case& c : {Case{0, false}, Case{20000, true}}) {
    SCOPED_TRACE("forcePush " + std::to_string(c.forcePush));
    Enemy* a = EnemyNamed(c.hurts ? "B" : "A");
    ASSERT_TRUE(a);
    Place(a, {0, 0, 20}, 1000);
    Frame(10);
    sc::GameObject* fist = Spawn("Effects/MegaPunch", {0, 1.2f, 17});
    MegaPunch* mp = fist->GetComponent<MegaPunch>();
    mp->forcePush = c.forcePush;
    float maxSpeed = 0;
    for (int i = 0; i < 90; ++i) {
      fist->transform()->SetPosition(fist->transform()->position() + sc::Vec3(0, 0, 0.04f));
      Frame(1);
      if (a->rb()) maxSpeed = std::max(maxSpeed, std::abs(a->rb()->velocity().z));
      if (!a->alive()) break;
    }
    if (c.hurts) {
      EXPECT_LT(a->hp, 1000);
      EXPECT_GT(maxSpeed, 4.5f) << "the push shows on a surviving enemy";
    } else {
      EXPECT_FLOAT_EQ(a->hp, 1000);
      EXPECT_LT(maxSpeed, 4.5f);
    }
    sc::DestroyImmediate(fist);
    Place(a, {0, 0, 80});
  }
}

// Released, the black hole lands on its marker, catches and bubbles the enemies it reaches,
// and at 5 s collapses: each caught enemy dies (a counted death of its wave); then it is gone.
TEST_F(FieldsTest, BlackHoleCatchesAfterReleaseAndKillsAtTheCollapse) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  ASSERT_TRUE(a);
  sc::Ref<sc::GameObject> h(Spawn("Effects/BlackHole", {0, 5, 40}));
  BlackHole* bh = h->GetComponent<BlackHole>();
  ASSERT_TRUE(bh);
  AnimEvent* ev = chara() ? chara()->GetComponent<AnimEvent>() : nullptr;
  ASSERT_TRUE(ev) << "the test character carries the animation-event receiver";
  EXPECT_EQ(ev->blackHole.get(), bh) << "registered for the casting animation at creation";
  Frame(3);
  sc::Vec3 c = h->transform()->position();
  Place(a, {c.x, 0, c.z}, 1000);
  Frame(10);
  EXPECT_TRUE(bh->_enemyList.empty()) << "nothing is caught before the release";
  bh->Activation();
  Seconds(0.6f);
  EXPECT_TRUE(bh->_activated);
  ASSERT_EQ(bh->_enemyList.size(), 1u);
  EXPECT_TRUE(a->_bubbled);
  Seconds(4.9f);  // collapse at 5 s from creation, explosion when the shrink ends 0.5 s later
  EXPECT_TRUE(a->_onceDead) << "killed at the collapse whatever its hit points";
  Seconds(0.6f);
  EXPECT_FALSE(h);
}

// The gust from the wind blow template hurts and shoves back an ordinary enemy; two kill it.
TEST_F(FieldsTest, WindBlowHurtsPushesBackAndKillsAnEnemy) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(b);
  Place(b, {0, 0, 12});
  b->agent()->speed = 0;
  const float full = b->hp;
  ASSERT_GT(full, 0);
  sc::Ref<sc::GameObject> g(Spawn("Effects/WindBlow", {0, 1, 2}));
  ASSERT_TRUE(g);
  int dmg = g->GetComponent<WindBlow>()->damages;
  ASSERT_GT(dmg, 0);
  float pushed = 0;
  for (int i = 0; i < 90 && b->hp == full; ++i) Frame(1);
  ASSERT_FLOAT_EQ(b->hp, full - float(dmg)) << "hit once by the gust";
  for (int i = 0; i < 6; ++i) {
    Frame(1);
    if (b->rb()) pushed = std::max(pushed, b->rb()->velocity().z);
  }
  EXPECT_GT(pushed, 1.0f) << "blown back, away from the caster";
  // Gusts until it falls.
  for (int n = 0; n < 10 && !b->_onceDead; ++n) {
    Place(b, {0, 0, 12});
    Spawn("Effects/WindBlow", {0, 1, 2});
    Seconds(1.5f);
  }
  EXPECT_TRUE(b->_onceDead);
}

// The tornado swallows an enemy, kills it and throws its body up into the air.
TEST_F(FieldsTest, TornadoKillsAnEnemyAndThrowsItUp) {
  BuildGame();
  Play();
  Enemy* b = EnemyNamed("B");
  ASSERT_TRUE(b);
  Place(b, {0, 0, 12});
  sc::Transform* hips = b->hips.get();
  ASSERT_TRUE(hips);
  sc::Ref<sc::GameObject> t(Spawn("Effects/TornadoThrow", {0, 1, 2}, sc::math::FromEuler({-90, 0, 0})));
  ASSERT_TRUE(t);
  float hipsStart = hips->position().y;
  for (int i = 0; i < 150 && !b->_onceDead; ++i) Frame(1);
  ASSERT_TRUE(b->_onceDead) << "an ordinary enemy dies in the tornado";
  float highest = hipsStart;
  for (int i = 0; i < 40; ++i) {
    Frame(1);
    if (b->hips) highest = std::max(highest, b->hips->position().y);
  }
  EXPECT_GT(highest, hipsStart + 1.0f) << "thrown up";
  Seconds(3.5f);
  EXPECT_FALSE(t) << "gone after its life and the shrink";
}

}  // namespace Oxvale::test
