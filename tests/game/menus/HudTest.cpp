// The in-game HUD: ultimate gauge and its ready state, point locks, trail lines, the special
// button's cooldown, skip and back through the ads service.
#include <gtest/gtest.h>

#include <cmath>

#include "MenusFixture.h"
#include "casting/Point.h"
#include "casting/QuickSpell.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Selectable.h"

namespace Oxvale::test {

namespace {
// Runs the HUD inside a headless engine that advances in steps of 1/60 s, so timers and tweens can
// be checked at chosen moments. SetUp leaves the game in Home with the HUD loaded but inactive,
// and most tests then call Play(), because enabling the HUD is what applies the stored unlock zone
// and the character's special move. From there a test presses buttons or calls the HUD's methods
// directly, lets frames pass, and reads the HUD's fields, the game state or the stored level.
// Waits sit just before and just after a deadline, so changing a duration in the HUD means
// changing the waits here too.
class HudTest : public MenusTest {
 protected:
  // The base must build the engine and its content before StartGame can load the scene. A fatal
  // failure here makes gtest skip the test body, so the tests may use hud() without a null check.
  void SetUp() override {
    MenusTest::SetUp();
    StartGame();
    ASSERT_NE(hud(), nullptr);
  }
  // The state change alone is not enough: the frame lets the newly enabled HUD run before it is
  // inspected. A failed ASSERT leaves this helper but not the calling test.
  void Play() {
    game()->set_state(Game::States::Playing);
    Frame();
    ASSERT_TRUE(Active(hud()));
  }
  bool Ready() const { return hud()->_ultimateReady; }
  // False as soon as one button is inactive, and also for an empty list. A false result therefore
  // means "not all shown", not "all hidden".
  bool SkillButtonsShown() const {
    for (auto& b : hud()->skillButtons)
      if (!Active(b.get())) return false;
    return !hud()->skillButtons.empty();
  }
};
}  // namespace

TEST_F(HudTest, TheTemplateWiresEveryReference) {
  MenuGame* h = hud();
  EXPECT_EQ(h->skillButtons.size(), 5u);
  for (size_t i = 0; i < h->skillButtons.size(); ++i) {
    ASSERT_TRUE(h->skillButtons[i]);
    EXPECT_NE(h->skillButtons[i]->GetComponent<Point>(), nullptr);
    EXPECT_EQ(h->skillButtons[i]->transform()->GetSiblingIndex(), int(i)) << "a point's identity is its child index";
  }
  // The hand names count from one and the list from zero, so hand3Go is entry 2 and hand5Go is
  // entry 4.
  EXPECT_EQ(h->hand3Go.get(), h->skillButtons[2]->gameObject());
  EXPECT_EQ(h->hand4Go.get(), h->skillButtons[3]->gameObject());
  EXPECT_EQ(h->hand5Go.get(), h->skillButtons[4]->gameObject());
  EXPECT_TRUE(h->skillsDisk && h->lines && h->lineTemplate && h->ultimateFill && h->bUltimate && h->bBack && h->bSkip);
  EXPECT_TRUE(h->bspecial && h->cdSpecial && h->imgSpecial && h->spriteHourglass && h->spriteReturn && h->spriteMindControl);
  EXPECT_TRUE(h->bannerTuto && h->fingerTuto && h->fingerCTA);
  EXPECT_EQ(h->ultimateFill->type, sc::ui::ImageType::Filled);
  EXPECT_FALSE(h->lineTemplate->activeSelf()) << "the line template waits out of sight";
  ASSERT_TRUE(h->quickSpell);
  auto* quick = h->quickSpell->GetComponent<QuickSpell>();
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->bQuickSpell.get(), h->quickSpell->GetComponent<sc::ui::Button>());
  ASSERT_TRUE(quick->iSpellIcon);
  EXPECT_FALSE(quick->iSpellIcon->raycastTarget) << "presses reach the button under the icon";
}

