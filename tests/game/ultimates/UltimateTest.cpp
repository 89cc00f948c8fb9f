// The ultimate mode, its six attacks, the mends around it and its content check, on the real
// game scene, character, enemy and HUD.
#include "UltimateFixture.h"

#include <algorithm>
#include <set>

#include "core/ResourcesManager.h"
#include "engine/animation/AnimatorController.h"
#include "engine/data/TemplateLoader.h"
#include "engine/tween/Tween.h"
#include "ultimates/UltimateContentCheck.h"

namespace Oxvale::test {

namespace {
sc::ui::Image* DiskImage(MenuGame* hud) { return hud->skillsDisk->GetComponent<sc::ui::Image>(); }
}  // namespace

TEST_F(UltimateTest, TheDashKillsTheWaveAndHandsEverythingBack) {
  StartLevel(3);
  FillGauge();
  ASSERT_FALSE(PointsShown()) << "a full gauge hides the pattern points";
  // A piece of scenery the clip's event must switch on.
  sc::GameObject* scenery = world().CreateGameObject("UltScenery");
  scenery->SetActive(false);
  um()->ultimateModeElements = {sc::Ref<sc::GameObject>(), sc::Ref<sc::GameObject>(scenery)};
  const sc::Vec3 stand = chara()->transform()->position();
  const sc::Vec3 camPosBase = um()->_camPosBase;
  Step* first = step0();

  hud()->bUltimate->Press();
  EXPECT_TRUE(um()->ultimateState);
  EXPECT_FALSE(player()->_isControllable);
  EXPECT_FALSE(Active(hud()->bUltimate.get()));
  EXPECT_EQ(DiskImage(hud())->color, hud()->diskUlti);
  EXPECT_FALSE(MainCameraOn());
  EXPECT_TRUE(CutsceneOn());
  EXPECT_TRUE(Played("NinjaCry"));
  EXPECT_TRUE(Played("JingleSpecialAttack1"));
  EXPECT_EQ(&um()->ultimateTargets(), &first->enemies) << "the targets are the step's own list";

  Seconds(0.2f);
  EXPECT_TRUE(chara()->animator->IsInState("UltimateDash"));
  EXPECT_TRUE(cam()->cutsceneAnim->IsInState("BaseUlti"));
  Seconds(0.6f);  // 0.8 s: the clip's event has put the scenery up
  EXPECT_TRUE(scenery->activeSelf());
  Seconds(0.4f);  // 1.2 s: half of the 2.4 s drain
  EXPECT_NEAR(Fill(), 0.5f, 0.05f);
  EXPECT_EQ(first->enemies.size(), 3u) << "nobody dies before the dash at 1.5 s";

  Seconds(0.4f);  // 1.6 s: the first arrival at 1.65 s has not come yet
  EXPECT_EQ(first->enemies.size(), 3u);
  Seconds(0.4f);  // 2.0 s: three arrivals at 1.65, 1.8 and 1.95 s
  EXPECT_TRUE(first->enemies.empty());
  EXPECT_FALSE(um()->ultimateState) << "the dash ends by itself once the list is empty, before 2.4 s";
  EXPECT_TRUE(Played("JingleSpecialAttack2"));
  EXPECT_TRUE(PointsShown());
  EXPECT_FALSE(Active(hud()->bUltimate.get()));
  EXPECT_FLOAT_EQ(Fill(), 0.0f);
  EXPECT_FLOAT_EQ(hud()->_ultimatePoints, 0.0f) << "kills during the ultimate add nothing";
  EXPECT_EQ(DiskImage(hud())->color, hud()->diskNormal);
  EXPECT_FALSE(scenery->activeSelf());

  Seconds(0.6f);  // 2.6 s: back on the step, before the move to the next one at about 2.95 s
  ASSERT_EQ(step0(), first);
  EXPECT_LT(Dist(chara()->transform()->position(), stand), 0.05f);
  EXPECT_TRUE(player()->_isControllable);
  EXPECT_TRUE(MainCameraOn());
  EXPECT_FALSE(CutsceneOn());
  ASSERT_TRUE(um()->camPos);
  EXPECT_EQ(um()->camPos->name(), "camPos");
  EXPECT_LT(Dist(um()->camPos->transform()->localPosition(), camPosBase), 0.01f);
  EXPECT_FALSE(player()->usingPower);
  EXPECT_TRUE(chara()->animator->enabled());

  // The cleared wave sends the character on: the next step starts as usual.
  Seconds(2.5f);
  ASSERT_EQ(game()->state(), Game::States::Playing);
  ASSERT_NE(step0(), first);
  EXPECT_LT(Dist(chara()->transform()->position(), step0()->transform()->position()), 0.05f);
  EXPECT_TRUE(step0()->enemies.front()->_activated());
  EXPECT_TRUE(MainCameraOn());
}

TEST_F(UltimateTest, TheButtonWithoutEnemiesLeavesEverythingUnchanged) {
  StartLevel(1);
  FillGauge();
  step0()->enemies.front()->Die(sc::Vec3(0));  // the wave is empty; the next step comes 1 s later
  const sc::Color disk = DiskImage(hud())->color;
  hud()->bUltimate->Press();
  um()->StartUltimateMode();  // the manager's own guard, past the HUD's
  Frame();
  EXPECT_FALSE(um()->ultimateState);
  EXPECT_TRUE(player()->_isControllable);
  EXPECT_TRUE(Active(hud()->bUltimate.get()));
  EXPECT_TRUE(hud()->_ultimateReady);
  EXPECT_EQ(DiskImage(hud())->color, disk);
  EXPECT_TRUE(MainCameraOn());
  EXPECT_FALSE(CutsceneOn());
  EXPECT_FALSE(Played("NinjaCry"));
}

TEST_F(UltimateTest, AnUnknownUltimateTypeDoesNotStart) {
  StartLevel(2);
  FillGauge();
  um()->currentUltType = UltType(7);  // damaged data: no attack of that number
  hud()->bUltimate->Press();
  Frame();
  EXPECT_FALSE(um()->ultimateState);
  EXPECT_TRUE(player()->_isControllable);
  EXPECT_TRUE(Active(hud()->bUltimate.get())) << "the button stays offered";
  EXPECT_TRUE(MainCameraOn());
  EXPECT_FALSE(Played("NinjaCry"));
}

TEST_F(UltimateTest, AnEnemyDyingDuringTheUltimateLeavesTheTargets) {
  StartLevel(3);
  FillGauge();
  hud()->bUltimate->Press();
  Seconds(0.5f);
  Enemy* killed = step0()->enemies.front().get();
  killed->Die(sc::Vec3(0));  // by other means, before the dash
  auto& targets = um()->ultimateTargets();
  EXPECT_EQ(&targets, &step0()->enemies);
  ASSERT_EQ(targets.size(), 2u);
  for (auto& e : targets) EXPECT_NE(e.get(), killed);
  Seconds(1.35f);  // 1.85 s: the two left die at 1.65 and 1.8 s
  EXPECT_TRUE(step0()->enemies.empty());
  EXPECT_FALSE(um()->ultimateState);
}

TEST_F(UltimateTest, RandomTargetNeverRepeatsWhileAnotherRemains) {
  StartLevel(3);
  um()->_targetStep = sc::Ref<Step>(step0());
  std::set<const Enemy*> seen;
  const Enemy* previous = nullptr;
  for (int i = 0; i < 300; ++i) {
    um()->RandomTarget();
    const Enemy* pick = um()->_nextTarget.get();
    ASSERT_NE(pick, nullptr);
    ASSERT_NE(pick, previous) << "pick " << i;
    seen.insert(pick);
    previous = pick;
  }
  EXPECT_EQ(seen.size(), 3u) << "every enemy gets picked";
  // One left: it comes back even though it was the previous pick.
  std::vector<sc::Ref<Enemy>> wave = step0()->enemies;
  Enemy* last = nullptr;
  for (auto& e : wave)
    if (e.get() != previous) e->Die(sc::Vec3(0));
    else last = e.get();
  ASSERT_EQ(step0()->enemies.size(), 1u);
  for (int i = 0; i < 3; ++i) {
    um()->RandomTarget();
    EXPECT_EQ(um()->_nextTarget.get(), last);
  }
  last->Die(sc::Vec3(0));
  um()->RandomTarget();
  EXPECT_EQ(um()->_nextTarget.get(), nullptr);
}

// An enemy put against the character: is it attacking 0.4 s later?
class UltimateTouchTest : public UltimateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UltimateTouchTest, ATouchingEnemyAttacksOnlyOutsideTheUltimate) {
  const bool ultimate = GetParam();
  StartLevel(2);
  FillGauge();
  if (ultimate) hud()->bUltimate->Press();
  Enemy* e = step0()->enemies.front().get();
  if (e->agent()) e->agent()->SetEnabled(false);
  e->transform()->SetPosition(chara()->transform()->position() + chara()->transform()->forward() * 0.5f);
  Seconds(0.4f);
  EXPECT_EQ(e->animator()->IsInState("Attack"), !ultimate);
}

