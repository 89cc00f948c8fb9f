// Special moves over a real level: ghost balls with each point drawn, the doubled gauge, the
// double-speed clips, copy last, mind control and slow time from the HUD's special button, the
// skill disk's feedback shake, and the quick spell's offers, roll and casts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "SpecialsFixture.h"
#include "casting/Point.h"
#include "effects/GhostBall.h"
#include "effects/SpellContentCheck.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Selectable.h"

namespace Oxvale::test {

// Records the duo casting operations the character is asked for, by name.
class DuoCastRecorder : public sc::Behaviour {
  // Receives the casts that the character sends out by method name, and so shows which numbered
  // spell was really used. It has to sit on the character's own game object, and the new character
  // of each level needs a fresh one.
  SC_OBJECT(DuoCastRecorder)
 public:
  std::vector<std::string> calls;
  template <int N>
  void Use() {
    calls.push_back("UseDuoSkill" + std::to_string(N));
  }
};

namespace {
// Registers UseDuoSkill1 to UseDuoSkill10 for a sequence of ten: it counts from 0, hence the + 1
// in both the name and the template argument.
template <int... N>
void PublishDuo(sc::TypeBuilder<DuoCastRecorder>& t, std::integer_sequence<int, N...>) {
  (t.Method("UseDuoSkill" + std::to_string(N + 1), &DuoCastRecorder::Use<N + 1>), ...);
}

std::vector<GhostBall*> GhostBalls(Map* map) { return map->GetComponentsInChildren<GhostBall>(); }

// Angle in degrees between two directions.
float AngleBetween(sc::Vec3 a, sc::Vec3 b) {
  // Rounding can push the dot product of two unit vectors a hair past 1, where acos gives NaN; the
  // clamp prevents that.
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}
}  // namespace

SC_REGISTER(DuoCastRecorder, sc::Behaviour) { PublishDuo(t, std::make_integer_sequence<int, 10>()); }

// ---- passive moves ---------------------------------------------------------------------------

TEST_F(SpecialsTest, EachPointDrawnFiresOneGhostBallFromTheRightHandAlongTheAim) {
  sc::PlayerPrefs::SetInt("unlockZone", 2);  // three usable points
  Play();
  std::vector<Point*> points;
  for (auto& b : hud_->skillButtons) points.push_back(b->GetComponent<Point>());
  // Tilted and turned away from the world axes, so a ball fired along a fixed axis would fail the
  // angle check.
  chara()->transform()->SetLocalEulerAngles({10, 30, 0});
  const sc::Vec3 aim = chara()->transform()->forward();
  const sc::Vec3 hand = chara()->handRPos->transform()->position();
  struct Case {
    SpecialMove move;
    size_t balls;
  };
  // The second case repeats the same strokes with the plain move, which shows that the balls come
  // from the move and not from drawing.
  for (const Case& c : {Case{SpecialMove::ghostBall, 3}, Case{SpecialMove::simple, 0}}) {
    SCOPED_TRACE(int(c.move));
    chara()->currentSpecialMove = c.move;
    sc::ui::PointerEventData e;
    points[0]->OnPointerDown(e);
    points[1]->OnPointerEnter(e);
    points[1]->OnPointerEnter(e);  // the same point again: not accepted, no ball
    points[2]->OnPointerEnter(e);
    EXPECT_EQ(chara()->currentSkillID, "012");
    const std::vector<GhostBall*> balls = GhostBalls(game_->map.get());
    ASSERT_EQ(balls.size(), c.balls);
    for (GhostBall* b : balls) {
      EXPECT_EQ(b->transform()->parent(), game_->map->transform());
      EXPECT_LT(glm::distance(b->transform()->position(), hand), 1e-3f) << "fired from the right hand";
      EXPECT_LE(AngleBetween(b->transform()->forward(), aim), 10.4f) << "within the spread of the aim";
    }
    if (c.balls) {
      EXPECT_TRUE(Played("BubbleGet"));
    }
    for (GhostBall* b : balls) world().DestroyImmediate(b->gameObject());
    chara()->ClearSkillChoice();
  }
}

TEST_F(SpecialsTest, AGhostBallHurtsTheFirstEnemyItMeetsOnceAndOtherwiseFadesAway) {
  Play();
  Enemy* a = EnemyNamed("A");
  ASSERT_TRUE(a && a->_activated());
  const float hp = a->hp;
  // One at A's chest through the ground-level scenery, one up into the empty sky.
  const sc::Vec3 start(-2, 1.2f, 2);
  sc::GameObject* hit = Spawn("Effects/GhostBall", start, sc::math::LookRotation(glm::normalize(a->transform()->position() + sc::Vec3(0, 1.2f, 0) - start)));
  sc::GameObject* miss = Spawn("Effects/GhostBall", sc::Vec3(6, 1, 0), sc::math::LookRotation(sc::Vec3(0, 1, 0)));
  // These references turn empty when their object is destroyed, which the raw pointers could not
  // show.
  sc::Ref<sc::GameObject> hitRef(hit), missRef(miss);
  Seconds(1);
  EXPECT_FALSE(hitRef) << "the ball bursts on the enemy";
  EXPECT_FLOAT_EQ(a->hp, hp - 2) << "the template's damage, once";
  EXPECT_TRUE(missRef) << "a ball that meets nobody flies on for its lifetime";
  // Three seconds since the spawn in all: the missed ball outlives the first check at 1 s and must
  // be gone by now.
  Seconds(2);
  EXPECT_FALSE(missRef) << "then fades out";
  EXPECT_FLOAT_EQ(EnemyNamed("B")->hp, hp);
}

TEST_F(SpecialsTest, DoubleChargeMakesATenPointEnemyAddTwenty) {
  Play();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  a->ultimatePoints = b->ultimatePoints = 10;
  chara()->currentSpecialMove = SpecialMove::doubleCharge;
  // The gauge adds up over both enemies: A pays 10 x 2 = 20 under double charge, then B's plain 10
  // makes 30.
  a->TakeDamage(1000, sc::Vec3(0));
  EXPECT_FLOAT_EQ(hud_->_ultimatePoints, 20);
  chara()->currentSpecialMove = SpecialMove::simple;
  b->TakeDamage(1000, sc::Vec3(0));
  EXPECT_FLOAT_EQ(hud_->_ultimatePoints, 30);
}

TEST_F(SpecialsTest, TheMoveInForceSetsTheClipSpeedAndTheButtonAndABonusLastsOneLevel) {
  struct Case {
    SpecialMove move;
    float animSpeed;
    bool button;
  };
  // The cases run in turn on one character, so each must undo the last: slowTime brings the speed
  // back from 2 to 1, ghostBall hides the button again.
  const Case cases[] = {{SpecialMove::doubleAnim, 2, false}, {SpecialMove::slowTime, 1, true}, {SpecialMove::ghostBall, 1, false}};
  // As the home screen's bonus does: the move is written on the character, then applied.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.move));
    chara()->currentSpecialMove = c.move;
    chara()->SpecialSkill();
    EXPECT_FLOAT_EQ(chara()->animator->GetFloat("AnimSpeed"), c.animSpeed);
    EXPECT_EQ(hud_->bspecial->gameObject()->activeSelf(), c.button);
  }
  chara()->currentSpecialMove = SpecialMove::doubleAnim;
  chara()->SpecialSkill();
  // Set before the level starts, the bonus must still be in force once it is playing, and end with
  // the switch to the next level.
  Play();
  EXPECT_FLOAT_EQ(chara()->animator->GetFloat("AnimSpeed"), 2);
  NextLevel();
  EXPECT_EQ(chara()->currentSpecialMove, SpecialMove::simple) << "the next level's character has its template's move";
  EXPECT_FLOAT_EQ(chara()->animator->GetFloat("AnimSpeed"), 1);
}

