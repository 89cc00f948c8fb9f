// The persistent store: key scheme, encodings, toggles, milestones and the first-run stamp.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "engine/prefs/PlayerPrefs.h"

namespace Oxvale::Brisklib::test {

// Checks the persistent store from two sides: through the data manager's typed accessors, which
// append a version to each logical key, and through the raw preferences, where the stored form can
// be read or damaged directly. Tests that need only the static accessors start the engine alone;
// the others launch the service root too. A second Launch reuses the same data folder, so it shows
// what survives a restart. Milestone tests attach their recording partner after each Launch and
// compare what it took with the analytics events logged beside it.
TEST_F(ServicesTest, AFreshInstallReadsTheDefaults) {
  Launch();
  KXDataManager* d = data();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->GetVibration());
  EXPECT_TRUE(d->GetSoundEffect());
  EXPECT_TRUE(d->GetSoundMusic());
  EXPECT_TRUE(d->GetGdprAds());
  EXPECT_TRUE(d->GetGdprAnalytics());
  EXPECT_EQ(d->GetLanguage(), "EN");
  EXPECT_TRUE(d->HasLanguage()) << "the language service stores the language it chose at creation";
  EXPECT_EQ(d->GetPlayerGameCount(), 0);
  EXPECT_EQ(d->GetInterstitialsNb(), 0);
  EXPECT_EQ(d->GetRewardedsNb(), 0);
  EXPECT_EQ(d->GetAdvertisingId(), "");
  EXPECT_FALSE(d->GetIosConsentFlowShown());
  // The stamp is taken during the launch and the clock is read again here, so a slack of 5 covers
  // the time between the two.
  EXPECT_NEAR(ADataManager::GetInt(KXDataManager::TIMESTAMP), d->GetTimestamp(), 5);
  EXPECT_LE(d->GetDiffTimestamp(), 5);
}

TEST_F(ServicesTest, TheFirstRunStampIsNeverOverwritten) {
  Launch();
  // Plants a stamp no current clock would give, so a rewrite by the second launch could not go
  // unnoticed.
  ADataManager::SetInt(KXDataManager::TIMESTAMP, 1000);
  Launch();
  EXPECT_EQ(ADataManager::GetInt(KXDataManager::TIMESTAMP), 1000);
  // With the stamp at 1000 the difference is the current time less 1000; a rewritten stamp would
  // give about 0 instead.
  EXPECT_GE(data()->GetDiffTimestamp(), data()->GetTimestamp() - 1000);
}

TEST_F(ServicesTest, LogicalKeysAreStoredWithTheVersionAppended) {
  StartEngine();
  ADataManager::SetInt("LEVEL", 4);
  EXPECT_EQ(ADataManager::GetKey("LEVEL"), "LEVEL1");
  // The raw read uses a default of -1, so a missing key could not pass for the stored 4.
  EXPECT_EQ(sc::PlayerPrefs::GetInt("LEVEL1", -1), 4);
  EXPECT_FALSE(sc::PlayerPrefs::HasKey("LEVEL"));
  ADataManager::SetBool("VIBRATION", false);
  EXPECT_EQ(sc::PlayerPrefs::GetInt("VIBRATION1", -1), 0);

  // Under version 2 the key becomes LEVEL2, which was never written, so the read gives the default
  // 1 and not the stored 4. The version is static and outlives the engine, so it has to go back to
  // 1 before the rest of this test and the tests after it.
  ADataManager::_version = 2;
  EXPECT_EQ(ADataManager::GetInt("LEVEL", 1), 1) << "another version reaches none of the stored values";
  EXPECT_FALSE(ADataManager::HasKey("LEVEL"));
  ADataManager::_version = 1;

  ADataManager::DeleteAll();
  EXPECT_TRUE(ADataManager::HasKey("LEVEL")) << "only a forced deletion wipes the store";
  ADataManager::DeleteAll(true);
  EXPECT_FALSE(ADataManager::HasKey("LEVEL"));
}

TEST_F(ServicesTest, BoolsAreTrueExactlyWhenTheStoredIntIsOne) {
  StartEngine();
  for (auto [stored, expected] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
    // The raw key carries the version already, so GetBool("FLAG") reads exactly this value. Its
    // default is true, so a false result for 0, 2 or -1 must come from the stored number.
    sc::PlayerPrefs::SetInt("FLAG1", stored);
    EXPECT_EQ(ADataManager::GetBool("FLAG", true), expected) << stored;
  }
}