INSTANTIATE_TEST_SUITE_P(Ultimate, UltimateTouchTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("DuringTheUltimate") : std::string("InNormalPlay"); });

TEST_F(UltimateTest, ModeElementsShakeTheCameraEvenWhenThereAreNone) {
  StartLevel(1);
  sc::GameObject* piece = world().CreateGameObject("Piece");
  piece->SetActive(false);
  struct Case {
    const char* name;
    std::vector<sc::Ref<sc::GameObject>> elements;
  };
  for (const Case& c : {Case{"none", {}}, Case{"a null and an object", {sc::Ref<sc::GameObject>(), sc::Ref<sc::GameObject>(piece)}}}) {
    SCOPED_TRACE(c.name);
    sc::Transform* mainCam = cam()->kxCamera->transform();
    sc::Tweens::Kill(mainCam);
    um()->ultimateModeElements = c.elements;
    // By name, as the clips call it.
    EXPECT_GE(sc::SendMessage(chara()->gameObject(), "ActivateUltimateModeElements"), 1);
    EXPECT_TRUE(sc::Tweens::IsTweening(mainCam));
    for (auto& el : c.elements)
      if (el) {
        EXPECT_TRUE(el->activeSelf());
      }
    Seconds(0.6f);
  }
}

// ---- every attack against a wave of three --------------------------------------------------