// ---- button moves ----------------------------------------------------------------------------

TEST_F(SpecialsTest, CopyLastReTestsTheLastPattern) {
  Play();
  struct Case {
    std::string last;
    bool casts;
    int duo01;  // binding of "01" afterwards
  };
  // The cases build on each other: the third binds 01 to spell 1, and the fourth finds that
  // binding and casts it again without changing it.
  const Case cases[] = {
      {"", false, 0},
      {"0", false, 0},   // one point casts nothing
      {"01", true, 1},   // unbound: discovered like a drawn pattern
      {"01", true, 1},   // bound: cast again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    hud_->lastSpell = c.last;
    chara()->CopyLastSpell();
    EXPECT_EQ(player_->usingPower, c.casts);
    EXPECT_EQ(Stored("duoSkill01"), c.duo01);
    chara()->ClearSkillChoice();
  }
  EXPECT_TRUE(Played("Flash"));
  // Nothing happens while a spell is being cast.
  hud_->lastSpell = "10";
  // Set by hand to imitate a cast in progress; 10 then stays unbound and the count of discovered
  // spells stays at the one from 01.
  player_->usingPower = true;
  chara()->CopyLastSpell();
  EXPECT_EQ(Stored("duoSkill10"), 0);
  EXPECT_EQ(Stored("currentDuoSkillMax"), 1);
}

