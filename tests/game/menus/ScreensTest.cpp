// The win screen's progress toward the next hand area, the lose screen's retry and skip, and
// the home screen's play button and info line.
#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "engine/ui/Selectable.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale::test {

namespace {
// Takes the game through its win, lose and home screens by changing its state and pressing their
// buttons, then compares the stored progress with what is shown. SetUp leaves each test in Home on
// a fresh engine, with sounds and stored values of its own. Winning raises the level at once, so
// the win screen works with the level about to be played, while its panel and counter catch up
// over about two seconds. A test that leaves the win screen calls FinishAd after the press,
// because an interstitial may hold back the return to Home.
class ScreensTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    StartGame();
  }
  // Plays the current level and wins it; the win screen shows for the next level.
  void WinLevel() {
    game()->set_state(Game::States::Playing);
    game()->Win();
    ASSERT_EQ(game()->state(), Game::States::Win);
  }
  // Once the first interval is over, leaving a screen shows an interstitial: close it.
  void FinishAd() {
    // The ad appears after the press has been processed, so a frame must pass before looking for
    // it. With no ad showing there is nothing to close.
    Frame();
    if (!ads() || !ads()->IsInterstitialOrRewardedVisible()) return;
    // Outlasts the fixture's 1 s interstitial before pressing its close button.
    Seconds(1.1f);
    CloseAd();
    Frame();
  }
  // Local height of the progress panel: 0 when slid in, above 1000 when parked out of sight.
  float PanelHeight() const { return win()->menuUnlock->transform()->localPosition().y; }
};
}  // namespace

TEST_F(ScreensTest, WinsFillTheProgressTowardEachHandArea) {
  struct Row {
    int next;        // the level about to be played, as the win screen reads it
    int percent;     // -1: no progress panel
    int unlockZone;  // stored after this win
    sc::Sprite* hand;
  };
  MenuWin* w = win();
  ASSERT_NE(w, nullptr);
  // One win fills the first area. The second takes five wins of 20 %, as level 3 gives 20 * (3 -
  // 2) = 20 and level 7 gives 100. The third takes ten wins of 10 %, from level 8 to level 17. The
  // zone rises on the win that reaches 100.
  std::vector<Row> rows = {{2, 100, 2, w->hand3.get()}};
  for (int l = 3; l <= 7; ++l) rows.push_back({l, 20 * (l - 2), l == 7 ? 3 : 2, w->hand4.get()});
  for (int l = 8; l <= 17; ++l) rows.push_back({l, 10 * (l - 7), l == 17 ? 4 : 3, w->hand5.get()});
  rows.push_back({18, -1, 4, nullptr});
  rows.push_back({19, -1, 4, nullptr});

  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "next level " << r.next);
    WinLevel();
    ASSERT_EQ(Level(), r.next);
    ASSERT_TRUE(Active(w));
    if (r.percent < 0) {
      EXPECT_TRUE(Active(w->bNext.get()));
      Seconds(2.2f);
      EXPECT_GT(PanelHeight(), 1000) << "no progress panel from level 18 on";
      EXPECT_EQ(sc::PlayerPrefs::GetInt("percentGo"), 0) << "the full bar of level 17 was reset";
    } else {
      EXPECT_FALSE(Active(w->bNext.get())) << "the counter runs first";
      EXPECT_EQ(w->currentUnlock->sprite.get(), r.hand);
      EXPECT_EQ(w->currentUnlockShadow->sprite.get(), r.hand);
      // The new percentage is stored with the win, before the counter has run, so the stored value
      // is ahead of the shown one.
      EXPECT_EQ(sc::PlayerPrefs::GetInt("percentGo"), r.percent);
      // About 1 s for the slide, then another 1.1 s for the count. The next button stays hidden
      // until the count is over.
      Seconds(1.05f);
      EXPECT_NEAR(PanelHeight(), 0, 1e-3f) << "slid in";
      Seconds(1.1f);
      EXPECT_EQ(w->percentUp, r.percent);
      EXPECT_EQ(w->textPercent->text, std::to_string(r.percent) + "%");
      EXPECT_NEAR(w->currentUnlock->fillAmount, r.percent / 100.0f, 1e-4f);
      EXPECT_TRUE(Active(w->bNext.get()));
      EXPECT_EQ(Played("Unlock"), r.percent == 100);
    }
    EXPECT_EQ(sc::PlayerPrefs::GetInt("unlockZone"), r.unlockZone);
    // Played() reports a sound requested at some earlier time too. Without this, the unlock sound
    // of level 2 would still count in the 20 % row of level 3.
    ForgetSound("Unlock");
    w->bNext->Press();
    FinishAd();
    ASSERT_EQ(game()->state(), Game::States::Home);
    EXPECT_GT(PanelHeight(), 1000) << "out of sight again";
  }
}

TEST_F(ScreensTest, AfterWinningLevelOneTheNextHudHasTheThreePointArea) {
  WinLevel();
  Seconds(2.2f);
  win()->bNext->Press();
  FinishAd();
  game()->set_state(Game::States::Playing);
  // The win moved the game to level 2 and stored zone 2, which opens the third point and keeps the
  // fourth locked.
  EXPECT_TRUE(hud()->hand3Go->GetComponent<sc::ui::Button>()->interactable);
  EXPECT_FALSE(hud()->hand4Go->GetComponent<sc::ui::Button>()->interactable);
}