TEST_F(HudTest, GaugeFillsToOneHundredAndIsReadyHalfASecondLaterOnce) {
  Play();
  MenuGame* h = hud();
  // 90 stays below the cap, so nothing is scheduled yet. The 0.6 s wait lets the bar finish moving
  // to 90 / 100 = 0.9.
  h->AddUltimatePoints(90);
  Seconds(0.6f);
  EXPECT_NEAR(h->ultimateFill->fillAmount, 0.9f, 1e-4f);
  // 90 + 20 would be 110, but the total is capped at 100. Reaching the cap starts the 0.5 s delay
  // before the ready state.
  h->AddUltimatePoints(20);  // an enemy worth 20 at 90
  EXPECT_FLOAT_EQ(h->_ultimatePoints, 100);
  Seconds(0.3f);
  h->AddUltimatePoints(20);  // a second kill within 0.5 s: rescheduled, not doubled
  EXPECT_FLOAT_EQ(h->_ultimatePoints, 100);
  // 0.3 + 0.4 = 0.7 s have passed since the gauge first filled, but only 0.4 s since the second
  // kill. A surviving first schedule would already have made the gauge ready.
  Seconds(0.4f);
  EXPECT_FALSE(Ready()) << "the first schedule was cancelled";
  EXPECT_TRUE(SkillButtonsShown());
  // Now 0.4 + 0.15 = 0.55 s after the second kill, just past the delay. Ready swaps the skill
  // buttons for the ultimate button.
  Seconds(0.15f);
  EXPECT_TRUE(Ready());
  EXPECT_NEAR(h->ultimateFill->fillAmount, 1.0f, 1e-4f);
  EXPECT_FALSE(SkillButtonsShown());
  EXPECT_TRUE(Active(h->bUltimate.get()));
  // One ready call, so one flashing chain on the gauge.
  Seconds(0.1f);
  // Kill returns how many tweens it stopped on the image. A second ready call would have left two
  // chains here, and an unfinished fill tween would be counted as well.
  EXPECT_EQ(sc::Tweens::Kill(h->ultimateFill.get()), 1);
}

TEST_F(HudTest, TheGaugeKeepsFlashingWhileReadyAndResetsClean) {
  Play();
  MenuGame* h = hud();
  // Taken before the gauge fills, because the flash changes this colour and the reset is later
  // compared with it exactly.
  const sc::Color base = h->ultimateFill->color;
  h->AddUltimatePoints(100);
  // 0.5 s until ready, 0.25 s to the peak of the flash and a 0.02 s margin. At the peak blue has
  // dropped to about 0.4, and another 0.25 s brings it back to the base.
  Seconds(0.5f + 0.25f + 0.02f);  // ready, then at the top of the first flash
  ASSERT_TRUE(Ready());
  EXPECT_NEAR(h->ultimateFill->color.b, 0.4f, 0.05f);
  Seconds(0.25f);
  EXPECT_NEAR(h->ultimateFill->color.b, base.b, 0.05f);
  Seconds(0.75f);  // the second round of the flash has started by itself
  EXPECT_TRUE(sc::Tweens::IsTweening(h->ultimateFill.get()));
  EXPECT_GT(std::fabs(h->ultimateFill->color.b - base.b), 0.1f);

  // Without the cap the total would now be 130. The points are dropped, and the ready state is
  // neither left nor scheduled again.
  h->AddUltimatePoints(30);  // lost while ready
  EXPECT_FLOAT_EQ(h->_ultimatePoints, 100);
  EXPECT_TRUE(Ready());

  // No frame runs between the reset and the checks, so all of it must take effect within the call.
  // A flash left running would go on colouring the empty gauge.
  h->ResetUltimate(false);
  EXPECT_FALSE(Ready());
  EXPECT_FLOAT_EQ(h->_ultimatePoints, 0);
  EXPECT_FLOAT_EQ(h->ultimateFill->fillAmount, 0);
  EXPECT_FALSE(sc::Tweens::IsTweening(h->ultimateFill.get()));
  EXPECT_EQ(h->ultimateFill->color, base);
  EXPECT_TRUE(SkillButtonsShown());
  EXPECT_FALSE(Active(h->bUltimate.get()));
}

