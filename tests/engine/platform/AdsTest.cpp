#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "engine/core/Core.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/StandInAds.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Screen.h"

namespace sc::test {

// Counts its updates, to show the game keeps running under an ad.
class UpdateCounter : public Behaviour {
  SC_OBJECT(UpdateCounter)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
SC_REGISTER(UpdateCounter, Behaviour) {}

class AdsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Configure();
  }
  // Short, certain ads unless a test says otherwise.
  void Configure() {
    // The cast gives null for any other service, and the assertion leaves Configure before the
    // pointer is used.
    ads = dynamic_cast<StandInAdMediation*>(AdMediation::Get());
    ASSERT_NE(ads, nullptr);
    auto& s = ads->settings();
    s.initDelay = 0.1;
    s.loadDelay = 0.5;
    s.fillRate = 1;
    s.rewardedLength = 3;
    s.interstitialLength = 2;
    // Connected before Initialize and before any load, so the log misses no event of these two
    // formats.
    Journal(ads->interstitial, "inter");
    Journal(ads->rewarded, "rewarded");
    ads->SetHasUserConsent(true);
    ads->Initialize("TESTSDKKEY-0123456789abcdef");
    // Longer than the 0.1 s initDelay, so the service is ready when a test starts.
    Seconds(0.2);
    ASSERT_TRUE(ads->IsInitialized());
  }
  // Entries read as format, colon, event, and a failed load adds its code, as in
  // "rewarded:LoadFailed:204". The handlers copy f because they outlive this call, and they write
  // to the fixture through this. Both formats share the one revenues list.
  void Journal(AdFormatEvents& ev, const std::string& f) {
    ev.onLoaded += [this, f](const std::string&, const AdInfo&) { log.push_back(f + ":Loaded"); };
    ev.onLoadFailed += [this, f](const std::string&, const AdError& e) { log.push_back(f + ":LoadFailed:" + std::to_string(e.code)); };
    ev.onDisplayed += [this, f](const std::string&, const AdInfo&) { log.push_back(f + ":Displayed"); };
    ev.onDisplayFailed += [this, f](const std::string&, const AdError&, const AdInfo&) { log.push_back(f + ":DisplayFailed"); };
    ev.onHidden += [this, f](const std::string&, const AdInfo&) { log.push_back(f + ":Hidden"); };
    ev.onClicked += [this, f](const std::string&, const AdInfo&) { log.push_back(f + ":Clicked"); };
    ev.onRevenuePaid += [this, f](const std::string&, const AdInfo& i) {
      log.push_back(f + ":RevenuePaid");
      revenues.push_back(i.revenue);
    };
    ev.onRewardReceived += [this, f](const std::string&, const AdReward&, const AdInfo&) { log.push_back(f + ":Reward"); };
  }
  // Waits just past the 0.5 s loadDelay, then drops the Loaded entry so that expected lists begin
  // with the show.
  void LoadRewarded() {
    ads->LoadRewarded("rw-unit");
    Seconds(0.6);
    ASSERT_TRUE(ads->IsRewardedReady("rw-unit"));
    log.clear();
  }
  // Worked out from the current screen size on each call, by the layout function the service
  // itself offers.
  Vec2 CloseButton() const { return Centre(StandInAdMediation::LayoutAd(Screen::width(), Screen::height()).closeButton); }

  StandInAdMediation* ads = nullptr;
  std::vector<std::string> log;
  std::vector<double> revenues;
};

