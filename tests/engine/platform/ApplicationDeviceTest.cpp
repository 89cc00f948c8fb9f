#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "PlatformFixture.h"
#include "engine/core/Core.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Guid.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/StandInSettings.h"

namespace sc::test {

using ApplicationTest = PlatformTest;

// Of the 14 URLs the first three pass and the other 11 are refused, each with one log line. The
// scheme is matched without regard to case, a host must follow it, and a space or newline after
// the host rejects the whole URL.
TEST_F(ApplicationTest, OpenUrlAcceptsOnlyHttpAndHttps) {
  struct Case {
    std::string url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/privacy-policy", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/a?b=c#d", true},
      {"market://details?id=com.sealcast.game", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.org", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.org/a b", false},
      {"https://example.org/\"; rm -rf ~", false},
      {"https://example.org/\n", false},
      {"", false},
      {"example.org", false},
  };
  LogCapture logs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Application::OpenURL(c.url), c.opened);
  }
  EXPECT_EQ(logs.Count("OpenURL refused"), 11);
  auto rec = Records("application");
  ASSERT_EQ(rec.size(), std::size(cases));
  EXPECT_EQ(rec[0]["url"], "https://example.org/privacy-policy");
  EXPECT_TRUE(rec[0]["opened"].get<bool>());
  EXPECT_FALSE(rec[0]["system"].get<bool>());  // headless: nothing goes to the system
  EXPECT_FALSE(rec[3]["opened"].get<bool>());
}

TEST_F(ApplicationTest, StorePageUsesTheConfiguredAddressAndRefusesOddIds) {
  EXPECT_TRUE(Application::OpenStorePage("com.sealcast.game"));
  EXPECT_EQ(Records("application").back()["url"], "https://store.invalid/apps/com.sealcast.game");
  // A refused id stops before anything is recorded, unlike a refused OpenURL, so the count below
  // stays at the one record of the first call.
  EXPECT_FALSE(Application::OpenStorePage("com.x&y=z"));
  EXPECT_FALSE(Application::OpenStorePage(""));
  EXPECT_EQ(Records("application").size(), 1u);
}

TEST_F(ApplicationTest, PauseFocusAndQuitEventsComeFromTheEngineHooks) {
  std::vector<std::string> got;
  Application::onPause() += [&](bool p) { got.push_back(p ? "pause" : "resume"); };
  Application::onFocus() += [&](bool f) { got.push_back(f ? "focus" : "blur"); };
  Application::onQuit() += [&] { got.push_back("quit"); };
  // Pausing also takes the focus away and resuming gives it back; each pause event comes before
  // its focus event.
  engine_->SetApplicationPaused(true);
  EXPECT_TRUE(Application::isPaused());
  engine_->SetApplicationPaused(false);
  engine_->Shutdown();
  // The second Shutdown must not raise quit again. Shutting down here rather than in TearDown also
  // lets quit fire while `got`, which the handlers hold by reference, is still alive.
  engine_->Shutdown();
  EXPECT_EQ(got, (std::vector<std::string>{"pause", "blur", "resume", "focus", "quit"}));
}

TEST_F(ApplicationTest, FactsComeFromTheConfigAndSettings) {
  EXPECT_EQ(Application::persistentDataPath(), dataDir_.string());
  EXPECT_TRUE(Application::isDevelopmentBuild());
  EXPECT_EQ(Application::identifier(), Device::appIdentifier());
  EXPECT_FALSE(Device::appVersion().empty());
  // A local network is the starting value. A new one takes effect at once and is recorded,
  // NotReachable being written as "none".
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  Application::SetInternetReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(Records("application").back()["reachability"], "none");
}

using DeviceTest = PlatformTest;

TEST_F(DeviceTest, IdentifiersAreGeneratedOnceAndSurviveARestart) {
  std::string id = Device::deviceUniqueIdentifier(), ad = Device::advertisingIdentifier();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}")));
  // The form of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(ad, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  // The new engine gets the same data folder, so equal identifiers mean they were stored and read
  // back, not generated anew.
  Start();
  EXPECT_EQ(Device::deviceUniqueIdentifier(), id);
  EXPECT_EQ(Device::advertisingIdentifier(), ad);
}

TEST_F(DeviceTest, DamagedIdentifierFileIsSetAsideAndReplaced) {
  std::string id = Device::deviceUniqueIdentifier();
  // The engine goes first, so nothing it might write while closing can replace the damaged text
  // put in place next.
  engine_.reset();
  { std::ofstream(dataDir_ / "device.json") << "{\"deviceId\": \"abc"; }
  LogCapture logs;
  Start();
  EXPECT_TRUE(logs.Contains("device.json is damaged"));
  EXPECT_NE(Device::deviceUniqueIdentifier(), id);
  int aside = 0;
  // rfind from position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the name open.
  for (auto& e : std::filesystem::directory_iterator(dataDir_))
    if (e.path().filename().string().rfind("device.json.damaged-", 0) == 0) {
      ++aside;
      EXPECT_EQ(FileText(e.path()), "{\"deviceId\": \"abc");  // kept as it was
    }
  EXPECT_EQ(aside, 1);
  // A stored value of the wrong shape is replaced, the good one kept.
  std::string ad = Device::advertisingIdentifier();
  // This time the file parses but deviceId is a number. Fields are judged one by one: the
  // advertising id is kept, while the device id becomes a new 32-character string.
  engine_.reset();
  { std::ofstream(dataDir_ / "device.json") << Json{{"deviceId", 12}, {"advertisingId", ad}}.dump(); }
  Start();
  EXPECT_EQ(Device::advertisingIdentifier(), ad);
  EXPECT_EQ(Device::deviceUniqueIdentifier().size(), 32u);
}

