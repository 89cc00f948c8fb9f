/*
 * Tests an enemy's life from creation to the removal of its corpse: waiting for its wave, walking,
 * being hurt, stunned or controlled, dying as a ragdoll and paying coins. Tests build the small
 * map of the fixture, where A and B form the first wave and C the later one, usually start play,
 * then call the enemy's methods directly and read its state. Timed behaviour is checked by running
 * frames or seconds up to just before and just after the expected moment. Because play activates
 * only the current wave, what is expected of C differs from what is expected of A and B.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Oxvale::test {

namespace {

// Other expected speeds are multiples of this one: 3.5 at hard, 4.2 at extreme, 1.4 while slowed
// and 11.2 under mind control.
constexpr float kWalk = 2.8f;  // the agent speed authored in Enemies/Enemy0

// Once the enemy has been hit, a remaining hit point is worth 10 units of width, so 9 points show
// as 90.
float BarWidth(const Enemy* e) { return e->hpBar->rectTransform()->sizeDelta.x; }

// Tallies an enemy's events. The callbacks keep a pointer to this object, so it must stay where it
// is, uncopied, for as long as the enemy can raise them. Calling Watch twice on one enemy would
// count its events double.
struct Counts {
  int hit = 0, fall = 0, die = 0, activation = 0;
  void Watch(Enemy* e) {
    e->OnHit.Subscribe([this] { ++hit; });
    e->OnFall.Subscribe([this] { ++fall; });
    e->OnDie.Subscribe([this] { ++die; });
    e->OnActivation.Subscribe([this] { ++activation; });
  }
};

}  // namespace

TEST_F(EnemyTest, WaitsAtCreationAndWalksWhenItsWaveStarts) {
  BuildGame();
  Enemy* a = EnemyNamed("A");
  Enemy* c = EnemyNamed("C");
  ASSERT_TRUE(a && c && chara());
  EXPECT_EQ(a->currentStep.get(), StepAt(0));
  EXPECT_EQ(c->currentStep.get(), StepAt(1));
  // While waiting, the agent is held at 0 and the authored speed is kept apart in baseSpeed, from
  // which activation restores it.
  EXPECT_FLOAT_EQ(a->agent()->speed, 0);
  EXPECT_FLOAT_EQ(a->baseSpeed(), kWalk);
  EXPECT_TRUE(a->rb()->isKinematic);
  EXPECT_FALSE(a->_activated());
  EXPECT_FLOAT_EQ(BarWidth(a), 100);
  // The ragdoll waits: part colliders off, part bodies kinematic.
  for (sc::Collider* col : a->hips->gameObject()->GetComponentsInChildren<sc::Collider>(true)) EXPECT_FALSE(col->enabled());
  for (sc::Rigidbody* b : a->hips->gameObject()->GetComponentsInChildren<sc::Rigidbody>(true)) EXPECT_TRUE(b->isKinematic);

  Counts n;
  n.Watch(a);
  Play();
  EXPECT_EQ(n.activation, 1);
  EXPECT_TRUE(a->_activated());
  EXPECT_FALSE(a->rb()->isKinematic);
  EXPECT_FLOAT_EQ(a->agent()->speed, kWalk);
  EXPECT_TRUE(a->animator()->GetBool("Walk"));
  EXPECT_FALSE(c->_activated()) << "the later wave keeps waiting";

  // It reaches the character over the baked ground and strikes on contact.
  const sc::Vec3 start = a->transform()->position();
  const sc::Vec3 target = chara()->transform()->position();
  bool attacked = false;
  // Six seconds is the limit. About 12 units at 2.8 per second take a little over 4 s, which
  // leaves some margin for the path.
  for (int i = 0; i < 60 * 6 && !attacked; ++i) {
    Frame();
    attacked = a->animator()->IsInState("Attack");
  }
  sc::Vec3 now = a->transform()->position();
  EXPECT_LT(glm::distance(now, target), 3.0f) << "from " << glm::distance(start, target);
  EXPECT_TRUE(attacked) << "the trigger in front touched the Player capsule";
  EXPECT_NEAR(now.y, 0, 0.3f) << "stands on the ground";
  // The blow of the clip kills the character, which loses the level and stops every enemy.
  for (int i = 0; i < 90 && game_->state() != Game::States::Lose; ++i) Frame();
  EXPECT_EQ(game_->state(), Game::States::Lose);
  // The loss reaches the enemies through the game's state change and puts them back to a
  // standstill.
  EXPECT_FALSE(a->_activated());
  EXPECT_FLOAT_EQ(a->agent()->speed, 0);
}

TEST_F(EnemyTest, LaterWaveIgnoresHitsAndDieButFallFlatTakesItsPoint) {
  BuildGame();
  Play();
  // C belongs to the second wave, which is not current while A and B live.
  Enemy* c = EnemyNamed("C");
  Counts n;
  n.Watch(c);
  c->TakeDamage(5, {0, 0, 0});
  c->Die({0, 0, 0});
  EXPECT_FLOAT_EQ(c->hp, 10);
  EXPECT_FALSE(c->_onceDead);
  EXPECT_EQ(n.die, 0);
  // A fall takes its point without asking whether the wave is current, unlike the two calls above.
  c->FallFlat();
  EXPECT_FLOAT_EQ(c->hp, 9);
  EXPECT_EQ(n.fall, 1);
  EXPECT_FLOAT_EQ(BarWidth(c), 90);
  // Nine more falls bring the 9 remaining points to 0. The enemy must still not count as dead, or
  // its wave would lose a member before it has begun.
  for (int i = 0; i < 9; ++i) c->FallFlat();
  EXPECT_LE(c->hp, 0);
  EXPECT_FALSE(c->_onceDead) << "its death does not count outside the current wave";
  EXPECT_EQ(n.die, 0);
  EXPECT_TRUE(StepAt(1)->Contains(c));
}

TEST_F(EnemyTest, DifficultyScalesHitPointsAndSpeedAndTheBarKeepsItsWidthUntilTheFirstHit) {
  struct Case {
    Difficulty d;
    float hp, speed;
  };
  for (Case k : {Case{Difficulty::normal, 10, kWalk}, Case{Difficulty::hard, 20, kWalk * 1.25f}, Case{Difficulty::extreme, 40, kWalk * 1.5f}}) {
    // Difficulty is applied while the game is built, so each case needs a new engine. The first
    // pass tears down what the framework set up, and the last one is left for the framework to
    // tear down.
    TearDown();
    SetUp();
    BuildGame(k.d);
    Play();
    Enemy* a = EnemyNamed("A");
    EXPECT_FLOAT_EQ(a->hp, k.hp) << int(k.d);
    EXPECT_FLOAT_EQ(a->_hpBase, k.hp);
    EXPECT_FLOAT_EQ(a->baseSpeed(), k.speed);
    EXPECT_FLOAT_EQ(a->agent()->speed, k.speed);
    EXPECT_FLOAT_EQ(BarWidth(a), 100) << "creation width";
    a->TakeDamage(1, {0, 0, 0});
    // The first hit switches the bar from its fixed creation width to the real points: 90 at
    // normal, 190 at hard and 390 at extreme.
    EXPECT_FLOAT_EQ(BarWidth(a), (k.hp - 1) * 10);
    EXPECT_EQ(a->hpBar->color, sc::Color(1, 0, 0, 1));
    // Activated again, it scales from its authored values, not from the scaled ones.
    a->Activation();
    // If activation scaled the values already scaled, hard would go from 20 to 40 and then to 80
    // points.
    a->Activation();
    EXPECT_FLOAT_EQ(a->_hpBase, k.hp) << int(k.d);
    EXPECT_FLOAT_EQ(a->baseSpeed(), k.speed);
  }
}

TEST_F(EnemyTest, AHitForExactlyTheRemainingPointsKills) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Counts n;
  n.Watch(a);
  // The bar's canvas is referenced before the death, since it cannot be reached through the enemy
  // once it is gone.
  sc::Ref<sc::GameObject> bar(a->hpBar->GetComponentInParent<sc::ui::Canvas>()->gameObject());
  a->TakeDamage(4, {0, 0, 0});
  // The first blow left 6 points, so this one brings them to exactly 0, the boundary at which the
  // enemy must die and not survive.
  a->TakeDamage(6, {0, 500, 0});
  EXPECT_TRUE(a->_onceDead);
  EXPECT_EQ(n.hit, 1) << "the killing blow raises no OnHit";
  EXPECT_EQ(n.die, 1);
  EXPECT_FALSE(StepAt(0)->Contains(a));
  // The animator and the agent have to be off, or they would keep moving the parts that physics
  // now drives.
  EXPECT_FALSE(a->animator()->enabled());
  EXPECT_FALSE(a->agent()->enabled());
  for (sc::Rigidbody* b : a->GetComponentsInChildren<sc::Rigidbody>(true)) {
    EXPECT_FALSE(b->isKinematic);
    EXPECT_TRUE(b->useGravity);
  }
  for (sc::Collider* col : a->hips->gameObject()->GetComponentsInChildren<sc::Collider>(true)) EXPECT_TRUE(col->enabled());
  // The bar's removal shows only after a frame has run.
  Frame();
  EXPECT_FALSE(bar) << "the bar goes with the death";
  a->Die({0, 0, 0});
  a->TakeDamage(3, {0, 0, 0});
  EXPECT_EQ(n.die, 1) << "a second death is ignored";
}

TEST_F(EnemyTest, AHitOfZeroReddensPlaysHitAndStopsTheSlideOneSecondLater) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  a->agent()->SetEnabled(false);  // only physics moves it here
  Frame();
  Counts n;
  n.Watch(a);
  a->rb()->SetVelocity({6, 0, 0});
  // Damage of zero still counts as a hit: the bar reddens, the event is raised and the clip plays,
  // while hit points stay the same.
  a->TakeDamage(0, {0, 0, 0});
  EXPECT_EQ(a->hpBar->color, sc::Color(1, 0, 0, 1));
  EXPECT_EQ(n.hit, 1);
  EXPECT_FLOAT_EQ(a->hp, 10);
  EXPECT_TRUE(a->animator()->GetBool("Hit"));
  EXPECT_GT(a->rb()->velocity().x, 5) << "not stopped at once";
  Seconds(0.9f);
  // The velocity is renewed at 0.9 s because friction alone could have stopped the slide by then.
  // The drop seen at 1.1 s must therefore come from the timed stop.
  a->rb()->SetVelocity({6, 0, 0});
  Seconds(0.2f);
  EXPECT_LT(std::abs(a->rb()->velocity().x), 0.5f) << "stopped 1 s after the hit";
}

TEST_F(EnemyTest, TheCorpseIsRemovedFourSecondsAfterDeathAndTheNextStepComesOneSecondAfterTheWaveEmpties) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  sc::Ref<sc::GameObject> corpseA(a->gameObject()), corpseB(b->gameObject());
  a->Die({0, 0, 0});
  Seconds(1);
  b->TakeDamage(100, {0, 0, 0});
  EXPECT_TRUE(StepAt(0)->enemies.empty());
  // With A dying at 0 s and B at 1 s, the checks fall at 3.9 s (both corpses present), 4.1 s (A's
  // gone), 4.8 s (B's still there) and 5.1 s (B's gone).
  Seconds(2.9f);  // 3.9 s after the first death
  EXPECT_TRUE(corpseA);
  EXPECT_EQ(game_->map->steps.size(), 1u) << "the next step became current 1 s after the wave emptied";
  Seconds(0.2f);
  EXPECT_FALSE(corpseA) << "4 s after its death";
  EXPECT_TRUE(corpseB);
  Seconds(0.7f);
  EXPECT_TRUE(corpseB);
  Seconds(0.3f);
  EXPECT_FALSE(corpseB);
}

TEST_F(EnemyTest, AKilledEnemyFallsAsOneRagdollOfJointedPartsAndComesToRestOnTheGround) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  ASSERT_TRUE(a && a->hips);
  a->Die({0, 2000, 0});  // flung up
  Frame();
  // Every part collider is on and moves with a dynamic body; a hand rides on its arm's body.
  std::vector<std::pair<sc::Transform*, sc::Transform*>> links;  // part, the part it hangs from
  for (sc::Collider* c : a->hips->gameObject()->GetComponentsInChildren<sc::Collider>(true)) {
    EXPECT_TRUE(c->enabled()) << c->gameObject()->name();
    sc::Rigidbody* rb = c->attachedRigidbody();
    ASSERT_TRUE(rb) << c->gameObject()->name();
    EXPECT_FALSE(rb->isKinematic) << c->gameObject()->name();
    const std::string& name = c->gameObject()->name();
    // The hands have a collider but no body of their own, so they must attach to the body of the
    // arm they hang from.
    if (name == "HandL" || name == "HandR") {
      EXPECT_EQ(rb->gameObject(), c->transform()->parent()->gameObject()) << name;
    }
    // The hips are the root and hang from nothing. A part with its own body is paired with its
    // parent, and a part without one is paired with the body that carries it.
    if (c->transform() != a->hips.get()) links.emplace_back(c->transform(), rb->transform() == c->transform() ? c->transform()->parent() : rb->transform());
  }
  ASSERT_GE(links.size(), 6u);
  std::vector<float> rest;
  // The distances are measured at the start of the fall. The joints are held to have kept together
  // if they differ by no more than 0.05 once the corpse has come to rest.
  for (auto [part, up] : links) rest.push_back(glm::distance(part->position(), up->position()));
  // The upward push is checked early, while the body is still in the air. The next wait gives it
  // time to land and settle.
  Seconds(0.3f);
  EXPECT_GT(a->hips->position().y, 0.5f) << "the push lifted it";
  Seconds(2.5f);
  EXPECT_LT(a->hips->position().y, 0.4f) << "it fell back down";
  EXPECT_GT(a->hips->position().y, -0.1f) << "onto the ground, not through it";
  for (size_t i = 0; i < links.size(); ++i)
    EXPECT_NEAR(glm::distance(links[i].first->position(), links[i].second->position()), rest[i], 0.05f)
        << links[i].first->gameObject()->name() << ": the joints held";
  for (sc::Rigidbody* b : a->hips->gameObject()->GetComponentsInChildren<sc::Rigidbody>(true))
    EXPECT_LT(glm::length(b->velocity()), 0.5f) << b->gameObject()->name() << " at rest";
}

TEST_F(EnemyTest, ACorpseFlungOffTheLevelStopsBeingSimulatedOnceOutOfSight) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  ASSERT_TRUE(a && a->hips);
  // The ground is 30 wide and centred on x = 0, so its edge is at 15, one unit from here.
  a->transform()->SetPosition(sc::Vec3(14, 0, 15));  // at the edge of the ground
  Frame();
  a->Die({2500, 500, 0});  // flung over the edge
  Seconds(1.0f);
  EXPECT_GT(a->hips->position().x, 15.5f) << "off the ground";
  for (sc::Rigidbody* b : a->hips->gameObject()->GetComponentsInChildren<sc::Rigidbody>(true)) {
    EXPECT_FALSE(b->isKinematic) << "still falling in sight";
  }
  Seconds(2.5f);
  const float y = a->hips->position().y;
  EXPECT_LT(y, -15.0f);
  for (sc::Rigidbody* b : a->hips->gameObject()->GetComponentsInChildren<sc::Rigidbody>(true)) EXPECT_TRUE(b->isKinematic);
  for (sc::Collider* c : a->hips->gameObject()->GetComponentsInChildren<sc::Collider>(true)) EXPECT_FALSE(c->enabled());
  Seconds(0.3f);
  // The height is compared for equality, not with a tolerance, since a body that is no longer
  // simulated must not move at all.
  EXPECT_FLOAT_EQ(a->hips->position().y, y) << "it no longer falls";
}

TEST_F(EnemyTest, TheSlowEndsAfterFiveSecondsOfRealTimeAtSixtyFramesPerSecond) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  // Sent away from the character, so that no blow ends the level meanwhile.
  sc::GameObject* far = world().CreateGameObject("Far");
  far->transform()->SetPosition({-2, 0, 30});
  a->ChangeTarget(true, far->transform());
  EnemyNamed("B")->ChangeTarget(true, far->transform());
  // Each part's own colour is saved, because the slow paints them all cyan and must give each one
  // its colour back.
  std::vector<sc::MeshRenderer*> parts = a->GetComponentsInChildren<sc::MeshRenderer>(true);
  ASSERT_FALSE(parts.empty());
  std::vector<sc::Color> base;
  for (auto* r : parts) base.push_back(r->material.color);
  a->SlowDown();
  EXPECT_FLOAT_EQ(a->agent()->speed, kWalk / 2);
  EXPECT_FLOAT_EQ(a->animator()->GetFloat("Speed"), 0.5f);
  for (auto* r : parts) EXPECT_EQ(r->material.color, sc::Color(0, 1, 1, 1));
  Frame(295);  // 4.92 s
  EXPECT_FLOAT_EQ(a->agent()->speed, kWalk / 2);
  Frame(10);  // 5.08 s
  EXPECT_FLOAT_EQ(a->agent()->speed, kWalk);
  EXPECT_FLOAT_EQ(a->animator()->GetFloat("Speed"), 1);
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->material.color, base[i]);

  // A second slow restarts the running one.
  a->SlowDown();
  Frame(200);
  a->SlowDown();
  // That is 400 frames after the first slow but only 200, or 3.3 s, after the second, so the enemy
  // is still slow only if the timer was restarted. With 110 more frames the second slow has run
  // 5.2 s and is over.
  Frame(200);
  EXPECT_FLOAT_EQ(a->agent()->speed, kWalk / 2);
  Frame(110);
  EXPECT_FLOAT_EQ(a->agent()->speed, kWalk);
}

TEST_F(EnemyTest, MindControlWithOneEnemyLeftDiesAtOnceAsACountedKill) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  // A is killed first so that B has no other enemy left to be sent against.
  a->Die({0, 0, 0});
  Counts n;
  n.Watch(b);
  b->MindControlled();
  EXPECT_TRUE(b->_onceDead);
  EXPECT_FALSE(b->mindControlled());
  EXPECT_EQ(n.die, 1);
  EXPECT_TRUE(StepAt(0)->enemies.empty());
  // The wait runs just past the 1 s pause between the end of a wave and the next step.
  Seconds(1.1f);
  EXPECT_EQ(game_->map->steps.size(), 1u) << "the wave ended";
}

TEST_F(EnemyTest, AMindControlledEnemyRunsAtTheNearestOtherAndStrikesOnce) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  Counts na, nb;
  na.Watch(a);
  nb.Watch(b);
  a->MindControlled();
  ASSERT_TRUE(a->mindControlled());
  EXPECT_FLOAT_EQ(a->agent()->speed, kWalk * 4);
  EXPECT_TRUE(a->GetComponentInChildren<sc::ParticleSystem>()) << "the control effects ride on it";
  bool struck = false;
  // The run lasts until the target dies, or 5 s at most, so a controlled enemy that never arrives
  // fails the check and does not hang the test.
  for (int i = 0; i < 60 * 5 && !struck; ++i) {
    Frame();
    struck = b->_onceDead;
  }
  EXPECT_TRUE(struck) << "the blow of 150 killed its target";
  EXPECT_TRUE(a->_onceDead) << "and it died with its blow";
  // Both deaths are counted exactly once, although the attacker dies through its own blow, and
  // together they empty the wave.
  EXPECT_EQ(na.die, 1);
  EXPECT_EQ(nb.die, 1);
  EXPECT_TRUE(StepAt(0)->enemies.empty());
}

TEST_F(EnemyTest, PropsRaiseOnDieOnEveryHitAndNeverDie) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  a->_props = true;
  Counts n;
  n.Watch(a);
  // A blow of 50 would kill an ordinary enemy of 10 points. A prop only raises its event each
  // time, and its points stay at 10.
  for (int i = 0; i < 3; ++i) a->TakeDamage(50, {0, 0, 0});
  EXPECT_EQ(n.die, 3);
  EXPECT_FLOAT_EQ(a->hp, 10);
  a->Die({0, 0, 0});
  a->FallFlat();
  a->SlowDown();
  a->Flashed(1);
  a->Fear(1);
  a->Bubbled();
  EXPECT_FALSE(a->_onceDead);
  EXPECT_FLOAT_EQ(a->hp, 10);
  EXPECT_FALSE(a->onceFlashed() || a->onceFear() || a->_bubbled);
  // Returning false means that the freeze was refused, in keeping with the other effects tried on
  // the prop.
  EXPECT_FALSE(a->StopMouvement());
  EXPECT_TRUE(StepAt(0)->Contains(a));
}

TEST_F(EnemyTest, AKillPaysCoinsByDifficultyAndDropsACoinBurst) {
  struct Case {
    Difficulty d;
    float coins;
  };
  for (Case k : {Case{Difficulty::normal, 250}, Case{Difficulty::hard, 500}, Case{Difficulty::extreme, 750}}) {
    TearDown();
    SetUp();
    BuildGame(k.d);
    Play();
    float before = player_->coinCount;
    EnemyNamed("A")->Die({0, 0, 0});
    // The reward grows in steps of 250, being one, two or three times that amount, and is measured
    // as a difference because the player may already hold coins.
    EXPECT_FLOAT_EQ(player_->coinCount - before, k.coins) << int(k.d);
    // The new total must be in the preferences right after the kill, without waiting for the end
    // of the level.
    EXPECT_FLOAT_EQ(sc::PlayerPrefs::GetFloat("Coins", 0), player_->coinCount);
    sc::GameObject* burst = nullptr;
    for (int i = 0; i < game_->map->transform()->childCount(); ++i) {
      sc::GameObject* g = game_->map->transform()->GetChild(i)->gameObject();
      if (g->name().rfind("CoinEnemy", 0) == 0) burst = g;
    }
    ASSERT_TRUE(burst) << "under the map";
    // Multiplying the rotation by +Z gives the forward direction. Turning it by -90 degrees about
    // x takes (0, 0, 1) to (0, 1, 0).
    sc::Vec3 up = burst->transform()->rotation() * sc::Vec3(0, 0, 1);
    EXPECT_NEAR(up.y, 1, 1e-3) << "its forward turned up by the (-90, 0, 0) local rotation";
  }
  // This part still runs in the game of the last case, the extreme one, where a kill would
  // otherwise pay 750.
  EnemyNamed("B")->ultimatePoints = 0;
  float before = player_->coinCount;
  EnemyNamed("B")->Die({0, 0, 0});
  EXPECT_FLOAT_EQ(player_->coinCount, before) << "no points, no coins";
}

TEST_F(EnemyTest, LosingStopsEveryEnemyForGoodAndDestroyedOnesAreNotCalled) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* c = EnemyNamed("C");
  size_t listeners = game_->onStateChange.Count();
  // Immediate destruction lets the listener count be compared without running a frame, which might
  // change other listeners.
  sc::DestroyImmediate(EnemyNamed("B")->gameObject());
  EXPECT_EQ(game_->onStateChange.Count(), listeners - 1) << "its listener went with it";
  game_->Lose();
  for (Enemy* e : {a, c}) {
    EXPECT_FALSE(e->_activated());
    EXPECT_FLOAT_EQ(e->agent()->speed, 0);
    EXPECT_FALSE(e->animator()->GetBool("Walk"));
  }
  a->TakeDamage(5, {0, 0, 0});
  EXPECT_FLOAT_EQ(a->hp, 10) << "no damage after the loss";
  // Home rebuilds the level; the next run and loss only reach the new enemies.
  game_->set_state(Game::States::Home);
  Frame();
  Play();
  // The enemies are looked up again by name, because the rebuild replaced the old ones and the
  // earlier pointers must not be used.
  EXPECT_TRUE(EnemyNamed("A")->_activated());
  game_->Lose();
  EXPECT_FALSE(EnemyNamed("A")->_activated());
}

TEST_F(EnemyTest, FlashFearAndBubbleLeaveACorpseOrABubbleAloneButClearTheirMarks) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  // Looks only at direct children and compares the start of the name, so an instance with a suffix
  // is still found.
  auto childNamed = [](Enemy* e, const std::string& prefix) {
    for (int i = 0; i < e->transform()->childCount(); ++i)
      if (e->transform()->GetChild(i)->gameObject()->name().rfind(prefix, 0) == 0) return true;
    return false;
  };

  // An ordinary flash: stunned, then walking again at the character.
  a->Flashed(1);
  EXPECT_TRUE(a->onceFlashed());
  EXPECT_FALSE(a->agent()->enabled());
  EXPECT_TRUE(a->animator()->GetBool("Dizzy"));
  EXPECT_TRUE(childNamed(a, "StunStar"));
  a->Flashed(1);  // ignored while the first runs
  Seconds(1.1f);
  EXPECT_TRUE(a->agent()->enabled());
  EXPECT_FALSE(a->onceFlashed());
  EXPECT_FALSE(a->animator()->GetBool("Dizzy"));
  EXPECT_FALSE(childNamed(a, "StunStar"));

  // A flash that ends on a bubble: the agent stays off and the enemy floats dizzy with its star.
  a->Flashed(1);
  // The bubble arrives while the flash is running, so when the flash ends it must not switch the
  // agent back on or take the star away.
  a->Bubbled();
  EXPECT_TRUE(a->_bubbled);
  for (sc::Collider* col : a->GetComponentsInChildren<sc::Collider>(true)) EXPECT_FALSE(col->enabled());
  Seconds(1.1f);
  EXPECT_FALSE(a->agent()->enabled());
  EXPECT_TRUE(childNamed(a, "StunStar"));
  EXPECT_TRUE(a->animator()->GetBool("Dizzy"));
  EXPECT_TRUE(a->onceFlashed());

  // Fear on an enemy that dies meanwhile: its agent is not re-aimed, the skull goes.
  b->Fear(1);
  EXPECT_TRUE(b->onceFear());
  EXPECT_TRUE(b->animator()->GetBool("Run"));
  EXPECT_TRUE(childNamed(b, "SkullFear"));
  b->Die({0, 0, 0});
  // The destination is read after the death and compared once the fear has run out, which shows
  // that its end does not send the corpse anywhere.
  sc::Vec3 dest = b->agent()->destination();
  Seconds(1.1f);
  EXPECT_FALSE(b->agent()->enabled());
  EXPECT_EQ(b->agent()->destination(), dest);
  EXPECT_FALSE(childNamed(b, "SkullFear"));
}

TEST_F(EnemyTest, ACompanionFreezeBlocksDamageUntilReset) {
  BuildGame();
  Play();
  Enemy* a = EnemyNamed("A");
  // The return value tells whether the call changed anything: the first freeze gives true, a
  // second one false. ResetMouvement below answers in the same way.
  ASSERT_TRUE(a->StopMouvement());
  EXPECT_FALSE(a->StopMouvement()) << "already stopped";
  EXPECT_FLOAT_EQ(a->agent()->speed, 0);
  EXPECT_TRUE(a->rb()->isKinematic);
  a->TakeDamage(5, {0, 0, 0});
  EXPECT_FLOAT_EQ(a->hp, 10);
  bool done = false;
  // The callback writes to a local variable, so the test waits past the 0.6 s before it goes on.
  a->ActionPlay(0.6f, [&] { done = true; });
  EXPECT_TRUE(a->animator()->GetBool("Action"));
  Seconds(0.7f);
  EXPECT_TRUE(done);
  EXPECT_FALSE(a->animator()->GetBool("Action"));
  ASSERT_TRUE(a->ResetMouvement());
  EXPECT_FALSE(a->ResetMouvement());
  EXPECT_FLOAT_EQ(a->agent()->speed, kWalk);
  a->TakeDamage(5, {0, 0, 0});
  // Only this last hit counts, 10 - 5 = 5. The one blocked during the freeze is dropped, not held
  // back for later.
  EXPECT_FLOAT_EQ(a->hp, 5);
}

TEST_F(EnemyTest, TheEffectTableKeepsOneLiveInstanceAndRefusesUnknownNames) {
  BuildGame();
  FxDictionnary* first = FxDictionnary::instance.get();
  ASSERT_TRUE(first);
  // The second table is created from the same template while the first is alive. It must give way,
  // since the static instance is shared by all callers.
  sc::Ref<sc::GameObject> second(sc::Instantiate(sc::Resources::LoadTemplate(FxDictionnary::kTemplatePath)));
  Frame();
  EXPECT_FALSE(second) << "a second table removes itself";
  EXPECT_EQ(FxDictionnary::instance.get(), first);
  for (const char* name : {"CoinEnemy", "SkullFear", "StunStar", "HitSmoke", "EffectMC", "ConstantMC"})
    EXPECT_TRUE(FxDictionnary::Get(name)) << name;
  sc::LogCapture log;
  // An unknown name gives a null result and a log entry that names it, so callers can carry on
  // without the effect.
  EXPECT_EQ(FxDictionnary::Instantiate("NoSuchEffect", {0, 0, 0}, sc::Quat(1, 0, 0, 0), nullptr), nullptr);
  EXPECT_TRUE(log.Contains("NoSuchEffect"));
  sc::GameObject* smoke = FxDictionnary::Instantiate("HitSmoke", {1, 2, 3}, sc::Quat(1, 0, 0, 0), game_->map->transform());
  ASSERT_TRUE(smoke);
  EXPECT_EQ(smoke->transform()->parent(), game_->map->transform());
  EXPECT_NEAR(glm::distance(smoke->transform()->position(), sc::Vec3(1, 2, 3)), 0, 1e-4);
  sc::Ref<sc::GameObject> ref(smoke);
  // The reference was taken beforehand, because the smoke destroys itself during this wait.
  Seconds(2.2f);
  EXPECT_FALSE(ref) << "an effect removes itself";
}

}  // namespace Oxvale::test