TEST_F(HudTest, DoubleChargeCountsTwice) {
  Play();
  ASSERT_NE(chara(), nullptr);
  // The move is looked up on each call: 5 points count as 10 under doubleCharge, then 5 more under
  // simple give 15. Points already earned are not rescaled when the move changes.
  chara()->currentSpecialMove = SpecialMove::doubleCharge;
  hud()->AddUltimatePoints(5);
  EXPECT_FLOAT_EQ(hud()->_ultimatePoints, 10);
  chara()->currentSpecialMove = SpecialMove::simple;
  hud()->AddUltimatePoints(5);
  EXPECT_FLOAT_EQ(hud()->_ultimatePoints, 15);
}

TEST_F(HudTest, TheUltimateButtonIgnoresPressesWithoutAStep) {
  Play();
  hud()->AddUltimatePoints(100);
  Seconds(0.6f);
  ASSERT_TRUE(Ready());
  // Created before the press so that it catches what the press logs. An ignored press must also
  // leave the gauge charged, or the player would lose the ultimate for nothing.
  sc::LogCapture logs;
  hud()->bUltimate->Press();  // the test maps have no steps
  EXPECT_FALSE(logs.Contains("ultimate pressed"));
  EXPECT_TRUE(Ready());
  EXPECT_TRUE(Active(hud()->bUltimate.get()));
}

TEST_F(HudTest, UnlockZoneUnlocksTheThirdToFifthPoints) {
  struct Case {
    int zone;
    bool unlocked[3];
  };
  // Zone 2 opens the third point, 3 the fourth as well, and 4 all three. Values outside 2 to 4
  // lock all three, so 5 does not count as "everything open".
  const Case cases[] = {{0, {false, false, false}}, {2, {true, false, false}}, {3, {true, true, false}},
                        {4, {true, true, true}},    {5, {false, false, false}}, {-1, {false, false, false}}};
  MenuGame* h = hud();
  sc::GameObject* hands[3] = {h->hand3Go.get(), h->hand4Go.get(), h->hand5Go.get()};
  // The rows share one HUD, so their order matters: zone 5 follows zone 4 and must lock again what
  // was just opened.
  for (const Case& c : cases) {
    sc::PlayerPrefs::SetInt("unlockZone", c.zone);
    h->LockSystem();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(::testing::Message() << "unlockZone " << c.zone << ", point " << i + 2);
      sc::Transform* t = hands[i]->transform();
      EXPECT_EQ(hands[i]->GetComponent<sc::ui::Button>()->interactable, c.unlocked[i]);
      // The parts are found by child position: child 1 is the image, white when open and black
      // when locked, and child 2 is the lock. Reordering the template's children would break this.
      EXPECT_EQ(t->GetChild(1)->gameObject()->GetComponent<sc::ui::Image>()->color,
                c.unlocked[i] ? sc::Color(1, 1, 1, 1) : sc::Color(0, 0, 0, 1));
      EXPECT_EQ(t->GetChild(2)->gameObject()->activeSelf(), !c.unlocked[i]) << "the lock icon";
    }
  }
  // The first two points are never locked.
  EXPECT_TRUE(h->skillButtons[0]->interactable);
  EXPECT_TRUE(h->skillButtons[1]->interactable);
}

TEST_F(HudTest, ShowingTheHudReadsTheStoredZone) {
  // Stored before Play(), since the HUD reads the value when it is enabled. Zone 3 leaves just the
  // fifth point locked.
  sc::PlayerPrefs::SetInt("unlockZone", 3);
  Play();
  EXPECT_TRUE(hud()->hand3Go->GetComponent<sc::ui::Button>()->interactable);
  EXPECT_TRUE(hud()->hand4Go->GetComponent<sc::ui::Button>()->interactable);
  EXPECT_FALSE(hud()->hand5Go->GetComponent<sc::ui::Button>()->interactable);
}

