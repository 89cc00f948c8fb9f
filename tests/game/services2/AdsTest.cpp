/*
 * Runs a launched game against an ad SDK that the tests can steer, and checks what the game gets
 * back: continuations, reward answers, the time scale, stored counters and analytics events. The
 * usual path is to launch, let time pass until the ads have loaded, request one, run a frame so
 * that it is on screen, and then call CloseAd, which releases the continuation and gives the time
 * scale back. The interstitial interval lives in the ads manager, so a test has to arm it and wait
 * it out before it can expect an interstitial.
 */
#include "Services2Fixture.h"

namespace Oxvale::Brisklib::test {

class AdsManagerTest : public Services2Test {
 protected:
  void SetUp() override {
    Services2Test::SetUp();
    LaunchWith();
    // The SDK starts, then the first loads go through the bidder.
    Seconds(1.0);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can rely on
    // both formats being loaded.
    ASSERT_TRUE(adsManager()->isEnableInterstitial());
    ASSERT_TRUE(adsManager()->IsRewardedAdReady());
  }
  // Waits out the interval and arms the service with a first request.
  void ArmInterstitial() {
    bool ran = false;
    EXPECT_FALSE(adsManager()->ShowInterstitial([&] { ran = true; }, -1, false));
    EXPECT_TRUE(ran);
    // The delay is the number of seconds still to wait; the extra 0.2 s puts the next request
    // clearly past the end.
    Seconds(adsManager()->delayInterstitial() + 0.2);
  }
};

TEST_F(AdsManagerTest, InterstitialIntervalRunsInRealTimeAndTheAdFreezesGameTime) {
  // The first request only arms the service, however late it comes.
  Seconds(25);
  bool ran = false;
  EXPECT_FALSE(adsManager()->ShowInterstitial([&] { ran = true; }, -1, false));
  EXPECT_TRUE(ran);

  ran = false;
  // The 25 s already exceed the 20 s interval, so once the service is armed the second request
  // succeeds without another wait.
  ASSERT_TRUE(adsManager()->ShowInterstitial([&] { ran = true; }, -1, false));
  Frame();
  EXPECT_TRUE(adsManager()->IsInterstitialOrRewardedVisible());
  EXPECT_EQ(sc::Time::timeScale(), 0.0f);
  const float frozen = sc::Time::time();
  Seconds(1);
  EXPECT_EQ(sc::Time::time(), frozen);  // game time stands still
  EXPECT_FALSE(ran);                    // the continuation waits for the close
  CloseAd();
  EXPECT_TRUE(ran);
  EXPECT_EQ(sc::Time::timeScale(), 1.0f);
  EXPECT_FALSE(adsManager()->IsInterstitialOrRewardedVisible());
  // The interval starts anew at the close and not at the show: the ad was open for a second, yet
  // the full 20 s remain.
  EXPECT_NEAR(adsManager()->delayInterstitial(), 20.0f, 0.1f);
  EXPECT_EQ(data()->GetInterstitialsNb(), 1);
  EXPECT_EQ(analytics()->GetSession().events["interstitial_show"], 1);

  // Within the interval, with the time scale at 0 (a paused game): real time still counts.
  Seconds(1);
  ran = false;
  EXPECT_FALSE(adsManager()->ShowInterstitial([&] { ran = true; }, -1, false));
  EXPECT_TRUE(ran);
  sc::Time::SetTimeScale(0);
  // Together with the second above this makes 20.5 s of real time, just over the interval. Counted
  // in game time only 1 s would have passed and the request would be refused.
  Seconds(19.5);
  sc::Time::SetTimeScale(1);
  EXPECT_TRUE(adsManager()->ShowInterstitial({}, -1, false));
  Frame();
  CloseAd();
}

TEST_F(AdsManagerTest, TimeScaleIsRestoredToWhatTheGameHad) {
  ArmInterstitial();
  // With a scale other than 1, a close that simply set 1 would be caught.
  sc::Time::SetTimeScale(0.5f);
  ASSERT_TRUE(adsManager()->ShowInterstitial({}, -1, false));
  Frame();
  EXPECT_EQ(sc::Time::timeScale(), 0.0f);
  CloseAd();
  EXPECT_EQ(sc::Time::timeScale(), 0.5f);
  sc::Time::SetTimeScale(1);
}

TEST_F(AdsManagerTest, RewardedWatchedGrantsClosedEarlyDoesNot) {
  std::vector<bool> answers;
  // Rewarded ads are not held back by the interstitial interval, so no arming is needed.
  ASSERT_TRUE(adsManager()->ShowRewarded([&](bool granted) { answers.push_back(granted); }));
  Frame();
  EXPECT_TRUE(adsManager()->rewardedVisible);
  EXPECT_EQ(sc::Time::timeScale(), 0.0f);
  // Long enough to earn the reward; the second ad below is closed after 1 s, which is not.
  Seconds(3.2);
  EXPECT_TRUE(answers.empty());  // granted, but the player has not closed it yet
  CloseAd();
  ASSERT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(sc::Time::timeScale(), 1.0f);

  Seconds(0.5);  // the next one loads
  ASSERT_TRUE(adsManager()->ShowRewarded([&](bool granted) { answers.push_back(granted); }));
  Seconds(1);
  CloseAd();
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  // Both shows count, including the one closed early.
  EXPECT_EQ(data()->GetRewardedsNb(), 2);

  // Nothing ready: answered at once with false.
  ASSERT_FALSE(adsManager()->IsRewardedAdReady());
  EXPECT_FALSE(adsManager()->ShowRewarded([&](bool granted) { answers.push_back(granted); }));
  EXPECT_EQ(answers.back(), false);
}

TEST_F(AdsManagerTest, RewardedAdResetsTheInterstitialIntervalWhenTheSettingSaysSo) {
  struct Case {
    bool setting;
    BooleanOverride override;
    bool resets;
  };
  // The override wins whenever it is set, in both directions; only NoOverride lets the
  // configuration decide.
  const Case cases[] = {{true, BooleanOverride::NoOverride, true},
                        {true, BooleanOverride::False, false},
                        {false, BooleanOverride::NoOverride, false},
                        {false, BooleanOverride::True, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "setting " << c.setting << " override " << int(c.override));
    kx()->kxConfig->rewardedResetDelay = c.setting;
    adsManager()->rewardedResetDelayOverride = c.override;
    // Starting from an expired interval keeps the two outcomes apart: about 20 s left after a
    // reset, zero or less without one.
    Seconds(adsManager()->delayInterstitial() + 0.5);  // interval over
    ASSERT_LE(adsManager()->delayInterstitial(), 0.0f);
    ASSERT_TRUE(adsManager()->ShowRewarded([](bool) {}));
    Seconds(3.2);
    CloseAd();
    if (c.resets) EXPECT_NEAR(adsManager()->delayInterstitial(), 20.0f, 0.1f);
    else EXPECT_LE(adsManager()->delayInterstitial(), 0.0f);
    // Gives the next rewarded ad time to load for the following case.
    Seconds(0.5);
  }
}

TEST_F(AdsManagerTest, DisplayFailureRunsTheContinuationAndAnswersNotGranted) {
  ArmInterstitial();
  ads->settings().displayFailureRate = 1;
  bool ran = false;
  // The request is still accepted, because the failure comes only when the ad is displayed. A true
  // result therefore means that the continuation will come later, not that an ad was seen.
  ASSERT_TRUE(adsManager()->ShowInterstitial([&] { ran = true; }, -1, false));
  Frame(3);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(adsManager()->IsInterstitialOrRewardedVisible());
  EXPECT_EQ(sc::Time::timeScale(), 1.0f);
  const float t = sc::Time::time();
  Frame();
  EXPECT_GT(sc::Time::time(), t);  // game time runs on

  std::vector<bool> answers;
  ASSERT_TRUE(adsManager()->ShowRewarded([&](bool granted) { answers.push_back(granted); }));
  Frame(3);
  // Exactly one answer arrives for the failed show, so the caller neither waits forever nor hears
  // twice.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(sc::Time::timeScale(), 1.0f);

  // Both formats reload and show once displays work again.
  ads->settings().displayFailureRate = 0;
  Seconds(0.5);
  EXPECT_TRUE(adsManager()->IsRewardedAdReady());
  EXPECT_TRUE(adsManager()->IsInterstitial(true));
}

TEST_F(Services2Test, SmallRevenuesAreSummedAcrossRestartsUntilTheyCount) {
  // Raises the SDK's revenue event directly, so that amounts can be chosen freely and no ad has to
  // be shown.
  auto pay = [this](double revenue) {
    sc::AdInfo info;
    info.adUnitId = "sealcast-inter";
    info.format = sc::AdFormat::Interstitial;
    info.networkName = "Net";
    info.revenue = revenue;
    sc::AdMediation::Get()->interstitial.onRevenuePaid.Raise(info.adUnitId, info);
  };
  LaunchWith();
  Seconds(0.3);
  pay(0.00004);
  pay(0.00004);
  EXPECT_TRUE(Logged("ad_impression").empty());
  // Amounts are pooled under a key joined from "INTER", "Net" and "US". 0.00004 twice makes
  // 0.00008, still too little to report.
  EXPECT_NEAR(adsManager()->tooSmallRevenues().at("INTERNetUS"), 0.00008, 1e-12);

  LaunchWith();  // a second run of the application
  Seconds(0.3);
  EXPECT_NEAR(adsManager()->tooSmallRevenues().at("INTERNetUS"), 0.00008, 1e-12);
  // The stored 0.00008 plus 0.00003 makes 0.00011, which is enough, and the whole sum goes out as
  // one event.
  pay(0.00003);
  ASSERT_EQ(recorder->logged.size(), 1u);
  const LoggedEvent& e = recorder->logged[0];
  EXPECT_EQ(e.name, "ad_impression");
  std::vector<std::string> names;
  for (auto& p : e.parameters) names.push_back(p.name);
  // The order is pinned as well, since the checks below pick parameters by position: 1 is the
  // source, 3 the format, 4 the value and 5 the currency.
  EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
  EXPECT_EQ(std::get<std::string>(e.parameters[1].value), "Net");
  EXPECT_EQ(std::get<std::string>(e.parameters[3].value), "INTER");
  EXPECT_NEAR(std::get<double>(e.parameters[4].value), 0.00011, 1e-12);
  EXPECT_EQ(std::get<std::string>(e.parameters[5].value), "USD");
  // The pooled sum is removed once reported; if it stayed, the same revenue would be sent again
  // with the next payment.
  EXPECT_EQ(adsManager()->tooSmallRevenues().count("INTERNetUS"), 0u);

  // A large impression is reported on its own; the session keeps one record per impression.
  pay(0.002);
  EXPECT_EQ(Logged("ad_impression").size(), 2u);
  // Two records are the 0.00003 and the 0.002 of this run. The two payments from the first run are
  // not in this session.
  EXPECT_EQ(analytics()->GetSession().ads_interstitial.size(), 2u);
}

TEST_F(Services2Test, WithoutKeysOrBannerKeyTheFormatsStayInert) {
  sc::LogCapture logs;
  LaunchWith([](KXConfig& c) { c.AndroidBanner = ""; });
  Seconds(1);
  EXPECT_FALSE(adsManager()->isEnableBanner());
  EXPECT_FALSE(ads->bannerVisible(""));
  logs.Clear();
  adsManager()->HideBanner(false);
  EXPECT_TRUE(logs.Contains("[Brisklib][CONFIG][Ads] not init"));

  LaunchWith([](KXConfig& c) { c.AndroidBanner = c.AndroidInterstitial = c.AndroidRewarded = ""; });
  EXPECT_TRUE(logs.Contains("[Brisklib][CONFIG][Ads] not init"));
  Seconds(1);
  bool ran = false;
  EXPECT_FALSE(adsManager()->ShowInterstitial([&] { ran = true; }));
  EXPECT_TRUE(ran);
  // Starts as true, so a false afterwards proves that the callback ran. Even with no keys at all
  // both callbacks are called, and a game waiting on them moves on.
  bool answer = true;
  EXPECT_FALSE(adsManager()->ShowRewarded([&](bool g) { answer = g; }));
  EXPECT_FALSE(answer);
}

TEST_F(Services2Test, BannerShowsFromTheStartWithItsBackground) {
  LaunchWith();
  Seconds(1.5);  // SDK start, banner bid, banner load
  ASSERT_TRUE(adsManager()->isEnableBanner());
  EXPECT_TRUE(ads->bannerVisible("sealcast-banner"));
  EXPECT_TRUE(adsManager()->iBanner->gameObject()->activeSelf());
  EXPECT_EQ(adsManager()->iBanner->color.a, 1.0f);
  // The override only changes the alpha of the background image; hiding the banner below switches
  // its object off as well.
  adsManager()->SetBannerTransparencyOverride(BooleanOverride::True);
  EXPECT_EQ(adsManager()->iBanner->color.a, 0.0f);
  adsManager()->HideBanner(true);
  Frame();
  EXPECT_FALSE(ads->bannerVisible("sealcast-banner"));
  EXPECT_FALSE(adsManager()->iBanner->gameObject()->activeSelf());
}

}  // namespace Oxvale::Brisklib::test
