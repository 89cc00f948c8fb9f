// The settings panel: visible toggles follow the configuration, presses toggle, recolour and
// store at once, and the stored values come back on the next launch.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/SettingManager.h"

#include <fstream>
#include <set>

#include "engine/audio/AudioListener.h"
#include "engine/platform/StandInAds.h"
#include "services/ABTestingManager.h"
#include "services/AdsManager.h"
#include "services/I18nManager.h"
#include "services/SoundManager.h"

namespace Oxvale::Brisklib::test {

namespace {
// Presses the buttons of the settings panel and checks what each press changes: the stored value,
// the button's colour and the behaviour of the service behind it. ColourOf reads the tint of a
// button's target graphic, where the panel shows on and off. A second Launch on the same data
// folder proves that a setting was stored; tests that need another configuration or a prepared
// value set it between StartEngine and the creation of the service root. The catalogue test needs
// no engine and reads the text files directly.
sc::Color ColourOf(sc::ui::Button* b) { return b->target()->color; }
}  // namespace

TEST_F(ServicesTest, TheSettingsTogglesShowTogglePersistAndApply) {
  Launch();
  SettingManager* s = kx()->settingManager.get();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->content->activeSelf()) << "closed as authored";
  s->Show();
  Frame();
  EXPECT_TRUE(s->content->activeSelf());
  EXPECT_TRUE(s->panelBts->activeSelf());
  EXPECT_TRUE(s->bLang->gameObject()->activeSelf()) << "several catalogues: the language button shows";
  // On this first launch the sample was only just drawn, and the line shows it already.
  const std::string sample = kx()->abTestingManager->GetPlayerSample();
  // The line ends in the version and, if a sample was drawn, the sample in brackets; an empty
  // sample leaves the brackets out too.
  EXPECT_TRUE(s->tVersion->text.ends_with("  sdk" + KXConfig::VERSION + (sample.empty() ? "" : " (" + sample + ")")))
      << s->tVersion->text;
  EXPECT_EQ(ColourOf(s->bSoundEffect.get()), SettingManager::COLOR_ON);

  s->bSoundEffect->Press();
  EXPECT_FALSE(data()->GetSoundEffect());
  EXPECT_EQ(ColourOf(s->bSoundEffect.get()), SettingManager::COLOR_OFF);
  // No frame has run since the press, so a null player shows that the switch works without waiting
  // for an update.
  EXPECT_EQ(kx()->soundManager->PlayEffect("Button", 1, 1, "", 0.03f), nullptr) << "applied at once";
  s->bSoundEffect->Press();
  EXPECT_TRUE(data()->GetSoundEffect());
  EXPECT_EQ(ColourOf(s->bSoundEffect.get()), SettingManager::COLOR_ON);

  // The music has to play before its switch goes off: with the switch off no music player would be
  // created, and there would be nothing to find paused.
  kx()->soundManager->PlayMusic("MainTheme");
  s->bSoundMusic->Press();
  EXPECT_TRUE(kx()->soundManager->GetMusicAudiosource()->isPaused());

  sc::LogCapture log;
  s->bVibration->Press();  // off: no impact
  s->bVibration->Press();  // on again: one light impact
  EXPECT_EQ(log.Count("[Haptics] LightImpact"), 1);
  // The third press leaves vibration off, so the next launch has a value to restore that differs
  // from the default.
  s->bVibration->Press();
  EXPECT_EQ(ColourOf(s->bVibration.get()), SettingManager::COLOR_OFF);

  s->bCloseBlackBG->Press();
  EXPECT_FALSE(s->content->activeSelf());

  // Going into this launch the effects are on after two presses, the music is off after one and
  // vibration is off after three.
  Launch();  // remembered on the next launch
  s = kx()->settingManager.get();
  Frame();
  EXPECT_FALSE(data()->GetSoundMusic());
  EXPECT_FALSE(data()->GetVibration());
  EXPECT_EQ(ColourOf(s->bSoundMusic.get()), SettingManager::COLOR_OFF);
  EXPECT_EQ(ColourOf(s->bSoundEffect.get()), SettingManager::COLOR_ON);
}