struct AttackCase {
  UltType type;
  const char* name;
  const char* charaState;    // the character's clip
  const char* cutState;      // the cut-scene camera's clip
  float drainFrom, drainTo;  // the gauge drains linearly over this span
  float endAt;               // the mode ends
  float aliveAt, deadAt;     // the wave still stands at aliveAt and is gone by deadAt
};

const AttackCase kAttacks[] = {
    {UltType::Genkidama, "Genkidama", "UltimateGenki", "GenkiUlti", 0, 5.5f, 5.5f, 3.4f, 3.8f},
    {UltType::MountainCrush, "MountainCrush", "UltimateDash", "MountainUlti", 0, 4.25f, 5.25f, 4.15f, 4.6f},
    {UltType::MasterSword, "MasterSword", "UltimateDash", "SwordUlti", 2, 6.01f, 6.01f, 4.9f, 5.7f},
    // The mode ends at T(3) = 1.8 s, long before the shadows strike at 3.85, 4.1 and 4.35 s.
    {UltType::ShadowKill, "ShadowKill", "UltimateDash", "MountainUlti", 0, 1.8f, 1.8f, 3.8f, 4.5f},
    {UltType::DemonKill, "DemonKill", "UltimateDash", "DemonUlti", 2, 9.5f, 9.5f, 8.4f, 8.7f},
};

class UltimateAttackTest : public UltimateTest, public ::testing::WithParamInterface<AttackCase> {
 protected:
  // Steps to `t` seconds after the press.
  void At(float t) {
    if (t > _now) Seconds(t - _now);
    _now = std::max(_now, t);
  }
  void Press(const AttackCase& c) {
    um()->currentUltType = c.type;
    hud()->bUltimate->Press();
    _now = 0;
  }
  int Alive(const std::vector<sc::Ref<Enemy>>& wave) const {
    int n = 0;
    for (auto& e : wave)
      if (e && !e->_onceDead) ++n;
    return n;
  }
  // The mode is over and everything is handed back.
  void ExpectHandedBack() {
    EXPECT_FALSE(um()->ultimateState);
    EXPECT_FALSE(um()->modeRunning());
    EXPECT_TRUE(player()->_isControllable);
    EXPECT_TRUE(MainCameraOn());
    EXPECT_FALSE(CutsceneOn());
    EXPECT_TRUE(PointsShown()) << "the HUD takes patterns again";
    EXPECT_FALSE(Active(hud()->bUltimate.get()));
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_EQ(um()->camPos->name(), "camPos");
  }
  float _now = 0;
};