TEST_F(HudTest, ALineIsScaledByScreenDistanceOverTheCanvasScale) {
  // A canvas of scale 2: its reference is half the screen.
  sc::ui::Canvas* cv = canvas();
  ASSERT_NE(cv, nullptr);
  // Both axes are halved, so width and height give the same ratio of 2 and the canvas's match
  // weight makes no difference.
  cv->referenceResolution = {sc::Screen::width() / 2.0f, sc::Screen::height() / 2.0f};
  Play();
  ASSERT_NEAR(hud()->CanvasScale(), 2.0f, 1e-4f);

  // Two points 300 px apart in the screen plane (180, 240).
  sc::GameObject* a = world().CreateDormant("A");
  sc::GameObject* b = world().CreateDormant("B");
  a->transform()->SetPosition({400, 700, 0});
  b->transform()->SetPosition({580, 940, 0});
  Point* pa = a->AddComponent<Point>();
  Point* pb = b->AddComponent<Point>();

  hud()->CreateLine(pa);
  // Keep the object now, because StopLine clears hud()->line and the stroke is still examined
  // afterwards.
  sc::GameObject* l = hud()->line.get();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->transform()->parent(), hud()->lines->transform());
  EXPECT_TRUE(l->activeInHierarchy());
  hud()->StopLine(pb);
  EXPECT_FALSE(hud()->line) << "the stopped line is forgotten";
  // The 300 px distance is 150 canvas units at scale 2, and the expected z scale is 120. One unit
  // of z scale therefore draws 1.25 canvas units, or 2.5 px: 120 * 2.5 = 300.
  EXPECT_NEAR(l->transform()->localScale().z, 120.0f, 1e-3f);
  EXPECT_FLOAT_EQ(l->transform()->localScale().x, 1);
  // The direction is the offset over its length: 180 / 300 = 0.6 and 240 / 300 = 0.8.
  const sc::Vec3 f = l->transform()->forward();
  EXPECT_NEAR(f.x, 0.6f, 1e-4f);
  EXPECT_NEAR(f.y, 0.8f, 1e-4f);

  // Drawn, the stroke runs from the first point to the second.
  Frame();
  auto* stroke = l->transform()->GetChild(0)->gameObject()->GetComponent<sc::ui::RectTransform>();
  ASSERT_NE(stroke, nullptr);
  // Corners 0 and 1 bound the near edge, 2 and 3 the far one. Taking the middle of each edge keeps
  // the stroke's thickness out of the comparison.
  const auto& k = stroke->screenCorners();
  const sc::Vec2 nearEnd = (k[0] + k[1]) * 0.5f, farEnd = (k[2] + k[3]) * 0.5f;
  EXPECT_NEAR(nearEnd.x, 400, 1.0f);
  EXPECT_NEAR(nearEnd.y, 700, 1.0f);
  EXPECT_NEAR(farEnd.x, 580, 1.0f);
  EXPECT_NEAR(farEnd.y, 940, 1.0f);

  hud()->StopLine(pb);  // no line growing: nothing happens
  EXPECT_NEAR(l->transform()->localScale().z, 120.0f, 1e-3f);
  world().DestroyImmediate(a);
  world().DestroyImmediate(b);
}

