/*
 * Drives the smaller services one at a time through a full launch: sample assignment,
 * translations, the rating popup, attribution partners, consent, scheduled notifications and the
 * connectivity screen. A test usually launches, sometimes with a changed configuration, then calls
 * the manager or raises a button's click and checks the visible state, the stored state or both.
 * Stored preferences survive a second launch inside the same test, which is how persistence is
 * checked, so the order of launches and stores matters. Services that wait on a delay need frames
 * to pass before their result can be read.
 */
#include "Services2Fixture.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "services/ABTestingManager.h"
#include "services/GdprManager.h"
#include "services/I18nManager.h"
#include "services/KXRatePopup.h"
#include "services/MmpManager.h"
#include "services/PlatformServices.h"

namespace Oxvale::Brisklib::test {

// ---- A/B samples ----

TEST_F(Services2Test, SampleDrawnOnceAndKeptAcrossRestartsAndVersions) {
  LaunchWith([](KXConfig& c) {
    // The spaces around the second name are there on purpose: the list below shows them trimmed
    // and the control group put in front.
    c.ABSamples = {"hardmode", " very-hardmode "};
    c.ABForcedSample = "";
  });
  ABTestingManager* ab = kx()->abTestingManager.get();
  EXPECT_EQ(ab->GetABSamples(), (std::vector<std::string>{"1-control", "1-hardmode", "1-very-hardmode"}));
  EXPECT_FLOAT_EQ(ab->GetABPercent(), 1.0f / 3.0f);
  // The first frame already drew one (the debug line); draw again from a clean store.
  ab->SetSample(std::nullopt);
  ASSERT_FALSE(ab->IsSample());
  // With three samples each takes a third of the range, so 0.5 lands between 1/3 and 2/3 and picks
  // the second.
  ab->GenerateSample(0.5f);
  EXPECT_EQ(ab->GetSample(), "1-hardmode");
  ab->GenerateSample(0.9f);  // a stored sample is never redrawn
  EXPECT_EQ(ab->GetSample(), "1-hardmode");

  LaunchWith([](KXConfig& c) {
    // The configured version moves to 2 while the store still holds a version 1 sample: the stored
    // name stays, yet it matches none of the queries below.
    c.ABVersion = 2;
    c.ABSamples = {"hardmode"};
    c.ABForcedSample = "";
  });
  ab = kx()->abTestingManager.get();
  EXPECT_EQ(ab->GetPlayerSample(), "1-hardmode");
  EXPECT_FALSE(ab->IsPlayerSample("hardmode"));  // asks for 2-hardmode
  EXPECT_FALSE(ab->IsPlayerSample("control"));
  EXPECT_FALSE(ab->IsPlayerSampleContains("hardmode"));
}

TEST_F(Services2Test, SampleQueriesForcedSampleAndEmptyList) {
  struct Case {
    float draw;
    const char* sample;
  };
  // The draws sit near the edges of the thirds: 0.34 is just past 1/3, 0.99 is still in the last
  // one, and 1.0 falls outside all three and leaves an empty sample.
  for (const Case& c : {Case{0.0f, "1-control"}, Case{0.34f, "1-hardmode"}, Case{0.99f, "1-very-hardmode"}, Case{1.0f, ""}}) {
    LaunchWith([](KXConfig& k) {
      k.ABSamples = {"hardmode", "very-hardmode"};
      k.ABForcedSample = "";
    });
    ABTestingManager* ab = kx()->abTestingManager.get();
    ab->SetSample(std::nullopt);
    ab->GenerateSample(c.draw);
    EXPECT_EQ(ab->GetSample(), c.sample) << "draw " << c.draw;
  }

  // Stored 1-hardmode; a forced sample wins for this run only.
  LaunchWith([](KXConfig& k) {
    k.ABSamples = {"hardmode", "very-hardmode"};
    k.ABForcedSample = "very-hardmode";
  });
  ABTestingManager* ab = kx()->abTestingManager.get();
  // Stored now and read by the next launch, so the forced name is tested against a store that
  // disagrees with it.
  ab->SetSample("1-hardmode");
  LaunchWith([](KXConfig& k) {
    k.ABSamples = {"hardmode", "very-hardmode"};
    k.ABForcedSample = "very-hardmode";
  });
  ab = kx()->abTestingManager.get();
  EXPECT_TRUE(ab->IsPlayerSample("very-hardmode"));
  EXPECT_TRUE(ab->IsPlayerSampleContains("hard"));
  // The forced name answers the queries but is not written over the stored one.
  EXPECT_EQ(ab->GetSample(), "1-hardmode");

  // No samples configured: the control behaviour, with "" stored.
  LaunchWith([](KXConfig& k) {
    k.ABSamples.clear();
    k.ABForcedSample = "";
    // The callback runs before the service root starts, so the key is gone by the time the manager
    // looks for it.
    ADataManager::DeleteKey(KXDataManager::AB_PLAYER_SAMPLE);  // a first launch
  });
  ab = kx()->abTestingManager.get();
  EXPECT_EQ(ab->GetPlayerSample(), "");
  // An empty string counts as a stored sample, unlike a missing one, so a player with no samples
  // is not drawn again later.
  EXPECT_TRUE(ab->IsSample());
  EXPECT_FALSE(ab->IsPlayerSample("hardmode"));
  EXPECT_FALSE(ab->IsPlayerSample("choose-difficulty"));
}

// ---- Localisation ----

TEST_F(Services2Test, TranslationsByLanguageWithBaseCatalogueAndMissingKeys) {
  LaunchWith();
  I18nManager* i18n = kx()->i18nManager.get();
  ASSERT_NE(i18n, nullptr);
  i18n->SetLanguage("FR");
  EXPECT_EQ(i18n->GetString("Settings"), "Réglages");
  EXPECT_EQ(i18n->GetString("Close"), "Fermer");  // only in the French base catalogue
  EXPECT_EQ(i18n->GetString("PLAY"), "JOUER");     // the I18n text wins over the base
  sc::LogCapture logs;
  EXPECT_EQ(i18n->GetString("NO_SUCH_KEY"), "NO_SUCH_KEY");
  EXPECT_TRUE(logs.Contains("[KXManager.i18nManager] Couldn't find the FR translation for \"NO_SUCH_KEY\""));

  // A stored code without a catalogue: keys come back as they are, silently; "EN" is reported.
  logs.Clear();
  i18n->SetLanguage("KO");
  EXPECT_EQ(i18n->GetString("Settings"), "Settings");
  EXPECT_EQ(i18n->GetLanguage(), "EN");
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(Services2Test, EveryEnglishKeyHasAFrenchText) {
  LaunchWith();
  const auto& cats = kx()->i18nManager->i18NResourcesManager->i18ns;
  ASSERT_TRUE(cats.count("EN") && cats.count("FR"));
  for (const auto& [key, text] : cats.at("EN")) {
    EXPECT_FALSE(text.empty()) << key;
    EXPECT_TRUE(cats.at("FR").count(key)) << "no French text for " << key;
  }
}

TEST_F(Services2Test, NextLanguageCyclesAndRefreshesLabels) {
  LaunchWith();
  I18nManager* i18n = kx()->i18nManager.get();
  const std::vector<std::string> codes = i18n->i18NResourcesManager->codes();
  ASSERT_GE(codes.size(), 2u);
  // A code not found gives the list's size here, which the next assertion catches before the index
  // is used.
  const size_t fr = size_t(std::find(codes.begin(), codes.end(), "FR") - codes.begin());
  ASSERT_LT(fr, codes.size());
  ASSERT_TRUE(std::find(codes.begin(), codes.end(), "EN") != codes.end());
  auto* go = sc::World::Current().CreateGameObject("Label");
  auto* text = go->AddComponent<sc::ui::Text>();
  text->text = "Music";
  i18n->SetLanguage("FR");
  // Adding the element translates at once, with the label's current text as the key, so the text
  // must be set before.
  go->AddComponent<I18nElement>();
  EXPECT_EQ(text->text, "Musique");
  int changes = 0;
  i18n->onChange.Subscribe([&] { ++changes; });
  i18n->NextLanguages();
  // The modulo covers French being last in the list, where the next language is the first one.
  const std::string next = codes[(fr + 1) % codes.size()];
  EXPECT_EQ(i18n->GetLanguage(), next);
  EXPECT_EQ(text->text, i18n->i18NResourcesManager->GetString("Music", next));
  EXPECT_NE(text->text, "Musique");
  EXPECT_EQ(changes, 1);
  i18n->SetLanguage("XX");
  i18n->NextLanguages();
  EXPECT_EQ(i18n->GetLanguage(), codes.front());  // from "absent" to the first code
  for (size_t i = 0; i < codes.size(); ++i) i18n->NextLanguages();
  EXPECT_EQ(i18n->GetLanguage(), codes.front()) << "a full turn comes back";
  i18n->SetLanguage("FR");
  i18n->NextLanguages();
  // One call above and size minus one here make a full turn: with 4 codes, 1 + 3 steps lead back
  // to French.
  for (size_t i = 1; i < codes.size(); ++i) i18n->NextLanguages();
  EXPECT_EQ(text->text, "Musique");

  sc::LogCapture logs;
  sc::World::Current().CreateGameObject("Bare")->AddComponent<I18nElement>();
  EXPECT_TRUE(logs.Contains("Text component not found for translation"));
  EXPECT_EQ(i18n->elementCount(), 1u);  // the bare one never registered
  sc::Destroy(go);
  // The count is read after a frame has run, so the destroyed label has had its chance to
  // unregister.
  Frame();
  EXPECT_EQ(i18n->elementCount(), 0u);
}

TEST(I18nLanguage, SystemLanguagesMapToCatalogueCodes) {
  // The mapping is static and is called here without an engine; a name it does not know, such as
  // Klingon, falls back to EN.
  const std::pair<const char*, const char*> cases[] = {{"Catalan", "ES"}, {"Hindi", "EN"},           {"French", "FR"},
                                                       {"Ukrainian", "RU"}, {"ChineseTraditional", "ZH"}, {"Klingon", "EN"},
                                                       {"Unknown", "EN"}, {"Hebrew", "IW"}};
  for (auto [lang, code] : cases) EXPECT_EQ(I18nManager::LanguageCode(lang), code) << lang;
}

TEST_F(Services2Test, LanguageChosenOnceFromTheDevice) {
  LaunchWith();
  const std::string first = ADataManager::GetString(KXDataManager::LANGUAGE, "");
  EXPECT_EQ(first, I18nManager::LanguageCode(sc::Device::systemLanguage()));
  kx()->i18nManager->SetLanguage("FR");
  LaunchWith();
  EXPECT_EQ(kx()->i18nManager->GetLanguage(), "FR");
}

// ---- Rate popup ----

class RatePopupTest : public Services2Test {
 protected:
  void SetUp() override {
    Services2Test::SetUp();
    LaunchWith();
    popup = kx()->gameObject()->GetComponentInChildren<KXRatePopup>(true);
    ASSERT_NE(popup, nullptr);
    // Submitted answers arrive as true and closed ones as false, in order, so a test can check
    // both the value and how often it came.
    popup->onComplete.Subscribe([this](bool done) { completions.push_back(done); });
  }
  int Lit() const {
    int n = 0;
    // Counts by comparing sprites, so it only works when the lit and unlit ones differ.
    for (auto& s : popup->_bStars) n += s.image->sprite == popup->_iStar ? 1 : 0;
    return n;
  }
  bool Shown() const { return popup->gameObject()->activeSelf(); }
  KXRatePopup* popup = nullptr;
  std::vector<bool> completions;
};

TEST_F(RatePopupTest, HighStarsOpenTheStoreLowStarsTheImprovementWindow) {
  // Distinct sprites, so lit stars can be counted whatever the generated images.
  sc::Sprite lit, unlit;
  popup->_iStar = sc::Ref<sc::Sprite>(&lit);
  popup->_iEmptyStar = sc::Ref<sc::Sprite>(&unlit);
  ASSERT_EQ(popup->minValueForRedirect, 4);
  popup->Show(-1);
  ASSERT_TRUE(Shown());
  // The initial value is an index from zero: 4 lights stars 0 to 4, five in all.
  EXPECT_EQ(Lit(), 5);  // authored initialValue 4, not submitted
  EXPECT_TRUE(completions.empty());

  // Index 1 is the second star; a rating of 2 is below the redirect value of 4, so the improvement
  // window opens and nothing completes until its form is sent.
  popup->_bStars[1].button->onClick.Raise();  // two stars
  EXPECT_EQ(Lit(), 2);
  EXPECT_TRUE(popup->_improvementWindow->activeSelf());
  EXPECT_FALSE(popup->_starsWindow->activeSelf());
  EXPECT_TRUE(completions.empty());
  popup->_bImprovementSubmit->onClick.Raise();
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(popup->GetRatePopupDone());
  EXPECT_EQ(ADataManager::GetInt("RATE_POPUP_DONE", 0), 1);
  popup->Show(-1);  // done for good
  EXPECT_FALSE(Shown());
}

TEST_F(RatePopupTest, FourthStarCompletesAtOnceAndOpensTheStorePage) {
  sc::LogCapture logs;
  popup->Show(0);
  // Index 3 rates 4, which just reaches the redirect value, so no submit button is involved.
  popup->_bStars[3].button->onClick.Raise();
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(logs.Contains(sc::Application::identifier()));  // the store page address was opened
}

TEST_F(RatePopupTest, ClosingComesBackUnlessShownOnce) {
  popup->Show(-1);
  popup->_bStarClose->onClick.Raise();
  EXPECT_EQ(completions, std::vector<bool>{false});
  EXPECT_FALSE(Shown());
  popup->Show(-1);
  EXPECT_TRUE(Shown());
  popup->_bStarClose->onClick.Raise();
  // Set after two showings, the flag is enough to block a third even though no rating was given.
  popup->showOnce = true;
  popup->Show(-1);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(completions, (std::vector<bool>{false, false}));  // one answer per close, no double wiring
}

// ---- Measurement partners ----

TEST_F(Services2Test, DeepLinkAnswerFillsOnlyTheFieldsItHolds) {
  LaunchWith();
  auto* mmp = dynamic_cast<MmpManager*>(kx()->mmpManager.get());
  ASSERT_NE(mmp, nullptr);
  AttributionManager* partner = mmp->attributionManager.get();
  AttributionData& d = *partner->attributionData;
  d.ad_network = "net";
  // Fields missing from the answer keep what they had: the network set by hand above survives.
  partner->FillAttribution({{"campaign_name", "spring"}});
  EXPECT_EQ(d.campaign_name, "spring");
  EXPECT_EQ(d.ad_network, "net");
  EXPECT_FALSE(d.campaign_id.has_value());
  EXPECT_FALSE(d.is_first_session);
  // Flags are read from text: True counts as true while yes does not.
  partner->FillAttribution({{"is_first_session", "True"}, {"clicked_attribution_link", "yes"}});
  EXPECT_TRUE(d.is_first_session);
  EXPECT_FALSE(d.clicked_link);
  EXPECT_EQ(d.campaign_name, "spring");
  // The session carries the same record, so later fills show in it.
  OrderedJson s = OrderedJson::parse(analytics()->GetSessionJson());
  EXPECT_EQ(s["attribution"]["campaign_name"], "spring");
  EXPECT_EQ(s["attribution"]["is_first_session"], true);
  EXPECT_TRUE(s["attribution"].contains("clicked_attribution_link"));
}

TEST_F(Services2Test, PartnersStartWithTheAdsAndSubscribeToRevenueOnce) {
  // Capturing starts before the launch so that the key check at the end covers the start-up lines
  // too.
  sc::LogCapture logs;
  LaunchWith();
  auto* mmp = dynamic_cast<MmpManager*>(kx()->mmpManager.get());
  int inits = 0;
  mmp->OnMmpsInit.Subscribe([&] { ++inits; });
  EXPECT_FALSE(mmp->attributionManager->started());
  Seconds(2);  // ads SDK start, then the partner connects and answers the deep link
  EXPECT_EQ(inits, 1);
  EXPECT_TRUE(mmp->attributionManager->started());
  EXPECT_TRUE(mmp->attributionManager->attributionData->is_first_session);  // the stand-in's answer
  // Each pause and return adds one connect to the first, 1 + 3 = 4, while the revenue subscription
  // must not repeat.
  for (int i = 0; i < 3; ++i) {
    engine_->SetApplicationPaused(true);
    engine_->SetApplicationPaused(false);
    Seconds(0.5);
  }
  int subscribes = 0, connects = 0;
  std::ifstream in(dataDir_ / "standins" / "attribution.jsonl");
  for (std::string line; std::getline(in, line);) {
    // With exceptions off a broken line parses to a discarded value, which is skipped instead of
    // ending the test.
    auto j = sc::Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.contains("call")) continue;
    subscribes += j["call"] == "SubscribeToAdRevenue";
    connects += j["call"] == "Connect";
  }
  EXPECT_EQ(subscribes, 1);
  EXPECT_EQ(connects, 4);  // a reconnect at every return
  // The API key never reaches a log line.
  for (const std::string& l : logs.lines()) EXPECT_EQ(l.find(kx()->kxConfig->AttributionApiKey), std::string::npos) << l;
}

TEST_F(Services2Test, WithoutAttributionTheInitEventStillComes) {
  LaunchWith([](KXConfig& c) { c.MmpAttribution = false; });
  auto* mmp = dynamic_cast<MmpManager*>(kx()->mmpManager.get());
  int inits = 0;
  mmp->OnMmpsInit.Subscribe([&] { ++inits; });
  Seconds(1);
  EXPECT_EQ(inits, 1);
  EXPECT_TRUE(mmp->mmps().empty());
  EXPECT_FALSE(mmp->attributionManager->started());
  mmp->SendEvent("level_3");  // reaches nobody, harmlessly
  EXPECT_EQ(OrderedJson::parse(analytics()->GetSessionJson())["mmp"], "");
}

// ---- Consent screen ----

TEST_F(Services2Test, ConsentStepsStoreTheToggles) {
  LaunchWith();
  GdprManager* g = kx()->gdprManager.get();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->currentStep(), 0);
  // "[GAME]" became the product name; one privacy button per displayed entry.
  EXPECT_NE(g->texts[0]->text.find("Sealcast"), std::string::npos);
  EXPECT_EQ(g->gridPrivacies->transform()->childCount(), 1u + g->privacies.size());
  bool closed = false;
  g->Show([&] { closed = true; });
  EXPECT_EQ(g->currentStep(), 1);
  g->bS1No->onClick.Raise();
  EXPECT_EQ(g->currentStep(), 2);
  g->bS2Next->onClick.Raise();
  EXPECT_EQ(g->currentStep(), 3);
  g->bS3Back->onClick.Raise();
  EXPECT_EQ(g->currentStep(), 2);
  g->bS2Next->onClick.Raise();
  // The toggles are set to opposite values so that a swap of the two stored choices would show.
  g->togAnalytics->SetIsOn(true);
  g->togAds->SetIsOn(false);
  g->bS3Accept->onClick.Raise();
  EXPECT_TRUE(closed);
  // Step 0 means no step is open; it is the state before the first showing as well.
  EXPECT_EQ(g->currentStep(), 0);
  EXPECT_TRUE(data()->GetGdprAnalytics());
  EXPECT_FALSE(data()->GetGdprAds());