TEST_F(ServicesTest, TogglesFlipAndAStrayValueReadsOffThenTogglesOn) {
  Launch();
  KXDataManager* d = data();
  // Pairs each raw key with its getter and toggle as member pointers, so one loop body covers the
  // three switches.
  struct Toggle {
    std::string key;
    bool (KXDataManager::*get)() const;
    void (KXDataManager::*toggle)();
  };
  for (const Toggle& t : {Toggle{"VIBRATION1", &KXDataManager::GetVibration, &KXDataManager::ToggleVibration},
                          Toggle{"SOUNDEFFECT1", &KXDataManager::GetSoundEffect, &KXDataManager::ToggleSoundEffect},
                          Toggle{"SOUNDMUSIC1", &KXDataManager::GetSoundMusic, &KXDataManager::ToggleSoundMusic}}) {
    SCOPED_TRACE(t.key);
    EXPECT_TRUE((d->*t.get)());
    (d->*t.toggle)();
    EXPECT_FALSE((d->*t.get)());
    EXPECT_EQ(sc::PlayerPrefs::GetInt(t.key, -1), 0);
    (d->*t.toggle)();
    EXPECT_TRUE((d->*t.get)());
    // A stray 5 reads as off because it is not 1. The toggle inverts that reading, so it stores a
    // plain 1 and the odd value is gone.
    sc::PlayerPrefs::SetInt(t.key, 5);
    EXPECT_FALSE((d->*t.get)());
    (d->*t.toggle)();
    EXPECT_EQ(sc::PlayerPrefs::GetInt(t.key, -1), 1);
  }
}