TEST_P(UltimateAttackTest, KillsTheWaveWithinItsTimelineAndHandsEverythingBack) {
  const AttackCase& c = GetParam();
  StartLevel(3);
  FillGauge();
  const std::vector<sc::Ref<Enemy>> wave = step0()->enemies;
  Step* first = step0();
  Press(c);
  ASSERT_TRUE(um()->ultimateState);
  EXPECT_FALSE(player()->_isControllable);
  EXPECT_TRUE(CutsceneOn());
  EXPECT_FALSE(MainCameraOn());
  At(0.2f);
  EXPECT_TRUE(chara()->animator->IsInState(c.charaState));
  EXPECT_TRUE(cam()->cutsceneAnim->IsInState(c.cutState));

  // The gauge drains linearly over its own span.
  if (c.drainFrom > 0) {
    At(c.drainFrom);
    EXPECT_NEAR(Fill(), 1.0f, 0.02f) << "the drain has not begun";
  }
  const float mid = (c.drainFrom + c.drainTo) / 2;
  At(mid);
  EXPECT_NEAR(Fill(), 0.5f, 0.05f) << "at " << mid << " s";
  if (mid < c.aliveAt) {
    EXPECT_EQ(Alive(wave), 3);
  }

  // The shadows strike after the mode has ended: then their kills fill the gauge anew.
  const float handBack = c.endAt + 0.5f;
  auto expectHandedBack = [&] {
    At(handBack);
    ExpectHandedBack();
    EXPECT_FLOAT_EQ(hud()->_ultimatePoints, 0.0f) << "kills during the ultimate add nothing";
  };
  if (handBack <= c.aliveAt) expectHandedBack();
  At(c.aliveAt);
  EXPECT_EQ(Alive(wave), 3) << "nobody dies before the attack strikes";
  At(c.deadAt);
  EXPECT_EQ(Alive(wave), 0) << "the attack kills the whole wave";
  EXPECT_TRUE(first->enemies.empty());
  if (handBack > c.aliveAt) expectHandedBack();

  // The cleared wave sends the character on; the next wave starts as usual.
  At(std::max(c.endAt, c.deadAt) + 3.5f);
  ASSERT_EQ(game()->state(), Game::States::Playing);
  ASSERT_NE(step0(), first);
  EXPECT_LT(Dist(chara()->transform()->position(), step0()->transform()->position()), 0.05f);
  EXPECT_TRUE(step0()->enemies.front()->_activated());
  EXPECT_TRUE(MainCameraOn());
  EXPECT_TRUE(player()->_isControllable);
}

// An enemy killed by other means early in the sequence is no longer a target; the rest of the
// wave dies as usual and the mode ends cleanly.
TEST_P(UltimateAttackTest, AnEnemyDyingMidSequenceEndsCleanly) {
  const AttackCase& c = GetParam();
  StartLevel(3);
  FillGauge();
  const std::vector<sc::Ref<Enemy>> wave = step0()->enemies;
  Press(c);
  At(1.0f);
  Enemy* early = wave[1].get();
  early->Die(sc::Vec3(0));
  EXPECT_EQ(step0()->enemies.size(), 2u);
  for (auto& e : step0()->enemies) EXPECT_NE(e.get(), early);
  At(c.endAt + 0.5f);
  ExpectHandedBack();
  At(c.deadAt);
  EXPECT_EQ(Alive(wave), 0);
  At(std::max(c.endAt, c.deadAt) + 3.5f);
  EXPECT_TRUE(step0()->enemies.front()->_activated()) << "the next wave starts";
}

INSTANTIATE_TEST_SUITE_P(Ultimate, UltimateAttackTest, ::testing::ValuesIn(kAttacks),
                         [](const auto& info) { return std::string(info.param.name); });