  // Shown again, the toggles read the stored choices; accept stores both.
  g->Show();
  EXPECT_TRUE(g->togAnalytics->isOn);
  EXPECT_FALSE(g->togAds->isOn);
  // Accepting on the first step overrides the toggles: ads, refused a moment ago, is stored as
  // granted.
  g->bS1Accept->onClick.Raise();
  EXPECT_TRUE(data()->GetGdprAds());
}

// ---- Notifications and connectivity ----

TEST_F(Services2Test, ConfiguredNotificationsAreScheduledOncePerKey) {
  LaunchWith();
  LaunchWith();  // a second launch replaces, never duplicates
  auto pending = sc::LocalNotifications::Pending();
  ASSERT_EQ(pending.size(), kx()->kxConfig->NotificationsAuto.size());
  const Notification& first = kx()->kxConfig->NotificationsAuto[0];
  EXPECT_EQ(pending[0].title, first.title);
  EXPECT_EQ(pending[0].body, first.message);
  // Five seconds of slack cover the time that passes between scheduling and this check.
  EXPECT_NEAR(double(pending[0].fireTime - sc::LocalNotifications::Now()), first.minutes * 60.0, 5);
  EXPECT_EQ(pending[1].repeatSeconds, int64_t(kx()->kxConfig->NotificationsAuto[1].minutes) * 60);
  kx()->pushNotificationManager->DeleteNotification(first.key);
  EXPECT_EQ(sc::LocalNotifications::Pending().size(), pending.size() - 1);
  EXPECT_EQ(kx()->pushNotificationManager->GetStatus(), "");
}

TEST_F(Services2Test, ConnectivityScreenFollowsReachability) {
  LaunchWith();
  NoInternetManager* net = kx()->noInternetManager.get();
  ASSERT_NE(net, nullptr);
  net->CheckInternet();
  EXPECT_FALSE(net->screenShown());
  sc::Application::SetInternetReachability(sc::NetworkReachability::NotReachable);
  net->CheckInternet();
  EXPECT_TRUE(net->screenShown());
  sc::Application::SetInternetReachability(sc::NetworkReachability::ReachableViaLocalAreaNetwork);
  // The retry button runs the check by itself; no explicit call is needed once the network is
  // back.
  net->bRetry->onClick.Raise();
  EXPECT_FALSE(net->screenShown());
}

}  // namespace Oxvale::Brisklib::test