TEST_F(DeviceTest, MachineFactsAreFilled) {
  EXPECT_FALSE(Device::model().empty());
  EXPECT_EQ(Device::operatingSystem().rfind("Linux", 0), 0u);
  EXPECT_GT(Device::systemMemorySize(), 0);
  EXPECT_GE(Device::processorCount(), 1);
  EXPECT_FALSE(Device::processorType().empty());
  EXPECT_FALSE(Device::installerName().empty());
}

// The region matters for Chinese: zh_CN, zh_TW and bare zh give three different names. Suffixes
// such as .UTF-8 and @latin do not hinder the match, and an unlisted code gives Unknown, as an
// empty name does.
TEST(DeviceLanguage, LocaleNamesMapToLanguages) {
  const std::pair<const char*, const char*> cases[] = {
      {"fr_FR.UTF-8", "French"}, {"pt_BR", "Portuguese"}, {"en_GB.UTF-8", "English"}, {"de", "German"},
      {"zh_CN.UTF-8", "ChineseSimplified"}, {"zh_TW", "ChineseTraditional"}, {"zh", "Chinese"}, {"nb_NO", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"}, {"C", "Unknown"}, {"POSIX", "Unknown"}, {"", "Unknown"}, {"xx_YY", "Unknown"},
  };
  for (auto& [locale, name] : cases) EXPECT_EQ(Device::LanguageFromLocale(locale), name) << locale;
}

TEST(GuidTest, VersionFourAndUnique) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string g = Guid::NewGuid();
    // Asserted before the indexing below, which needs the full length. Groups of 8, 4, 4, 4 and 12
    // digits put the version digit at 8+1+4+1 = 14 and the variant digit at 14+4+1 = 19.
    ASSERT_EQ(g.size(), 36u);
    ASSERT_EQ(g[14], '4');
    ASSERT_NE(std::string("89ab").find(g[19]), std::string::npos);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST_F(ApplicationTest, HapticsWithoutAControllerWriteADebugLine) {
  LogCapture logs;
  Haptics::Play(HapticPreset::HeavyImpact);
  Haptics::Play(HapticPreset::SoftImpact);
  EXPECT_TRUE(logs.Contains("[Haptics] HeavyImpact"));
  EXPECT_TRUE(logs.Contains("[Haptics] SoftImpact"));
  EXPECT_FALSE(Haptics::rumbleAvailable());
  // The nine presets keep their numbers, and heavier impacts rumble harder.
  EXPECT_EQ(int(HapticPreset::SoftImpact), 8);
  EXPECT_STREQ(Haptics::Name(HapticPreset(7)), "RigidImpact");
  EXPECT_LT(Haptics::Pattern(HapticPreset::LightImpact).lowFrequency, Haptics::Pattern(HapticPreset::MediumImpact).lowFrequency);
  EXPECT_LT(Haptics::Pattern(HapticPreset::MediumImpact).lowFrequency, Haptics::Pattern(HapticPreset::HeavyImpact).lowFrequency);
}

TEST(StandInSettingsTest, BadFieldsAreReportedAndKeepTheirDefaults) {
  StandInSettings defaults;
  struct Case {
    const char* json;
    const char* reported;
  };
  const Case cases[] = {
      {R"({"ads": {"fillRate": 1.5}})", "ads.fillRate"},
      {R"({"ads": {"fillRate": "high"}})", "ads.fillRate"},
      {R"({"ads": {"loadDelay": -1}})", "ads.loadDelay"},
      {R"({"ads": {"autoClose": 1}})", "ads.autoClose"},
      {R"({"ads": {"networks": []}})", "ads.networks"},
      {R"({"ads": {"revenueMin": 2, "revenueMax": 1}})", "ads.revenueMin"},
      {R"({"ads": 3})", "ads must be an object"},
      {R"({"application": {"storePageUrl": "market://x"}})", "application.storePageUrl"},
      {R"({"application": {"reachability": "5g"}})", "application.reachability"},
      {R"({"attribution": {"deferredDeepLink": {"a": 1}}})", "attribution.deferredDeepLink"},
      {R"([1, 2])", "not a JSON object"},
  };
  // A bad field is reported by its dotted path and parsing goes on with the default. A range with
  // its ends swapped is reported under its lower end, revenueMin.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // A new capture for each case, so a report from an earlier case cannot satisfy this one.
    LogCapture logs;
    StandInSettings s = StandInSettings::FromJson(Json::parse(c.json), "test.json");
    EXPECT_TRUE(logs.Contains(c.reported));
    EXPECT_EQ(s.ads.fillRate, defaults.ads.fillRate);
    EXPECT_EQ(s.ads.loadDelay, defaults.ads.loadDelay);
    EXPECT_EQ(s.ads.networks, defaults.ads.networks);
    EXPECT_EQ(s.application.storePageUrl, defaults.application.storePageUrl);
  }
  LogCapture logs;
  StandInSettings good = StandInSettings::FromJson(
      Json::parse(R"({"ads": {"fillRate": 0.25, "networks": ["A"]}, "bidding": {"delay": 2}, "social": {"initSucceeds": false}})"), "t");
  // Valid input must log nothing, which also shows that a partial file is fine: sections and
  // fields left out are not reported.
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_EQ(good.ads.fillRate, 0.25);
  EXPECT_EQ(good.ads.networks, std::vector<std::string>{"A"});
  EXPECT_EQ(good.bidding.delay, 2);
  EXPECT_FALSE(good.social.initSucceeds);
}

}  // namespace sc::test