// One enemy: the shadow attack hands everything back after T(1) = 0.35 s, long before its
// shadow strikes at 3.85 s, and the kill still happens.
TEST_F(UltimateAttackTest, OneShadowStrikesAfterTheModeHasEnded) {
  StartLevel(1);
  FillGauge();
  sc::Ref<Enemy> e = step0()->enemies.front();
  Press({UltType::ShadowKill, "ShadowKill", "", "", 0, 0.35f, 0.35f, 3.8f, 3.9f});
  At(0.3f);
  EXPECT_TRUE(um()->modeRunning());
  At(0.8f);
  ExpectHandedBack();
  EXPECT_TRUE(e->_bubbled) << "the enemy waits, floating, for its shadow";
  At(3.8f);
  EXPECT_FALSE(e->_onceDead);
  At(3.95f);
  EXPECT_TRUE(e->_onceDead);
}

// The demon frightens the whole wave 4 s after the button, all at once.
TEST_F(UltimateAttackTest, TheDemonFrightensTheWaveAtFourSeconds) {
  StartLevel(3);
  FillGauge();
  const std::vector<sc::Ref<Enemy>> wave = step0()->enemies;
  Press(kAttacks[4]);
  At(3.95f);
  for (auto& e : wave) EXPECT_FALSE(e->onceFear());
  At(4.05f);
  for (auto& e : wave) EXPECT_TRUE(e->onceFear());
}

// Without ground under them (nothing on the ray's layers) the swords vanish without a blast and
// the demon hangs in the air doing nothing; the wave is untouched and the mode ends on time.
class UltimateFallingTest : public UltimateAttackTest {};

TEST_P(UltimateFallingTest, WithNoGroundTheFallingAttacksSpareTheWaveAndStillEnd) {
  const AttackCase& c = GetParam();
  StartLevel(3);
  FillGauge();
  const std::vector<sc::Ref<Enemy>> wave = step0()->enemies;
  um()->mask = 0;
  Press(c);
  At(c.deadAt);
  EXPECT_EQ(Alive(wave), 3);
  for (auto& e : wave) EXPECT_FALSE(e->onceFear());
  At(c.endAt + 0.5f);
  ExpectHandedBack();
  EXPECT_EQ(Alive(wave), 3);
}

INSTANTIATE_TEST_SUITE_P(Ultimate, UltimateFallingTest, ::testing::Values(kAttacks[2], kAttacks[4]),
                         [](const auto& info) { return std::string(info.param.name); });

// The master sword's steps sink the blade 2·i below where it stood, not 2 more each step.
TEST_F(UltimateAttackTest, TheSwordSinksItsBladeByTwoThenFourUnits) {
  StartLevel(1);
  ResourcesManager* res = KXBehaviour::RESOURCESMANAGER.get();
  ASSERT_TRUE(res && res->ultis.size() > 1 && res->ultis[1]);
  sc::GameObject* sword = sc::Instantiate(res->ultis[1].get(), sc::Vec3(0, 20, 30), sc::Quat(1, 0, 0, 0), game()->map->transform());
  sc::Transform* blade = sword->transform()->GetChild(0);
  ASSERT_EQ(sword->transform()->GetChild(1)->childCount(), 3) << "the template's three segments";
  const float y0 = blade->localPosition().y;
  sc::Ref<sc::GameObject> swordRef(sword);
  um()->SwordManager(sword, 0);
  Seconds(1.0f + 0.5f + 0.02f);  // landed at 1 s, first step done at 1.5 s
  EXPECT_NEAR(blade->localPosition().y, y0 - 2, 0.05f);
  Seconds(0.5f);
  EXPECT_NEAR(blade->localPosition().y, y0 - 4, 0.05f);
  Seconds(1.1f);  // the blade has reddened: the blast is out and the sword gone
  EXPECT_FALSE(swordRef);
}