TEST_F(ScreensTest, TheCounterStartsFromTheLastShownValue) {
  KXBehaviour::DATAMANAGER->NextLevel();  // level 2 next: the 20 % steps
  KXBehaviour::DATAMANAGER->NextLevel();
  // The stored and the shown value are both set to 40, as a previous win would leave them.
  sc::PlayerPrefs::SetInt("percentGo", 40);
  win()->percentUp = 40;
  WinLevel();  // next level 4: 60 %
  // About 0.5 s into the count, so the value must lie strictly between the old 40 and the new 60.
  Seconds(1.05f + 0.5f);
  EXPECT_GT(win()->percentUp, 40);
  EXPECT_LT(win()->percentUp, 60);
  Seconds(0.6f);
  EXPECT_EQ(win()->percentUp, 60);
}

TEST_F(ScreensTest, RetryGoesHomeWithTheSameLevelAndMap) {
  const int level = Level();
  game()->set_state(Game::States::Playing);
  // Read after entering Playing, when the level's map has been chosen. Comparing pointers shows
  // that a retry keeps that map and does not draw another.
  Map* mapTemplate = KXBehaviour::RESOURCESMANAGER->mapLast.get();
  game()->Lose();
  ASSERT_EQ(game()->state(), Game::States::Lose);
  Frame();
  EXPECT_TRUE(Active(lose()));
  lose()->bRetry->Press();
  Frame();
  EXPECT_EQ(game()->state(), Game::States::Home);
  EXPECT_TRUE(Played("Button"));
  EXPECT_EQ(Level(), level);
  EXPECT_EQ(KXBehaviour::RESOURCESMANAGER->mapLast.get(), mapTemplate);
}

TEST_F(ScreensTest, LoseSkipAfterAGrantedAdIsAWinWithoutTheWinSound) {
  ASSERT_TRUE(WaitRewardedReady());
  game()->set_state(Game::States::Playing);
  game()->Lose();
  Frame();
  // Read after Lose(), so the later + 1 comes from the skip alone.
  const int level = Level();
  lose()->bSkip->Press();
  Seconds(2.2f);
  CloseAd();
  Frame();
  EXPECT_EQ(game()->state(), Game::States::Win);
  EXPECT_EQ(Level(), level + 1);
  EXPECT_TRUE(Active(win()));
  EXPECT_TRUE(Played("Button"));
  // The win is reached from the lose screen here, and this path leaves the win sound out.
  EXPECT_FALSE(Played("Win"));
}

TEST_F(ScreensTest, LoseSkipWithoutTheRewardStaysOnTheLoseScreen) {
  ASSERT_TRUE(WaitRewardedReady());
  game()->set_state(Game::States::Playing);
  game()->Lose();
  Frame();
  const int level = Level();
  lose()->bSkip->Press();
  Seconds(0.5f);
  CloseAd();
  // Longer than the whole 2 s ad, so a reward granted late would show up as a win.
  Seconds(3);
  EXPECT_EQ(game()->state(), Game::States::Lose);
  EXPECT_EQ(Level(), level);
  EXPECT_TRUE(Active(lose()));
}

TEST_F(ScreensTest, PlayStartsTheLevelAfterTheInterstitialStep) {
  ASSERT_TRUE(Active(home()));
  ASSERT_TRUE(Active(home()->bPlay.get()));
  home()->bPlay->Press();
  Frame();
  EXPECT_EQ(game()->state(), Game::States::Playing);
  EXPECT_TRUE(Played("Button"));
  EXPECT_FALSE(Active(home()));
  EXPECT_TRUE(Active(hud()));
}

TEST_F(ScreensTest, TheInfoLineShowsTheCharactersUltimateAndSpecialMove) {
  ASSERT_NE(chara(), nullptr);
  MenuHome* h = home();
  chara()->currentSpecialMove = SpecialMove::slowTime;
  // The test's bare character may lack an ultimate manager, so the ultimate's half is checked just
  // when there is one.
  if (chara()->ultimateManager) chara()->ultimateManager->currentUltType = UltType::MountainCrush;
  h->ChangeUltText();
  EXPECT_EQ(h->textSpecial->text, MenuHome::Localized("TIME SLOW"));
  EXPECT_EQ(h->specialInfo->sprite.get(), h->slowTime.get());
  if (chara()->ultimateManager) {
    EXPECT_EQ(h->textUlt->text, MenuHome::Localized("EARTH"));
    EXPECT_EQ(h->ultInfo->sprite.get(), h->mountain.get());
  }
  // Two missing translations would compare equal above, so the text must also not be empty.
  EXPECT_FALSE(h->textSpecial->text.empty());
}

TEST_F(ScreensTest, OnlyAvailableCharactersMayBePlayed) {
  MenuHome* h = home();
  ASSERT_NE(chara(), nullptr);
  EXPECT_TRUE(MenuHome::IsAvailable(0));
  // These ids and 0 are playable without an unlock, while 1 becomes playable once it is stored as
  // unlocked.
  for (int demon : {2, 7, 10, 11}) EXPECT_TRUE(MenuHome::IsAvailable(demon)) << demon;
  EXPECT_FALSE(MenuHome::IsAvailable(1));
  KXBehaviour::DATAMANAGER->SetCharaUnlock(1);
  EXPECT_TRUE(MenuHome::IsAvailable(1));

  // 3 is neither free nor unlocked, so the play button goes. Switching to 7 must bring it back.
  chara()->characterId = 3;
  h->CheckUnlock(chara());
  EXPECT_FALSE(Active(h->bPlay.get()));
  chara()->characterId = 7;
  h->CheckUnlock(chara());
  EXPECT_TRUE(Active(h->bPlay.get()));
}

}  // namespace Oxvale::test