TEST_F(HudTest, FinishShrinksTheDiskAndTintsTheTrailAndResetClearsIt) {
  Play();
  MenuGame* h = hud();
  sc::GameObject* a = world().CreateDormant("A");
  a->transform()->SetPosition({300, 600, 0});
  Point* pa = a->AddComponent<Point>();
  h->CreateLine(pa);
  // A second line without StopLine leaves the first as a child of lines, although the HUD's line
  // field holds one object. Tinting and clearing must therefore go through the children.
  h->CreateLine(pa);
  ASSERT_EQ(h->lines->transform()->childCount(), 2);

  h->FinishLine();
  Seconds(0.3f);
  EXPECT_NEAR(h->skillsDisk->transform()->localScale().x, 0.5f, 1e-3f);
  for (auto* img : h->lines->GetComponentsInChildren<sc::ui::Image>(true)) EXPECT_EQ(img->color, sc::Color(0, 1, 1, 1));

  h->ResetUI();
  // The reference is dropped at once, while the children are counted a frame later, when their
  // removal has taken effect.
  EXPECT_FALSE(h->line);
  Frame();
  EXPECT_EQ(h->lines->transform()->childCount(), 0);
  Seconds(0.3f);
  EXPECT_NEAR(h->skillsDisk->transform()->localScale().x, 1.0f, 1e-3f);
  EXPECT_TRUE(Active(h->skillsDisk.get()));
  world().DestroyImmediate(a);
}

TEST_F(HudTest, SpecialButtonFollowsTheMoveTable) {
  Play();
  MenuGame* h = hud();
  struct Case {
    SpecialMove move;
    bool shown;
    sc::Sprite* icon;
    sc::Color color;
  };
  const Case cases[] = {
      {SpecialMove::simple, false, nullptr, {}},
      {SpecialMove::ghostBall, false, nullptr, {}},
      {SpecialMove::doubleCharge, false, nullptr, {}},
      {SpecialMove::doubleAnim, false, nullptr, {}},
      {SpecialMove::copyLast, true, h->spriteReturn.get(), {0, 17 / 255.0f, 1, 1}},
      {SpecialMove::mindControl, true, h->spriteMindControl.get(), {189 / 255.0f, 0, 1, 1}},
      {SpecialMove::slowTime, true, h->spriteHourglass.get(), {1, 180 / 255.0f, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.move));
    h->ChangeSpecialSkill(c.move);
    EXPECT_EQ(Active(h->bspecial.get()), c.shown);
    // Rows with a hidden button carry a null icon and an empty colour that are not compared.
    if (!c.shown) continue;
    EXPECT_EQ(h->imgSpecial->sprite.get(), c.icon);
    EXPECT_EQ(h->bspecial->GetComponent<sc::ui::Image>()->color, c.color);
  }
}

TEST_F(HudTest, TheSpecialButtonCoolsDownFor15Seconds) {
  ASSERT_NE(chara(), nullptr);
  // Must be set before Play(), because the button's visibility is decided when the HUD is enabled.
  chara()->currentSpecialMove = SpecialMove::slowTime;
  Play();
  MenuGame* h = hud();
  ASSERT_TRUE(Active(h->bspecial.get())) << "enabling the HUD applies the character's move";
  h->bspecial->Press();
  EXPECT_FALSE(h->bspecial->interactable);
  EXPECT_FLOAT_EQ(h->cdSpecial->fillAmount, 1);
  h->bspecial->Press();  // ignored while cooling down
  Seconds(7.5f);
  EXPECT_NEAR(h->cdSpecial->fillAmount, 0.5f, 0.01f) << "linear";
  EXPECT_FALSE(h->bspecial->interactable);
  // 7.5 + 7.4 = 14.9 s, just short of the end. The next 0.2 s reach 15.1 s, so both sides of the
  // 15 s limit are checked.
  Seconds(7.4f);
  EXPECT_FALSE(h->bspecial->interactable);
  Seconds(0.2f);
  EXPECT_TRUE(h->bspecial->interactable);
  EXPECT_FLOAT_EQ(h->cdSpecial->fillAmount, 0);
}

TEST_F(HudTest, AMoveWithoutActionStillCoolsDown) {
  Play();
  MenuGame* h = hud();
  // Called directly because the button is hidden for this move. The cooldown must start, and end,
  // whether or not the move does anything.
  h->SpecialButton();  // the character's move is simple: no action
  EXPECT_FALSE(h->bspecial->interactable);
  Seconds(15.1f);
  EXPECT_TRUE(h->bspecial->interactable);
}