// The mountain's halves part to world x = 10 and -10 wherever the character stands.
TEST_F(UltimateAttackTest, TheMountainPartsAtFixedWorldPlaces) {
  StartLevel(3);
  FillGauge();
  chara()->transform()->SetPositionAndRotation({4, 0, 2}, sc::math::FromEuler({0, 25, 0}));
  Press(kAttacks[1]);
  At(4.3f);
  sc::Transform* mountain = nullptr;
  for (sc::Transform* t : game()->map->transform()->children())
    if (t->gameObject()->name().rfind("Mountain", 0) == 0) mountain = t;
  ASSERT_TRUE(mountain);
  EXPECT_NEAR(mountain->GetChild(0)->position().x, 10.0f, 0.01f);
  EXPECT_NEAR(mountain->GetChild(1)->position().x, -10.0f, 0.01f);
  EXPECT_TRUE(mountain->GetChild(2)->gameObject()->activeSelf()) << "the impact is out";
}

// ---- mends -----------------------------------------------------------------------------------

// Leaving the level while the character jumps to the next step kills the jump that would have
// given the ultimate back: the ultimate must not stay refused for the rest of the run.
TEST_F(UltimateTest, LeavingTheLevelDuringAStepJumpGivesTheUltimateBack) {
  StartLevel(1);
  step0()->enemies.front()->Die(sc::Vec3(0));
  Seconds(1.3f);  // the next step's jump began at 1 s and lasts 1.5 s
  ASSERT_TRUE(hud()->cantUlt) << "a jump refuses the ultimate";
  game()->set_state(Game::States::Home);  // the map and its steps go, the jump with them
  Frame(2);
  EXPECT_FALSE(hud()->cantUlt);

  game()->set_state(Game::States::Playing);
  Seconds(0.4f);
  FillGauge();
  hud()->bUltimate->Press();
  EXPECT_TRUE(um()->ultimateState) << "the ultimate starts on the new run";
}

// The dash that runs out of targets ends the mode at once; the end scheduled at its start must
// not end it again later over a cast the player has begun meanwhile.
TEST_F(UltimateTest, TheDashEndsTheModeOnce) {
  StartLevel(3);
  FillGauge();
  hud()->bUltimate->Press();
  Seconds(2.2f);  // the dash ran out at about 1.95 s; control came back 0.2 s later
  ASSERT_FALSE(um()->modeRunning());
  ASSERT_TRUE(player()->_isControllable);
  chara()->currentSkillID = "12";
  chara()->TestSkill();
  ASSERT_TRUE(player()->usingPower) << "a cast has begun";
  const sc::Vec3 at = chara()->transform()->position();
  Seconds(0.35f);  // past 2.4 s, the time the dash had scheduled its end for
  EXPECT_TRUE(player()->usingPower) << "the cast is not cleared";
  EXPECT_EQ(hud()->lastSpell, "12");
  EXPECT_LT(Dist(chara()->transform()->position(), at), 0.01f) << "no second jump back";
}

// The main camera may ride on the character; cleaning the character's extra children must
// never take it along.
TEST_F(UltimateTest, CleaningTheCharacterKeepsTheMainCamera) {
  StartLevel(1);
  cam()->SetCamToChara(chara());
  sc::Transform* mainCam = cam()->kxCamera->transform();
  ASSERT_EQ(mainCam->parent(), chara()->transform());
  ASSERT_GE(chara()->transform()->childCount(), 4);
  sc::GameObject* leftover = world().CreateGameObject("Leftover", chara()->transform());
  sc::Ref<sc::GameObject> leftoverRef(leftover);
  chara()->CleanTransform();
  Frame();
  EXPECT_FALSE(leftoverRef) << "other extra children are still cleaned";
  ASSERT_TRUE(cam()->kxCamera);
  EXPECT_EQ(cam()->kxCamera->transform()->parent(), chara()->transform());
  EXPECT_TRUE(MainCameraOn());
}

// ---- content check -------------------------------------------------------------------------

TEST_F(UltimateTest, TheContentCheckPassesTheRepositoryContent) { EXPECT_EQ(CheckUltimateContent(), 0); }

