/*
 * Runs a settings panel whose button colours and labels are read back from stored values, so the
 * panel keeps no copy of its own. Awake decides from the configuration which buttons are visible,
 * and Start, which relies on that result, attaches the click handlers. A toggle click flips the
 * stored value through the data manager, lets the affected service react where there is one, then
 * calls UpdateIHM to redraw. Show refreshes texts and colours before the content appears.
 */
#include "services/SettingManager.h"

#include "engine/platform/Application.h"
#include "engine/render/Screen.h"
#include "services/ABTestingManager.h"
#include "services/AdsManager.h"
#include "services/I18nManager.h"
#include "services/KXDataManager.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(SettingManager, BaseManager) {
  t.Field("content", &SettingManager::content);
  t.Field("bClose", &SettingManager::bClose);
  t.Field("bCloseBlackBG", &SettingManager::bCloseBlackBG);
  t.Field("bDataPrivacy", &SettingManager::bDataPrivacy);
  t.Field("bSoundEffect", &SettingManager::bSoundEffect);
  t.Field("bSoundMusic", &SettingManager::bSoundMusic);
  t.Field("bVibration", &SettingManager::bVibration);
  t.Field("panelBts", &SettingManager::panelBts);
  t.Field("bLang", &SettingManager::bLang);
  t.Field("tVersion", &SettingManager::tVersion);
  t.Field("bVersion", &SettingManager::bVersion);
  t.Field("bCameraShake", &SettingManager::bCameraShake);
  t.Field("bColorBlind", &SettingManager::bColorBlind);
  t.Field("bLargePad", &SettingManager::bLargePad);
  t.Field("bVolume", &SettingManager::bVolume);
  t.Field("tVolume", &SettingManager::tVolume);
  t.Field("tLang", &SettingManager::tLang);
  t.Field("iLangFlag", &SettingManager::iLangFlag);
}