TEST_F(AdsTest, RewardedWatchedToTheEndReportsRewardThenHiddenWhenClosed) {
  LoadRewarded();
  ads->ShowRewarded("rw-unit", "shop");
  EXPECT_TRUE(ads->IsShowingFullScreen());
  EXPECT_FALSE(ads->IsRewardedReady("rw-unit"));  // the shown ad is used up
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded:Displayed", "rewarded:RevenuePaid"}));
  // Past the 3 s length of the ad, so the reward is due but the ad stays up.
  Seconds(3.1);
  EXPECT_EQ(log.back(), "rewarded:Reward");
  EXPECT_TRUE(ads->IsShowingFullScreen());  // the player still has to close it
  Tap(CloseButton());
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded:Displayed", "rewarded:RevenuePaid", "rewarded:Reward", "rewarded:Hidden"}));
  EXPECT_FALSE(ads->IsShowingFullScreen());
  ASSERT_EQ(revenues.size(), 1u);
  EXPECT_GE(revenues[0], ads->settings().revenueMin);
  EXPECT_LE(revenues[0], ads->settings().revenueMax);

  // What was "sent" is on disk, in the same order, with the SDK key masked.
  auto events = RecordedEvents("ads");
  // One record for each log entry above; the file says RewardReceived where the log says Reward.
  std::vector<std::string> tail(events.end() - 4, events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Displayed", "RevenuePaid", "RewardReceived", "Hidden"}));
  // Looks for the tail of the key that Configure passed to Initialize.
  EXPECT_EQ(FileText(StandInRecord::FileOf("ads")).find("0123456789abcdef"), std::string::npos);
  // The last record is the Hidden one, and it carries whether the reward was earned.
  EXPECT_TRUE(Records("ads").back()["rewarded"].get<bool>());
}

TEST_F(AdsTest, RewardedClosedEarlyIsHiddenWithoutReward) {
  LoadRewarded();
  ads->ShowRewarded("rw-unit", "shop");
  Seconds(1.0);
  // About 2 s of the 3 remain; the bound leaves room for frame rounding.
  EXPECT_GT(ads->countdownRemaining(), 1.5);
  EXPECT_TRUE(Input::captured()) << "the overlay keeps the pointer from the game below";
  Tap(CloseButton());
  EXPECT_FALSE(Input::captured());
  // Runs well past the moment the full ad would have paid its reward.
  Seconds(4);  // nothing comes late
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded:Displayed", "rewarded:RevenuePaid", "rewarded:Hidden"}));
  EXPECT_FALSE(Records("ads").back()["rewarded"].get<bool>());
}

TEST_F(AdsTest, PressOutsideTheCloseButtonDoesNotClose) {
  LoadRewarded();
  ads->ShowRewarded("rw-unit", "");
  Frame();
  auto l = StandInAdMediation::LayoutAd(Screen::width(), Screen::height());
  // Pressed on the button but released off it: no close. A tap on the panel is a click.
  Input::Queue({0, PointerPhase::Down, CloseButton()});
  // Down and up go in separate frames, so the press is handled before the release.
  Frame();
  // Halfway across the screen and 10 above its bottom edge, since y grows upwards here.
  Input::Queue({0, PointerPhase::Up, {l.screen.z * 0.5f, 10}});
  Frame();
  Tap(Centre(l.panel));
  EXPECT_TRUE(ads->IsShowingFullScreen());
  EXPECT_EQ(log, (std::vector<std::string>{"rewarded:Displayed", "rewarded:RevenuePaid", "rewarded:Clicked"}));
}

TEST_F(AdsTest, InterstitialPausesNothingByItself) {
  // Created dormant so that the counter is attached before the object wakes.
  GameObject* go = world().CreateDormant("Game");
  auto* counter = go->AddComponent<UpdateCounter>();
  world().Awaken(go);
  ads->LoadInterstitial("in-unit");
  Seconds(0.6);
  ASSERT_TRUE(ads->IsInterstitialReady("in-unit"));
  ads->ShowInterstitial("in-unit", "home");
  Frame();
  // Both baselines are taken with the ad already up, so what follows is measured entirely under
  // it.
  int before = counter->updates;
  float gameTime = Time::time();
  Seconds(1);
  EXPECT_TRUE(ads->IsShowingFullScreen());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // Seconds(1) runs 60 frames, and the counter must get an update in each.
  EXPECT_EQ(counter->updates - before, 60);
  EXPECT_NEAR(Time::time() - gameTime, 1.0f, 0.02f);
  Tap(CloseButton());
  EXPECT_EQ(log.back(), "inter:Hidden");
}

TEST_F(AdsTest, DelaysAndCountdownRunInRealTimeWhileTheGameIsFrozen) {
  Time::SetTimeScale(0);  // what the game does while an ad is up
  // Compared exactly at the end: no game time at all may pass, while the 0.5 s load and the 3 s
  // countdown still finish.
  const float frozenAt = Time::time();
  ads->LoadRewarded("rw-unit");
  Seconds(0.6);
  ASSERT_TRUE(ads->IsRewardedReady("rw-unit"));
  ads->ShowRewarded("rw-unit", "");
  Seconds(3.2);
  EXPECT_EQ(log.back(), "rewarded:Reward");
  EXPECT_EQ(Time::time(), frozenAt);
}

TEST_F(AdsTest, FailuresAreReported) {
  struct Case {
    const char* what;
    // Rates of 0 or 1 make each outcome certain, whatever the random numbers are.
    double fill, displayFailure;
    bool load;
    std::vector<std::string> expected;
  };
  // The cases share one service and one ad unit, so order matters: the second needs the first to
  // have left no ad ready.
  const Case cases[] = {
      {"no fill", 0, 0, true, {"rewarded:LoadFailed:204", "rewarded:DisplayFailed"}},
      {"show without a loaded ad", 1, 0, false, {"rewarded:DisplayFailed"}},
      {"display failure", 1, 1, true, {"rewarded:Loaded", "rewarded:DisplayFailed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads->settings().fillRate = c.fill;
    ads->settings().displayFailureRate = c.displayFailure;
    log.clear();
    if (c.load) ads->LoadRewarded("rw-unit");
    Seconds(0.6);
    ads->ShowRewarded("rw-unit", "");
    Seconds(0.1);
    EXPECT_FALSE(ads->IsShowingFullScreen());
    EXPECT_EQ(log, c.expected);
  }
  // Before initialisation a load fails at the next update instead of hanging.
  StandInAdMediation fresh(AdStandInSettings{}, 1);
  bool failed = false;
  fresh.rewarded.onLoadFailed += [&](const std::string&, const AdError&) { failed = true; };
  fresh.LoadRewarded("rw-unit");
  // The failure must not be raised from inside LoadRewarded; it waits for Update.
  EXPECT_FALSE(failed);
  fresh.Update(0.016f);
  EXPECT_TRUE(failed);
}

TEST_F(AdsTest, SameSeedGivesTheSameAds) {
  // Returns one entry per load, either network name plus revenue or "fail". With zero delays one
  // Update(0) completes the start and one more completes each load, and the fill rate of 0.5 makes
  // the outcomes depend on the seed.
  auto run = [](uint64_t seed) {
    AdStandInSettings s;
    s.initDelay = 0;
    s.loadDelay = 0;
    s.fillRate = 0.5;
    StandInAdMediation m(s, seed);
    std::vector<std::string> out;
    m.interstitial.onLoaded += [&](const std::string&, const AdInfo& i) { out.push_back(i.networkName + std::to_string(i.revenue)); };
    m.interstitial.onLoadFailed += [&](const std::string&, const AdError&) { out.push_back("fail"); };
    m.Initialize("key");
    m.Update(0);
    for (int i = 0; i < 12; ++i) {
      m.LoadInterstitial("u" + std::to_string(i));
      m.Update(0);
    }
    EXPECT_EQ(out.size(), 12u);
    return out;
  };
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
}

TEST_F(AdsTest, OverlayCoversTheScreenWithPanelCountdownAndCloseButton) {
  LoadRewarded();
  ads->ShowRewarded("rw-unit", "");
  Frame();
  // Empties the queue so that the quads examined come from this Render call alone.
  Draw2D::Clear();
  ads->Render();
  const auto& q = Draw2D::Queued();
  ASSERT_GT(q.size(), 6u);
  // First the dim background over the whole screen, last the close button's glyph.
  EXPECT_EQ(q[0].corners[0], Vec2(0, 0));
  // Corners 0 and 2 are opposite, so these two checks pin the whole rectangle.
  EXPECT_EQ(q[0].corners[2], Vec2(float(Screen::width()), float(Screen::height())));
  EXPECT_LT(q[0].color.a, 1.0f);
  auto l = StandInAdMediation::LayoutAd(Screen::width(), Screen::height());
  bool closeDrawn = false;
  // Compares positions exactly, so drawing has to use the same layout as the hit test.
  for (auto& quad : q)
    closeDrawn |= quad.corners[0] == Vec2(l.closeButton.x, l.closeButton.y);
  EXPECT_TRUE(closeDrawn);
  EXPECT_GE(l.closeButton.z, 44.0f);
  // y plus height is a top edge, as y grows upwards.
  EXPECT_GT(l.closeButton.y + l.closeButton.w, l.panel.y + l.panel.w);  // above the ad, not on it
  Draw2D::Clear();
}

TEST_F(AdsTest, BannerShowsHidesAndPaysPerImpression) {
  ads->settings().bannerRefresh = 2;
  log.clear();
  int banners = 0;
  // Journal covers just the two full-screen formats, so banner impressions get their own counter.
  ads->banner.onRevenuePaid += [&](const std::string&, const AdInfo&) { ++banners; };
  ads->CreateBanner("bn-unit", BannerPosition::BottomCenter, "MY_BANNER_PLACEMENT");
  ads->ShowBanner("bn-unit");
  // Covers the 0.5 s load, after which the first impression pays.
  Seconds(0.6);
  EXPECT_TRUE(ads->bannerVisible("bn-unit"));
  EXPECT_EQ(banners, 1);
  // Now 3.2 s after the show: enough for one 2 s refresh after the first impression near 0.5 s,
  // while a second could not come before 4.5 s.
  Seconds(2.6);  // one refresh
  EXPECT_EQ(banners, 2);
  ads->HideBanner("bn-unit");
  EXPECT_FALSE(ads->bannerVisible("bn-unit"));
  Seconds(5);  // no refresh while hidden
  EXPECT_EQ(banners, 2);
  Vec4 r = StandInAdMediation::LayoutBanner(540, 1170, BannerPosition::BottomCenter);
  EXPECT_EQ(r.y, 0.0f);
  // Left margin twice plus the width fills the screen, so the banner is centred.
  EXPECT_NEAR(r.x * 2 + r.z, 540.0f, 0.01f);
}

TEST_F(AdsTest, ConsentDialogAsksInTheConsentRegionAndAnswersAtOnceOutside) {
  std::vector<bool> answers;
  ads->ShowConsentDialog([&](bool a) { answers.push_back(a); });
  ASSERT_TRUE(ads->consentDialogVisible());
  auto l = StandInAdMediation::LayoutConsent(Screen::width(), Screen::height());
  // A tap on the panel itself must neither answer nor dismiss the dialog.
  Tap(Centre(l.panel));  // neither button
  EXPECT_TRUE(answers.empty());
  Tap(Centre(l.decline));
  EXPECT_EQ(answers, std::vector<bool>{false});
  // SetUp had granted consent, so false here shows that the answer was stored.
  EXPECT_FALSE(ads->hasUserConsent());
  EXPECT_FALSE(ads->IsShowingFullScreen());

  // Outside the region the stored answer comes back at the next update, with no dialog.
  AdStandInSettings settings;
  settings.initDelay = 0;
  settings.consentRegion = false;
  StandInAdMediation outside(settings, 3);
  outside.SetHasUserConsent(true);
  outside.Initialize("key");
  // With no initDelay a single zero-length update completes the start and fills in the
  // configuration.
  outside.Update(0);
  ASSERT_FALSE(outside.configuration().consentFlowApplies);
  // Starts as the opposite of the stored answer, so true can come only from the callback.
  bool got = false;
  outside.ShowConsentDialog([&](bool a) { got = a; });
  EXPECT_FALSE(outside.consentDialogVisible());
  outside.Update(0);
  EXPECT_TRUE(got);
}

}  // namespace sc::test
