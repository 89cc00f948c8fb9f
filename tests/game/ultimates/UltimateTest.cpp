// The ultimate mode and the dash attack, on the real game scene, character, enemy and HUD.
#include "UltimateFixture.h"

#include <set>

#include "engine/tween/Tween.h"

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

TEST_F(UltimateTest, AnUltimateWithoutAnAttackDoesNotStart) {
  StartLevel(2);
  FillGauge();
  um()->currentUltType = UltType::Genkidama;  // its attack is not in this build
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

}  // namespace Oxvale::test