namespace {
const KXConfig* Config() {
  KXManager* m = KXManager::instance.get();
  return m ? m->kxConfig.get() : nullptr;
}
// The panel's references are optional, so an unset button is skipped. The whole object is
// switched, not just the component.
void SetShown(sc::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
bool Shown(sc::Component* c) { return c && c->gameObject()->activeSelf(); }
// Changes the tint only; a button in the off colour can still be clicked.
void Recolour(sc::ui::Button* b, bool on) {
  if (!b) return;
  sc::ui::Graphic* g = b->target();
  if (g) g->color = on ? SettingManager::COLOR_ON : SettingManager::COLOR_OFF;
}
}  // namespace

void SettingManager::UpdateCanvasScaler() {
  sc::ui::Canvas* canvas = GetComponent<sc::ui::Canvas>();
  if (!canvas) return;
  // Landscape gets 0.69 and portrait 0: 1920x1080 gives 0.69, 1080x1920 gives 0. A square screen
  // counts as portrait, as the comparison is strict.
  canvas->match = sc::Screen::width() > sc::Screen::height() ? 0.69f : 0.0f;
}

void SettingManager::Awake() {
  UpdateCanvasScaler();
  if (KXManager* m = kxManager()) m->settingManager = sc::Ref<SettingManager>(this);
  else sc::Log::Warning("[Brisklib] SettingManager : no facade to register with");
  const KXConfig* c = Config();
  // Without a configuration these three buttons are hidden.
  SetShown(bSoundEffect.get(), c && c->SoundEffect);
  SetShown(bSoundMusic.get(), c && c->SoundMusic);
  SetShown(bVibration.get(), c && c->Vibration);
  // Hidden until Start has found more than one language.
  SetShown(bLang.get(), false);

  UpdateVersionLine();
  if (bVersion) bVersion->onClick.Subscribe(this, [this] { OnVersionTap(); });
  // Done at creation, so the stored volume does not depend on the panel being opened.
  KXDataManager::ApplyMasterVolume();
}

void SettingManager::UpdateVersionLine() {
  // With no text to fill, the method returns before asking for the sample, so it does not cause
  // one to be drawn.
  if (!tVersion) return;
  std::string line = "v" + sc::Application::version() + "  sdk" + KXConfig::VERSION;
  // On a first launch the sample is drawn after this panel is made: ask the A/B service, which
  // draws it if needed, rather than reading a value that is not stored yet.
  std::string sample;
  if (KXManager* k = kxManager(); k && k->abTestingManager) sample = k->abTestingManager->GetPlayerSample();
  else sample = ADataManager::GetString(KXDataManager::AB_PLAYER_SAMPLE, "");
  // An empty sample leaves out the brackets; sample "B" appends " (B)".
  if (!sample.empty()) line += " (" + sample + ")";
  tVersion->text = line;
}

void SettingManager::UpdateLanguageButton() {
  KXManager* k = kxManager();
  I18nManager* i18n = k ? k->i18nManager.get() : nullptr;
  if (!bLang || !i18n) return;
  // Without a sprite for the current language the previous flag stays, but the label below is
  // still updated.
  if (sc::Sprite* flag = i18n->GetCurrentStrite()) {
    sc::ui::Image* img = iLangFlag ? iLangFlag.get() : bLang->gameObject()->GetComponent<sc::ui::Image>();
    if (img) {
      img->sprite = sc::Ref<sc::Sprite>(flag);
      // Resets the tint to white so the flag shows in its own colours.
      img->color = COLOR_ON;
    }
  }
  if (tLang) tLang->text = i18n->GetString("LANGUAGE_NAME");
}

void SettingManager::OnVersionTap() {
  const float now = sc::Time::time();
  // Two taps less than 0.3 s of game time apart count as a double tap: 10.0 and 10.2 do, 10.0 and
  // 10.4 do not. The field starts at -1000 so that the first tap cannot qualify.
  if (now - _versionLastClick < 0.3f) {
    // The mediation SDK's diagnostics screen belongs to the ads service.
    sc::Log::Info("[Brisklib] SettingManager : mediation diagnostics requested");
  }
  // Stored after each tap, so a third quick tap is measured from the second and counts again.
  _versionLastClick = now;
}

void SettingManager::Start() {
  // The language button shows once the localisation service knows several languages.
  KXManager* kx = kxManager();
  I18nManager* i18n = kx ? kx->i18nManager.get() : nullptr;
  // With a single language the button stays hidden and gets no handler.
  if (bLang && i18n && i18n->i18NResourcesManager && i18n->i18NResourcesManager->codes().size() > 1) {
    SetShown(bLang.get(), true);
    UpdateLanguageButton();
    bLang->onClick.Subscribe(this, [this] {
      KXManager* k = kxManager();
      // The language changes first because both refreshes read their words from the localisation
      // service; UpdateIHM is needed for the word in the volume label.
      if (k && k->i18nManager) k->i18nManager->NextLanguages();
      UpdateLanguageButton();
      UpdateIHM();
    });
  }
  // Must follow Awake's choices and the language step above, since it looks at what they left
  // visible. Only these four buttons count; the comfort buttons do not keep the panel open.
  if (panelBts)
    panelBts->SetActive(Shown(bSoundEffect.get()) || Shown(bSoundMusic.get()) || Shown(bVibration.get()) || Shown(bLang.get()));

  // Hides the content object only; this component and its subscriptions stay, so Show can bring
  // the panel back.
  auto hide = [this] {
    if (content) content->SetActive(false);
  };
  if (bClose) bClose->onClick.Subscribe(this, hide);
  if (bCloseBlackBG) bCloseBlackBG->onClick.Subscribe(this, hide);
  if (bDataPrivacy)
    bDataPrivacy->onClick.Subscribe(this, [this] {
      KXManager* k = kxManager();
      if (k && k->adsManager) k->adsManager->DisplayGDPR();
      else sc::Log::Warning("[Brisklib] SettingManager : no ads service; the privacy screen cannot be shown");
    });
  // Binds a button to a data manager method without arguments. The method pointer is captured by
  // value because the parameter is gone by the time a click arrives. CycleMasterVolume has the
  // same signature, so the volume's step button fits too.
  auto toggle = [this](sc::ui::Button* b, void (KXDataManager::*flip)()) {
    if (!b) return;
    b->onClick.Subscribe(this, [this, flip] {
      KXManager* k = kxManager();
      if (k && k->dataManager) (k->dataManager.get()->*flip)();
      UpdateIHM();
    });
  };
  toggle(bCameraShake.get(), &KXDataManager::ToggleCameraShake);
  toggle(bColorBlind.get(), &KXDataManager::ToggleColorBlind);
  toggle(bLargePad.get(), &KXDataManager::ToggleLargePad);
  toggle(bVolume.get(), &KXDataManager::CycleMasterVolume);
  if (bSoundEffect)
    bSoundEffect->onClick.Subscribe(this, [this] {
      if (KXManager* k = kxManager(); k && k->dataManager) k->dataManager->ToggleSoundEffect();
      UpdateIHM();
    });
  if (bSoundMusic)
    bSoundMusic->onClick.Subscribe(this, [this] {
      KXManager* k = kxManager();
      if (k && k->dataManager) k->dataManager->ToggleSoundMusic();
      // Must come after the flip: CheckStartStopMusic reads the stored toggle and would otherwise
      // act on the old value.
      if (k && k->soundManager) k->soundManager->CheckStartStopMusic();
      UpdateIHM();
    });
  if (bVibration)
    bVibration->onClick.Subscribe(this, [this] {
      KXManager* k = kxManager();
      if (k && k->dataManager) k->dataManager->ToggleVibration();
      // Requested after the flip, so the stored value is already the new one.
      if (k && k->vibrationManager) k->vibrationManager->LightImpact(0.03f, "");
      UpdateIHM();
    });
  // Gives the buttons their first colours, before any click.
  UpdateIHM();
}

void SettingManager::Show() {
  UpdateVersionLine();
  UpdateIHM();
  if (content) content->SetActive(true);
}

void SettingManager::UpdateIHM() {
  const KXConfig* c = Config();
  // Without a configuration nothing is redrawn, the volume label included.
  if (!c) return;
  // The three configurable toggles are recoloured only when the configuration offers them,
  // matching what Awake made visible. A stored value other than 1 counts as off.
  if (c->SoundEffect) Recolour(bSoundEffect.get(), ADataManager::GetInt(KXDataManager::SOUNDEFFECT, KXDataManager::DEFAULT_SOUNDEFFECT) == 1);
  if (c->SoundMusic) Recolour(bSoundMusic.get(), ADataManager::GetInt(KXDataManager::SOUNDMUSIC, KXDataManager::DEFAULT_SOUNDMUSIC) == 1);
  if (c->Vibration) Recolour(bVibration.get(), ADataManager::GetInt(KXDataManager::VIBRATION, KXDataManager::DEFAULT_VIBRATION) == 1);
  Recolour(bCameraShake.get(), KXDataManager::GetCameraShake());
  Recolour(bColorBlind.get(), KXDataManager::GetColorBlind());
  Recolour(bLargePad.get(), KXDataManager::GetLargePad());
  const int volume = KXDataManager::GetMasterVolume();
  // The volume button has no toggle of its own; zero takes the off colour. A value of 50 reads
  // "Volume 50 %", with the plain English word if there is no localisation service.
  Recolour(bVolume.get(), volume > 0);
  if (tVolume) {
    KXManager* k = kxManager();
    const std::string word = k && k->i18nManager ? k->i18nManager->GetString("Volume") : "Volume";
    tVolume->text = word + " " + std::to_string(volume) + " %";
  }
}

}  // namespace Oxvale::Brisklib