TEST_F(SpecialsTest, MindControlPicksEitherOfTwoEnemiesEquallyOften) {
  Play();
  Step* step = StepAt(0);
  // The level's own wave is put aside and restored at the end, since the step's list is
  // overwritten on every draw.
  std::vector<sc::Ref<Enemy>> wave = step->enemies;
  auto bareEnemy = [&](const std::string& name) {
    // Created dormant so that the agent and the parent are in place before the enemy wakes.
    sc::GameObject* go = world().CreateDormant(name);
    go->transform()->SetParent(step->transform(), false);
    go->AddComponent<sc::NavMeshAgent>();
    Enemy* e = go->AddComponent<Enemy>();
    world().Awaken(go);
    return e;
  };
  int first = 0, second = 0;
  // A fair pick over 400 draws has a standard deviation of sqrt(400 x 0.5 x 0.5) = 10, so a
  // tolerance of 40 is four of them and a false alarm is very rare.
  const int draws = 400;
  for (int i = 0; i < draws; ++i) {
    Enemy* e1 = bareEnemy("E1");
    Enemy* e2 = bareEnemy("E2");
    step->enemies = {sc::Ref<Enemy>(e1), sc::Ref<Enemy>(e2)};
    chara()->MindControlStrike();
    first += e1->mindControlled();
    second += e2->mindControlled();
    world().DestroyImmediate(e1->gameObject());
    world().DestroyImmediate(e2->gameObject());
  }
  EXPECT_EQ(first + second, draws) << "exactly one enemy per blast";
  EXPECT_NEAR(first, draws / 2, 40) << "even odds (four standard deviations)";
  step->enemies = wave;
}

TEST_F(SpecialsTest, MindControlWithOneEnemyLeftTurnsItAfterTheBlast) {
  chara()->currentSpecialMove = SpecialMove::mindControl;
  Play();
  Enemy* a = EnemyNamed("A");
  EnemyNamed("B")->TakeDamage(1000, sc::Vec3(0));
  hud_->bspecial->Press();
  EXPECT_TRUE(Played("ChargeAttack"));
  const sc::Transform* t = chara()->transform();
  // Five units ahead and two up, in the caster's own frame, so the check holds whichever way it
  // faces.
  const sc::Vec3 at = t->position() + 5.0f * t->forward() + 2.0f * t->up();
  bool burst = false;
  for (sc::Transform* c : game_->map->transform()->children())
    burst |= c->gameObject()->name() == "MCExplosion" && glm::distance(c->position(), at) < 1e-3f;
  EXPECT_TRUE(burst) << "the blast visual ahead of the caster, under the map";
  Seconds(1.2f);
  EXPECT_FALSE(a->mindControlled() || a->_onceDead) << "the blast comes 1.25 s after the press";
  // 1.2 s and 0.1 s add up to 1.3 s, just past the 1.25 s delay, while the check before it fell
  // just short.
  Seconds(0.1f);
  EXPECT_TRUE(Played("DarkExplosion"));
  // Turned with no one left to fight, the last enemy falls.
  EXPECT_TRUE(a->_onceDead);
  EXPECT_FALSE(hud_->bspecial->interactable);
}