// Each broken template is caught with a line that names what is wrong.
TEST_F(UltimateTest, TheContentCheckCatchesBrokenUltimateTemplates) {
  const std::string blast = R"({ "name": "Blast", "active": false, "components": [ { "type": "ImpactBoom" },
                                  { "type": "SphereCollider", "isTrigger": true } ] })";
  struct Case {
    const char* name;
    int index;
    std::string json;
    const char* expected;  // a piece of the problem line; "" for none
  };
  const Case cases[] = {
      {"a sound ball", UltimateManager::kUltiBall, R"({ "name": "B", "children": [ )" + blast + " ] }", ""},
      {"a ball whose blast starts active", UltimateManager::kUltiBall,
       R"({ "name": "B", "children": [ { "name": "Blast", "components": [ { "type": "ImpactBoom" }, { "type": "SphereCollider", "isTrigger": true } ] } ] })",
       "inactive"},
      {"a ball whose blast cannot hurt", UltimateManager::kUltiBall,
       R"({ "name": "B", "children": [ { "name": "Blast", "active": false, "components": [ { "type": "SphereCollider", "isTrigger": true } ] } ] })",
       "ImpactBoom"},
      {"a sword without segments", UltimateManager::kUltiSword,
       R"({ "name": "S", "children": [ { "name": "Blade", "components": [ { "type": "MeshRenderer", "mesh": "box" } ] },
                                       { "name": "Segments", "active": false }, )" + blast + " ] }",
       "segment"},
      {"a mountain without its impact", UltimateManager::kUltiMountain, R"({ "name": "M", "children": [ { "name": "A" }, { "name": "B" } ] })",
       "impact"},
      {"a shadow without its ninja", UltimateManager::kUltiShadow,
       R"({ "name": "Sh", "components": [ { "type": "ShadowUlt", "shadowObj": { "ref": "Pool" } } ], "children": [ { "name": "Pool" } ] })",
       "ninja"},
      {"a demon whose black hole is out from the start", UltimateManager::kUltiDemon,
       R"({ "name": "D", "components": [ { "type": "DemonUlt", "demon": { "ref": "Body" }, "shadowObj": { "ref": "Pool" },
              "blackHole": { "ref": "Hole" }, "meteorPoint": { "ref": "Star" }, "demonAnim": { "ref": "Body" } } ],
          "children": [ { "name": "Body", "active": false, "components": [ { "type": "Animator", "controller": "Animations/Demon/Demon" } ] },
                        { "name": "Pool" }, { "name": "Hole" }, { "name": "Star" } ] })",
       "blackHole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sc::GameObject* tmpl = sc::TemplateLoader::BuildTree(sc::Json::parse(c.json), "test.json");
    ASSERT_TRUE(tmpl);
    const std::vector<std::string> problems = CheckUltiTemplate(c.index, tmpl);
    if (!*c.expected) {
      EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
      continue;
    }
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(c.expected) != std::string::npos; }))
        << problems.front();
  }
}

// A cut-scene controller that does not answer one of the attacks' triggers is caught.
TEST_F(UltimateTest, TheContentCheckCatchesAMissingCutsceneState) {
  const sc::Json ok = sc::Json::parse(R"({ "parameters": [ { "name": "BaseUlti", "type": "trigger" }, { "name": "SwordUlti", "type": "trigger" } ],
      "defaultState": "Idle", "states": [ { "name": "Idle" }, { "name": "BaseUlti", "clip": "Animations/Cutscene/BaseUlti" } ],
      "transitions": [ { "from": "any", "to": "BaseUlti", "conditions": [ { "parameter": "BaseUlti" } ] } ] })");
  auto ctrl = sc::AnimatorController::FromJson(ok, "test.controller");
  EXPECT_TRUE(CheckUltimateTriggers(ctrl.get(), {"BaseUlti"}).empty());
  const auto problems = CheckUltimateTriggers(ctrl.get(), {"BaseUlti", "SwordUlti", "DemonUlti"});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("SwordUlti"), std::string::npos);
  EXPECT_NE(problems[1].find("DemonUlti"), std::string::npos);
  // The character's clip must bring the mode's scenery up.
  const auto noEvent = CheckUltimateTriggers(ctrl.get(), {"BaseUlti"}, "ActivateUltimateModeElements");
  ASSERT_EQ(noEvent.size(), 1u);
  EXPECT_NE(noEvent[0].find("ActivateUltimateModeElements"), std::string::npos);
}

}  // namespace Oxvale::test