TEST_F(ServicesTest, ObjectsAreStoredAsJsonAndDamagedTextReadsAsTheDefault) {
  Launch();
  KXDataManager* d = data();
  EXPECT_EQ(d->GetRedRockRevenue(), (std::map<std::string, double>{}));
  d->SetRedRockRevenue({{"rewarded", 0.0012}, {"banner", 0.5}});
  // The keys come out sorted, so banner precedes rewarded although it was set second.
  EXPECT_EQ(sc::PlayerPrefs::GetString("REDROCK_REVENUE1"), R"({"banner":0.5,"rewarded":0.0012})");
  EXPECT_EQ(d->GetRedRockRevenue(), (std::map<std::string, double>{{"rewarded", 0.0012}, {"banner", 0.5}}));

  // JSON null is valid text, so it counts as a stored "no value" and gives an empty optional,
  // unlike absent or damaged text, which gives an empty map.
  sc::PlayerPrefs::SetString("REDROCK_REVENUE1", "null");
  EXPECT_FALSE(d->GetRedRockRevenue().has_value());

  sc::LogCapture log;
  sc::PlayerPrefs::SetString("REDROCK_REVENUE1", "{\"banner\": 0.");
  EXPECT_EQ(d->GetRedRockRevenue(), (std::map<std::string, double>{}));
  EXPECT_TRUE(log.Contains("REDROCK_REVENUE1 is not valid JSON"));
  EXPECT_EQ(sc::PlayerPrefs::GetString("REDROCK_REVENUE1"), "{\"banner\": 0.") << "damaged data is left for inspection";

  ADataManager::SetArray<int>("LIST", {3, 1, 2});
  EXPECT_EQ(ADataManager::GetArray<int>("LIST"), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(ADataManager::GetArray<int>("ABSENT"), std::vector<int>{});
  // This is valid JSON of the wrong shape: an object where a list is expected reads as the empty
  // list, like an absent key.
  sc::PlayerPrefs::SetString("LIST1", "{\"not\": \"a list\"}");
  EXPECT_EQ(ADataManager::GetArray<int>("LIST"), std::vector<int>{});
}

TEST_F(ServicesTest, TheTenthInterstitialSendsItsMilestoneOnceEvenAfterACounterReset) {
  Launch();
  RecordingMmp* mmp = AttachMmp(kx());
  // Eleven increments go one past the milestone, so a repeat on the eleventh would show as a
  // second entry.
  for (int i = 0; i < 11; ++i) data()->IncrementInterstitialsNb();
  EXPECT_EQ(data()->GetInterstitialsNb(), 11);
  EXPECT_EQ(mmp->sent, std::vector<std::string>{"10_interstitials_watched"});
  EXPECT_EQ(events(), std::vector<std::string>{"kx_10_interstitials_watched"});
  EXPECT_TRUE(data()->IsMmpEventSent("10_interstitials_watched"));
  // The sent mark is a stored bool under MMP_EVENT_ plus the event name, which is why it outlives
  // both the counter and the launch.
  EXPECT_TRUE(ADataManager::GetBool("MMP_EVENT_10_interstitials_watched"));

  ADataManager::SetInt(KXDataManager::INTERSTITIALS_NB, 0);
  Launch();  // a reinstall that kept the preference store
  // The launch built a new service root, so the old recorder is gone and a new one with an empty
  // list takes its place. The count passes 10 again on its way to 15, but only the 15 event is
  // still unmarked.
  mmp = AttachMmp(kx());
  for (int i = 0; i < 15; ++i) data()->IncrementInterstitialsNb();
  EXPECT_EQ(mmp->sent, std::vector<std::string>{"15_interstitials_watched"});
}

TEST_F(ServicesTest, RewardedMilestonesAreTwoFiveAndSeven) {
  Launch();
  RecordingMmp* mmp = AttachMmp(kx());
  // Eight increments also cover the counts between and after the milestones: 1, 3, 4, 6 and 8 send
  // nothing.
  for (int i = 0; i < 8; ++i) data()->IncrementRewardedsNb();
  EXPECT_EQ(mmp->sent, (std::vector<std::string>{"2_rewardeds_watched", "5_rewardeds_watched", "7_rewardeds_watched"}));
}

TEST_F(ServicesTest, OnlyAWonMilestoneLevelSendsAndOnlyOnce) {
  Launch();
  RecordingMmp* mmp = AttachMmp(kx());
  data()->IncrementLevelPlayed(7, false);
  EXPECT_TRUE(mmp->sent.empty());
  EXPECT_EQ(events(), std::vector<std::string>{"kx_level_finished"}) << "a lost level still logs its finish";
  data()->IncrementLevelPlayed(7, true);
  data()->IncrementLevelPlayed(7, true);
  data()->IncrementLevelPlayed(8, true);
  EXPECT_EQ(mmp->sent, std::vector<std::string>{"7_level_reached"});
  EXPECT_EQ(std::count(events().begin(), events().end(), "kx_7_level_reached"), 1);
  // One lost and three won finishes give four events, level 8 included, although that level is no
  // milestone.
  EXPECT_EQ(std::count(events().begin(), events().end(), "kx_level_finished"), 4);
}

TEST_F(ServicesTest, AMilestoneNoPartnerTookIsKeptUntilOneDoes) {
  Launch();
  data()->IncrementLevelPlayed(3, true);  // no measurement service at all
  EXPECT_FALSE(data()->IsMmpEventSent("3_level_reached"));
  RecordingMmp* mmp = AttachMmp(kx());
  mmp->started = false;
  data()->IncrementRewardedsNb();
  data()->IncrementRewardedsNb();  // 2 rewarded: a milestone, but the partner has not started
  EXPECT_TRUE(mmp->sent.empty());
  EXPECT_FALSE(data()->IsMmpEventSent("2_rewardeds_watched"));
  EXPECT_EQ(std::count(events().begin(), events().end(), "kx_2_rewardeds_watched"), 0) << "nothing logged as sent";
  EXPECT_EQ(std::count(events().begin(), events().end(), "kx_3_level_reached"), 0);

  mmp->started = true;
  // Neither this call (3 rewarded) nor the next (level 4) reaches a milestone of its own, so both
  // events sent here are the ones held back earlier.
  data()->IncrementRewardedsNb();
  data()->IncrementLevelPlayed(4, true);
  EXPECT_EQ(mmp->sent, (std::vector<std::string>{"2_rewardeds_watched", "3_level_reached"})) << "held back, then sent once";
  EXPECT_TRUE(data()->IsMmpEventSent("2_rewardeds_watched"));
  EXPECT_TRUE(data()->IsMmpEventSent("3_level_reached"));
  data()->IncrementLevelPlayed(5, true);
  EXPECT_EQ(mmp->sent.back(), "5_level_reached");
  EXPECT_EQ(std::count(mmp->sent.begin(), mmp->sent.end(), "3_level_reached"), 1);
}

TEST_F(ServicesTest, StoredValuesReachTheFileWhenTheGameGoesToTheBackground) {
  Launch();
  data()->ToggleSoundMusic();
  data()->SetLanguage("FR");
  engine_->SetApplicationPaused(true);
  // No save is requested by hand: the pause alone must write both changes, leaving nothing
  // pending.
  EXPECT_EQ(sc::PlayerPrefs::PendingCount(), 0u);
}

}  // namespace Oxvale::Brisklib::test