TEST_F(SpecialsTest, SlowTimeSlowsTheStepOfThePressAndTheRestoreActsOnTheStepCurrentThen) {
  chara()->currentSpecialMove = SpecialMove::slowTime;
  Play();
  Untouchable();
  Enemy* a = EnemyNamed("A");
  Enemy* b = EnemyNamed("B");
  Enemy* c = EnemyNamed("C");
  a->ultimatePoints = b->ultimatePoints = 0;  // the gauge would hide the button
  hud_->bspecial->Press();
  const float pressed = sc::Time::time();
  // Runs up to a moment counted from the press rather than for a length, so rounding in one wait
  // does not carry over into the next: after until(0.9f), until(1.1f) runs about 0.2 s.
  auto until = [&](float t) { Seconds(pressed + t - sc::Time::time()); };
  EXPECT_TRUE(Played("BlackHole"));
  until(0.9f);
  EXPECT_FLOAT_EQ(a->agent()->speed, a->baseSpeed()) << "slowed only after 1 s";
  until(1.1f);
  for (Enemy* e : {a, b}) {
    EXPECT_FLOAT_EQ(e->agent()->speed, e->baseSpeed() / 10);
    EXPECT_FLOAT_EQ(e->animator()->speed, e->animSpeed / 10);
  }
  EXPECT_FLOAT_EQ(c->agent()->speed, 0) << "a wave still waiting is not set walking";
  until(2.05f);
  EXPECT_NEAR(cam_->sepiaFilter->color.a, 0.5f, 0.02f);
  // The wave falls now: the caster moves on (1 s, a 1.5 s jump, 0.25 s) and the next wave
  // starts at its own pace.
  a->TakeDamage(1000, sc::Vec3(0));
  b->TakeDamage(1000, sc::Vec3(0));
  // The wave falls at about 2.05 s, and 1 + 1.5 + 0.25 s of moving on gives 4.8 s, so at 5 s the
  // next wave is already walking.
  until(5.0f);
  ASSERT_EQ(StepAt(0)->gameObject()->name(), "Step1");
  ASSERT_TRUE(c->_activated());
  EXPECT_FLOAT_EQ(c->agent()->speed, c->baseSpeed());
  // C was never slowed, and a restore to the speed it already has would be invisible; slowing it
  // by hand makes the change at 6 s measurable.
  c->agent()->speed = c->baseSpeed() / 10;  // as if it had been slowed too
  c->animator()->speed = c->animSpeed / 10;
  until(5.95f);
  EXPECT_FLOAT_EQ(c->agent()->speed, c->baseSpeed() / 10);
  until(6.05f);
  EXPECT_FLOAT_EQ(c->agent()->speed, c->baseSpeed()) << "6 s after the press the current wave gets its speeds back";
  EXPECT_FLOAT_EQ(c->animator()->speed, c->animSpeed);
  until(7.05f);
  EXPECT_NEAR(cam_->sepiaFilter->color.a, 0, 0.02f);
  until(14.9f);
  EXPECT_FALSE(hud_->bspecial->interactable);
  until(15.05f);
  EXPECT_TRUE(hud_->bspecial->interactable) << "usable again 15 s after the press";
}

TEST_F(SpecialsTest, WithNoStepLeftTheButtonMovesActOnNobody) {
  Enemy* a = EnemyNamed("A");
  ASSERT_FALSE(game_->map->steps.empty());
  std::vector<sc::Ref<Step>> steps = game_->map->steps;
  game_->map->steps.clear();  // as after the last step was cleared
  chara()->MindControl();
  chara()->SlowTime();
  // Seven seconds outlast both the blast at 1.25 s and the restore at 6 s, so both delayed actions
  // come due with nobody to act on.
  Seconds(7);
  EXPECT_FALSE(a->mindControlled());
  EXPECT_FALSE(a->_onceDead);
  // The level was never started, so A stands still; a restore that reached it would have given it
  // its walking speed.
  EXPECT_FLOAT_EQ(a->agent()->speed, 0);
  EXPECT_NEAR(cam_->sepiaFilter->color.a, 0, 0.02f);
  game_->map->steps = steps;
}

// ---- the disk's feedback ---------------------------------------------------------------------