TEST_F(HudTest, SkipWithAnAbortedRewardedAdDoesNotWin) {
  ASSERT_TRUE(WaitRewardedReady());
  Play();
  const int level = Level();
  hud()->bSkip->Press();
  EXPECT_TRUE(Played("Button"));
  Frame();
  ASSERT_TRUE(ads()->IsInterstitialOrRewardedVisible());
  // The fixture's rewarded ad lasts 2 s, so closing it after 0.5 s earns no reward. The 3 s wait
  // afterwards would reveal a win that arrived late.
  Seconds(0.5f);
  CloseAd();  // before the reward
  Seconds(3);
  EXPECT_FALSE(ads()->IsInterstitialOrRewardedVisible());
  EXPECT_EQ(game()->state(), Game::States::Playing);
  EXPECT_EQ(Level(), level);
}

TEST_F(HudTest, SkipWithAWatchedRewardedAdWins) {
  ASSERT_TRUE(WaitRewardedReady());
  Play();
  const int level = Level();
  hud()->bSkip->Press();
  // 2.2 s outlast the 2 s ad, so the reward is earned. The win still waits for the ad to close,
  // which is why the state is Playing until CloseAd.
  Seconds(2.2f);  // the ad runs in real time, the game stands still
  EXPECT_EQ(game()->state(), Game::States::Playing);
  CloseAd();
  Frame();
  EXPECT_EQ(game()->state(), Game::States::Win);
  EXPECT_EQ(Level(), level + 1);
}

TEST_F(HudTest, BackGoesHomeAfterTheInterstitialStep) {
  Play();
  hud()->bBack->Press();
  // No interstitial is due this early in a run, so the step passes straight through and one frame
  // is enough to reach Home.
  Frame();
  EXPECT_EQ(game()->state(), Game::States::Home);
  EXPECT_FALSE(Active(hud()));
  EXPECT_TRUE(Active(home()));
}

TEST_F(HudTest, TheTutorialHintAdvancesOnLevelOne) {
  ASSERT_EQ(Level(), 1);
  // The index is static and outlives the HUD and the engine, so an earlier test in the same
  // process may have moved it. Showing the HUD and two casts then take it from 0 to 3.
  MenuGame::_indexCTA = 0;
  Play();  // first pointer
  MenuGame* h = hud();
  EXPECT_TRUE(Active(h->fingerCTA.get()));
  EXPECT_TRUE(Active(h->bannerTuto.get()));
  EXPECT_FALSE(Active(h->fingerTuto.get()));
  h->FinishLine();  // first cast: second hint
  EXPECT_TRUE(Active(h->fingerCTA.get()));
  h->FinishLine();  // second cast: the pointer goes
  EXPECT_FALSE(Active(h->fingerCTA.get()));
  EXPECT_TRUE(Active(h->bannerTuto.get()));
  EXPECT_EQ(MenuGame::_indexCTA, 3);

  // A replay of level 1 in the same run shows the banner but no pointer any more.
  game()->set_state(Game::States::Home);
  Play();
  EXPECT_FALSE(Active(h->fingerCTA.get()));
  EXPECT_TRUE(Active(h->bannerTuto.get()));
}

TEST_F(HudTest, NoHintAfterLevelOne) {
  // Done before Play(), so the HUD is shown on level 2. There neither showing it nor finishing a
  // line may advance the index, which stays 0.
  KXBehaviour::DATAMANAGER->NextLevel();
  MenuGame::_indexCTA = 0;
  Play();
  EXPECT_FALSE(Active(hud()->fingerCTA.get()));
  EXPECT_FALSE(Active(hud()->bannerTuto.get()));
  hud()->FinishLine();
  EXPECT_FALSE(Active(hud()->fingerCTA.get()));
  EXPECT_EQ(MenuGame::_indexCTA, 0);
}

}  // namespace Oxvale::test