TEST_F(ServicesTest, TogglesOfSwitchedOffServicesAreHidden) {
  struct Case {
    bool effects, music, haptics, oneLanguage, panelShown;
  };
  // The first case keeps two sound buttons. The second has no switch on and a single language, so
  // the panel would be empty and is hidden. The third shows that the language button alone is
  // enough to keep the panel.
  for (Case c : {Case{true, true, false, true, true}, Case{false, false, false, true, false},
                 Case{false, false, false, false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.effects << c.music << c.haptics << " one language " << c.oneLanguage);
    StartEngine(true, c.oneLanguage ? EnglishOnlyContent() : std::filesystem::path(SC_TEST_CONTENT_DIR));
    // The configuration is created and edited before the service root, so the panel is set up with
    // these switches already in place.
    KXConfig* cfg = KXConfig::Create();
    ASSERT_NE(cfg, nullptr);
    cfg->SoundEffect = c.effects;
    cfg->SoundMusic = c.music;
    cfg->Vibration = c.haptics;
    KXBootstrapper::ExecuteKXManager();
    Frame();
    SettingManager* s = kx()->settingManager.get();
    EXPECT_EQ(s->bSoundEffect->gameObject()->activeSelf(), c.effects);
    EXPECT_EQ(s->bSoundMusic->gameObject()->activeSelf(), c.music);
    EXPECT_EQ(s->bVibration->gameObject()->activeSelf(), c.haptics);
    EXPECT_EQ(s->bLang->gameObject()->activeSelf(), !c.oneLanguage);
    EXPECT_EQ(s->panelBts->activeSelf(), c.panelShown);
  }
}

TEST_F(ServicesTest, ComfortSettingsApplyAtOnceAndComeBackOnTheNextLaunch) {
  Launch();
  SettingManager* s = kx()->settingManager.get();
  ASSERT_TRUE(s->bCameraShake && s->bColorBlind && s->bLargePad && s->bVolume && s->tVolume);
  s->Show();
  Frame();
  // Defaults: shakes on, game palette, normal pad, full volume.
  EXPECT_TRUE(KXDataManager::GetCameraShake());
  EXPECT_FALSE(KXDataManager::GetColorBlind());
  EXPECT_FALSE(KXDataManager::GetLargePad());
  EXPECT_EQ(KXDataManager::GetMasterVolume(), 100);
  EXPECT_EQ(s->tVolume->text, "Volume 100 %");
  int raised = 0;
  KXDataManager::onDisplaySettings().Subscribe(kx(), [&] { ++raised; });

  s->bCameraShake->Press();
  s->bColorBlind->Press();
  s->bLargePad->Press();
  EXPECT_EQ(raised, 3) << "each change is announced at once";
  EXPECT_FALSE(KXDataManager::GetCameraShake());
  EXPECT_TRUE(KXDataManager::GetColorBlind());
  EXPECT_TRUE(KXDataManager::GetLargePad());
  // One press moves each switch away from its default, so shake, which starts on, turns off, and
  // the colour-blind palette, which starts off, turns on.
  EXPECT_EQ(ColourOf(s->bCameraShake.get()), SettingManager::COLOR_OFF);
  EXPECT_EQ(ColourOf(s->bColorBlind.get()), SettingManager::COLOR_ON);

  // The volume steps down by quarters, wraps from silence to full, and reaches the listener.
  const int steps[] = {75, 50, 25, 0, 100, 75};
  // Six presses from the default 100 cover every step, the wrap from 0 to 100, and one step more.
  // That leaves 75 stored, a value the next launch cannot confuse with the default.
  for (int v : steps) {
    s->bVolume->Press();
    EXPECT_EQ(KXDataManager::GetMasterVolume(), v);
    // The store keeps whole percent and the listener takes a fraction, so 75 becomes 0.75.
    EXPECT_FLOAT_EQ(sc::AudioListener::volume(), float(v) / 100.0f);
    EXPECT_EQ(s->tVolume->text, "Volume " + std::to_string(v) + " %");
  }
  EXPECT_EQ(ColourOf(s->bVolume.get()), SettingManager::COLOR_ON);

  // The listener's volume is static and could carry 0.75 over from the loop. Setting it to 1 first
  // means the 0.75 found after the launch comes from the store.
  sc::AudioListener::SetVolume(1);
  Launch();
  s = kx()->settingManager.get();
  Frame();
  EXPECT_FALSE(KXDataManager::GetCameraShake());
  EXPECT_TRUE(KXDataManager::GetColorBlind());
  EXPECT_TRUE(KXDataManager::GetLargePad());
  EXPECT_FLOAT_EQ(sc::AudioListener::volume(), 0.75f) << "the stored volume is applied at start";
  EXPECT_EQ(s->tVolume->text, "Volume 75 %");

  // A stored volume between steps (an edited save) reads as the nearest step.
  ADataManager::SetInt(KXDataManager::MASTER_VOLUME, 60);
  // 60 is 10 away from 50 and 15 away from 75, so it reads as 50. The 400 below lies beyond the
  // top step and reads as 100.
  EXPECT_EQ(KXDataManager::GetMasterVolume(), 50);
  ADataManager::SetInt(KXDataManager::MASTER_VOLUME, 400);
  EXPECT_EQ(KXDataManager::GetMasterVolume(), 100);
}

TEST_F(ServicesTest, TheLanguageButtonCyclesThroughEveryCatalogueAndRelabels) {
  Launch();
  SettingManager* s = kx()->settingManager.get();
  I18nManager* i18n = kx()->i18nManager.get();
  const auto codes = i18n->i18NResourcesManager->codes();
  ASSERT_GE(codes.size(), 6u);
  s->Show();
  Frame();
  sc::ui::Text* effects = s->bSoundEffect->gameObject()->GetComponentInChildren<sc::ui::Text>();
  ASSERT_NE(effects, nullptr);
  std::set<std::string> seen, names, labels;
  // Each language is recorded before the button is pressed, so the starting one counts too. The
  // sets drop duplicates: if a language, name or label came up twice, its set would end up smaller
  // than the number of codes.
  for (size_t i = 0; i < codes.size(); ++i) {
    seen.insert(i18n->GetLanguage());
    names.insert(s->tLang->text);
    labels.insert(effects->text);
    EXPECT_EQ(s->iLangFlag->sprite.get(), i18n->GetCurrentStrite()) << i18n->GetLanguage();
    EXPECT_NE(s->iLangFlag->sprite.get(), nullptr) << "a flag for " << i18n->GetLanguage();
    s->bLang->Press();
  }
  EXPECT_EQ(seen.size(), codes.size()) << "every language once";
  EXPECT_EQ(names.size(), codes.size()) << "each named in its own language";
  EXPECT_EQ(labels.size(), codes.size()) << "the labels follow the language";
  EXPECT_TRUE(seen.count(i18n->GetLanguage())) << "back to the first after a full turn";
}

TEST_F(ServicesTest, ThePrivacyButtonOpensTheConsentDialog) {
  Launch();
  auto* standIn = dynamic_cast<sc::StandInAdMediation*>(sc::AdMediation::Get());
  ASSERT_NE(standIn, nullptr);
  // The ad service comes up over several frames. The wait is capped at 120 frames, about two
  // seconds of game time, so a service that never starts fails the checks below instead of hanging
  // the test.
  for (int i = 0; i < 120 && !(kx()->adsManager && sc::AdMediation::Get()->IsInitialized()); ++i) Frame();
  // The dialog must be closed at this point, or finding it open later would say nothing about the
  // button.
  EXPECT_FALSE(standIn->consentDialogVisible());
  kx()->settingManager->Show();
  Frame();
  kx()->settingManager->bDataPrivacy->Press();
  Frame(2);
  EXPECT_TRUE(standIn->consentDialogVisible());
}

TEST(TextCatalogues, EveryCatalogueHasEveryEnglishKey) {
  const std::filesystem::path dir = std::filesystem::path(SC_TEST_CONTENT_DIR) / "I18n";
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    // Parsing without exceptions turns a missing or broken file into a discarded value, which then
    // fails the is_object check under that file's name.
    return sc::Json::parse(in, nullptr, false);
  };
  const sc::Json en = read(dir / "EN.json");
  ASSERT_TRUE(en.is_object());
  int catalogues = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".json") continue;
    ++catalogues;
    SCOPED_TRACE(e.path().filename().string());
    const sc::Json cat = read(e.path());
    ASSERT_TRUE(cat.is_object());
    for (auto it = en.begin(); it != en.end(); ++it) {
      // This has to stop the test: the catalogue is const, and indexing a const JSON object with
      // an absent key is undefined.
      ASSERT_TRUE(cat.contains(it.key())) << "missing \"" << it.key() << "\"";
      ASSERT_TRUE(cat[it.key()].is_string());
      EXPECT_FALSE(cat[it.key()].get<std::string>().empty()) << it.key();
    }
    // The reverse check finds keys that English lacks, such as a misspelt or outdated one.
    for (auto it = cat.begin(); it != cat.end(); ++it) EXPECT_TRUE(en.contains(it.key())) << "unknown key \"" << it.key() << "\"";
  }
  EXPECT_GE(catalogues, 6);
}

TEST_F(ServicesTest, TheVersionLineCarriesThePlayerSample) {
  StartEngine();
  // Stored before the service root exists, so the start-up finds a sample already drawn.
  ADataManager::SetString(KXDataManager::AB_PLAYER_SAMPLE, "1-hardmode");
  KXBootstrapper::ExecuteKXManager();
  // No frame has run yet, so the version line must be filled in while the root is being created.
  EXPECT_TRUE(kx()->settingManager->tVersion->text.ends_with(KXConfig::VERSION + " (1-hardmode)"));
}

}  // namespace Oxvale::Brisklib::test