TEST_F(SpecialsTest, EachFeedbackShakeStartsFromTheDisksBasePosition) {
  Play();
  Frame(2);  // laid out
  sc::Transform* disk = hud_->skillsDisk->transform();
  const sc::Vec3 home = disk->position();
  chara()->SpellFeedBack();
  EXPECT_EQ(hud_->_basPos, home);
  Seconds(0.2f);
  ASSERT_NE(disk->position(), home) << "shaking";
  chara()->SpellFeedBack();
  // Without this return the second shake would take a displaced spot as its base, and the disk
  // could drift a little with each spell.
  EXPECT_EQ(disk->position(), home) << "back at the base before the next shake";
  Seconds(0.6f);
  EXPECT_LT(glm::distance(disk->position(), home), 1e-3f);
}

// ---- quick spell -----------------------------------------------------------------------------

TEST_F(SpecialsTest, TheQuickSpellIsHiddenForAFreshGamesLevelAndOffersTheDiscoveryFromTheNext) {
  Play();
  EXPECT_FALSE(QuickShown());
  for (const char* p : {"0", "1"}) chara()->AddPointID(p);
  chara()->TestSkill();
  ASSERT_EQ(Stored("Duo1"), 1);
  Seconds(3);
  EXPECT_FALSE(QuickShown()) << "hidden for the whole level";
  NextLevel();
  Untouchable();
  ASSERT_TRUE(QuickShown());
  Seconds(2.1f);  // the first showing's own roll
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(quick()->bQuickSpell->interactable);
    ASSERT_NE(quick()->offered(), nullptr);
    EXPECT_EQ(quick()->offered()->spell.powerName, "Duo1") << "one known spell: every offer is that one";
    EXPECT_EQ(quick()->offered()->line, "UseDuoSkill");
    EXPECT_EQ(quick()->iSpellIcon->sprite, quick()->offered()->spell.sPower);
    quick()->bQuickSpell->Press();
    chara()->ClearSkillChoice();
    // Each press starts a new roll, and 2.1 s is just enough to outlast the 2 s during which the
    // button is dead.
    Seconds(2.1f);
  }
}

TEST_F(SpecialsTest, APressCastsAndRollsANewIconEvery015SecondsFor2Seconds) {
  Store("Duo1", 1);
  Store("Duo2", 2);
  Store("Trio3", 3);
  Play();
  Untouchable();
  Seconds(2.1f);
  QuickSpell* q = quick();
  ASSERT_TRUE(q->bQuickSpell->interactable);
  const float pressed = sc::Time::time();
  q->bQuickSpell->Press();
  EXPECT_TRUE(player_->usingPower) << "cast without a pattern";
  EXPECT_FALSE(q->bQuickSpell->interactable);
  // Every icon the roll shows is caught and cleared, frame by frame.
  std::vector<float> shown;
  float interactableAt = -1;
  for (int f = 0; f < 150; ++f) {
    if (q->iSpellIcon->sprite) {
      shown.push_back(sc::Time::time() - pressed);
      // Emptied after each sighting, so the next icon is noticed even when the roll happens to
      // pick the same one twice.
      q->iSpellIcon->sprite = sc::Ref<sc::Sprite>();
    }
    if (interactableAt < 0 && q->bQuickSpell->interactable) interactableAt = sc::Time::time() - pressed;
    Frame();
  }
  EXPECT_NEAR(interactableAt, 2.0f, 0.02f);
  ASSERT_GE(shown.size(), 14u);
  EXPECT_NEAR(shown.front(), 0, 1e-4f) << "the roll starts at the press";
  // Roll steps, then the new offer at 2 s.
  for (size_t i = 1; i + 1 < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], 0.15f, 0.02f) << i;
  // Kept out of the loop above because its gap is shorter: the last roll icon comes at 13 x 0.15 =
  // 1.95 s and the offer 0.05 s later.
  EXPECT_NEAR(shown.back(), 2.0f, 0.02f);
  EXPECT_EQ(shown.size(), 15u) << "fourteen roll icons in 2 s, then the offer";
}

