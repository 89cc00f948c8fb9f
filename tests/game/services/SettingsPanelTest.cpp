// The settings panel: visible toggles follow the configuration, presses toggle, recolour and
// store at once, and the stored values come back on the next launch.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/SettingManager.h"
#include "services/SoundManager.h"

namespace Oxvale::Brisklib::test {

namespace {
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
  EXPECT_FALSE(s->bLang->gameObject()->activeSelf()) << "one language: no language button";
  EXPECT_TRUE(s->tVersion->text.ends_with("  sdk" + KXConfig::VERSION));
  EXPECT_EQ(ColourOf(s->bSoundEffect.get()), SettingManager::COLOR_ON);

  s->bSoundEffect->Press();
  EXPECT_FALSE(data()->GetSoundEffect());
  EXPECT_EQ(ColourOf(s->bSoundEffect.get()), SettingManager::COLOR_OFF);
  EXPECT_EQ(kx()->soundManager->PlayEffect("Button", 1, 1, "", 0.03f), nullptr) << "applied at once";
  s->bSoundEffect->Press();
  EXPECT_TRUE(data()->GetSoundEffect());
  EXPECT_EQ(ColourOf(s->bSoundEffect.get()), SettingManager::COLOR_ON);

  kx()->soundManager->PlayMusic("MainTheme");
  s->bSoundMusic->Press();
  EXPECT_TRUE(kx()->soundManager->GetMusicAudiosource()->isPaused());

  sc::LogCapture log;
  s->bVibration->Press();  // off: no impact
  s->bVibration->Press();  // on again: one light impact
  EXPECT_EQ(log.Count("[Haptics] LightImpact"), 1);
  s->bVibration->Press();
  EXPECT_EQ(ColourOf(s->bVibration.get()), SettingManager::COLOR_OFF);

  s->bCloseBlackBG->Press();
  EXPECT_FALSE(s->content->activeSelf());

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
    bool effects, music, haptics, panelShown;
  };
  for (Case c : {Case{true, true, false, true}, Case{false, false, false, false}}) {
    StartEngine();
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
    EXPECT_EQ(s->panelBts->activeSelf(), c.panelShown);
  }
}

TEST_F(ServicesTest, TheVersionLineCarriesThePlayerSample) {
  StartEngine();
  ADataManager::SetString(KXDataManager::AB_PLAYER_SAMPLE, "1-hardmode");
  KXBootstrapper::ExecuteKXManager();
  EXPECT_TRUE(kx()->settingManager->tVersion->text.ends_with(KXConfig::VERSION + " (1-hardmode)"));
}

}  // namespace Oxvale::Brisklib::test