TEST_F(SpecialsTest, TheQuickSpellCastsASpellUnderItsOwnNumberAfterAFullTierWasReboundAtRandom) {
  Play();
  // Puts the count of discovered duo spells at ten, so a new pattern has to be bound to one of
  // those at random instead of the next free number.
  Store("currentDuoSkillMax", 10);
  NextLevel();  // a character that knows the tier is full
  ASSERT_EQ(chara()->currentDuoSkillMax, 10);
  auto* rec = chara()->gameObject()->AddComponent<DuoCastRecorder>();
  for (const char* p : {"1", "0"}) chara()->AddPointID(p);
  chara()->TestSkill();
  const int rebound = Stored("duoSkill10");
  ASSERT_GE(rebound, 1);
  Store("Duo4", 4);
  Store("Duo9", 9);
  chara()->ClearSkillChoice();
  NextLevel();
  Untouchable();
  rec = chara()->gameObject()->AddComponent<DuoCastRecorder>();
  std::vector<std::string> known;
  for (const SpellLine& l : quick()->spells) known.push_back(l.spell.powerName);
  std::vector<std::string> expected = {"Duo4", "Duo9"};
  // The random binding may fall on 4 or 9 and then adds nothing; a 7 gives Duo4, Duo7, Duo9.
  if (rebound != 4 && rebound != 9) expected.push_back("Duo" + std::to_string(rebound));
  // Ordered by number, not as text, where Duo10 would come before Duo4.
  std::sort(expected.begin(), expected.end(), [](const std::string& x, const std::string& y) { return std::stoi(x.substr(3)) < std::stoi(y.substr(3)); });
  EXPECT_EQ(known, expected) << "the known spells, in catalogue order";
  Seconds(2.1f);
  for (int i = 0; i < 6; ++i) {
    const SpellLine* offer = quick()->offered();
    ASSERT_NE(offer, nullptr);
    // Copied before the press, because pressing rolls a new offer.
    const std::string name = offer->spell.powerName;
    quick()->bQuickSpell->Press();
    Seconds(0.6f);
    ASSERT_FALSE(rec->calls.empty());
    EXPECT_EQ(rec->calls.back(), "UseDuoSkill" + name.substr(3)) << "the spell's own number";
    // Emptied so that the last call read in the next round can only come from that round's press.
    rec->calls.clear();
    chara()->ClearSkillChoice();
    // With the 0.6 s above this makes 2.2 s, past the 2 s roll, so the button can be pressed
    // again.
    Seconds(1.6f);
  }
}

// ---- content ---------------------------------------------------------------------------------

class SpecialsContentTest : public HeadlessGameTest {
 protected:
  void SetUp() override { StartEngine("specials-content", 1); }
};

TEST_F(SpecialsContentTest, TheContentCheckFailsWithoutTheGhostBallOrWithAWrongCastingPrefix) {
  sc::LogCapture repo;
  CheckSpellContent();
  EXPECT_FALSE(repo.Contains("projectiles 37:")) << "the repository's ghost ball is in place";
  EXPECT_FALSE(repo.Contains("linesNumber"));

  std::filesystem::create_directories(ContentRoot() / "Scenes");
  // The temporary stream closes at the end of the statement, so the scene is on disk before the
  // content root is switched.
  std::ofstream(ContentRoot() / "Scenes" / "Game.json") << R"({ "objects": [ { "name": "Game", "components": [
      { "type": "ResourcesManager", "projectiles": ["Effects/FireBall"],
        "spells": [ { "linesNumber": "UseDuoSkill" }, { "linesNumber": "Trio" },
                    { "linesNumber": "UseQuadraSkill" }, { "linesNumber": "UsePentaSkill" } ] } ] } ] })";
  UseContentRoot();
  sc::LogCapture broken;
  // Two mistakes are planted: no ghost ball among the projectiles, and the prefix Trio at index 1
  // of the spells. Other gaps in this tiny scene may add to the count, hence at least 2.
  EXPECT_GE(CheckSpellContent(), 2);
  EXPECT_TRUE(broken.Contains("projectiles 37: the ghost ball template"));
  EXPECT_TRUE(broken.Contains("spells 1: linesNumber \"Trio\""));
}

}  // namespace Oxvale::test
