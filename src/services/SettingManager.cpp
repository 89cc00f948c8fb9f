#include "services/SettingManager.h"

#include "engine/platform/Application.h"
#include "engine/render/Screen.h"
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
}

namespace {
const KXConfig* Config() {
  KXManager* m = KXManager::instance.get();
  return m ? m->kxConfig.get() : nullptr;
}
void SetShown(sc::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
bool Shown(sc::Component* c) { return c && c->gameObject()->activeSelf(); }
void Recolour(sc::ui::Button* b, bool on) {
  if (!b) return;
  sc::ui::Graphic* g = b->target();
  if (g) g->color = on ? SettingManager::COLOR_ON : SettingManager::COLOR_OFF;
}
}  // namespace

void SettingManager::UpdateCanvasScaler() {
  sc::ui::Canvas* canvas = GetComponent<sc::ui::Canvas>();
  if (!canvas) return;
  canvas->match = sc::Screen::width() > sc::Screen::height() ? 0.69f : 0.0f;
}

void SettingManager::Awake() {
  UpdateCanvasScaler();
  if (KXManager* m = kxManager()) m->settingManager = sc::Ref<SettingManager>(this);
  else sc::Log::Warning("[Brisklib] SettingManager : no facade to register with");
  const KXConfig* c = Config();
  SetShown(bSoundEffect.get(), c && c->SoundEffect);
  SetShown(bSoundMusic.get(), c && c->SoundMusic);
  SetShown(bVibration.get(), c && c->Vibration);
  SetShown(bLang.get(), false);

  if (tVersion) {
    std::string line = "v" + sc::Application::version() + "  sdk" + KXConfig::VERSION;
    // The player's A/B sample as the A/B service stored it.
    std::string sample = ADataManager::GetString(KXDataManager::AB_PLAYER_SAMPLE, "");
    if (!sample.empty()) line += " (" + sample + ")";
    tVersion->text = line;
  }
  if (bVersion) bVersion->onClick.Subscribe(this, [this] { OnVersionTap(); });
}

void SettingManager::OnVersionTap() {
  const float now = sc::Time::time();
  if (now - _versionLastClick < 0.3f) {
    // The mediation SDK's diagnostics screen belongs to the ads service.
    sc::Log::Info("[Brisklib] SettingManager : mediation diagnostics requested");
  }
  _versionLastClick = now;
}

void SettingManager::Start() {
  // The language button stays hidden until a localisation service with several languages exists.
  if (panelBts)
    panelBts->SetActive(Shown(bSoundEffect.get()) || Shown(bSoundMusic.get()) || Shown(bVibration.get()) || Shown(bLang.get()));

  auto hide = [this] {
    if (content) content->SetActive(false);
  };
  if (bClose) bClose->onClick.Subscribe(this, hide);
  if (bCloseBlackBG) bCloseBlackBG->onClick.Subscribe(this, hide);
  if (bDataPrivacy)
    bDataPrivacy->onClick.Subscribe(this, [] { sc::Log::Debug("[Brisklib] SettingManager : no ads service; privacy screen not shown"); });
  if (bSoundEffect)
    bSoundEffect->onClick.Subscribe(this, [this] {
      if (KXManager* k = kxManager(); k && k->dataManager) k->dataManager->ToggleSoundEffect();
      UpdateIHM();
    });
  if (bSoundMusic)
    bSoundMusic->onClick.Subscribe(this, [this] {
      KXManager* k = kxManager();
      if (k && k->dataManager) k->dataManager->ToggleSoundMusic();
      if (k && k->soundManager) k->soundManager->CheckStartStopMusic();
      UpdateIHM();
    });
  if (bVibration)
    bVibration->onClick.Subscribe(this, [this] {
      KXManager* k = kxManager();
      if (k && k->dataManager) k->dataManager->ToggleVibration();
      if (k && k->vibrationManager) k->vibrationManager->LightImpact(0.03f, "");
      UpdateIHM();
    });
  UpdateIHM();
}

void SettingManager::Show() {
  if (content) content->SetActive(true);
}

void SettingManager::UpdateIHM() {
  const KXConfig* c = Config();
  if (!c) return;
  if (c->SoundEffect) Recolour(bSoundEffect.get(), ADataManager::GetInt(KXDataManager::SOUNDEFFECT, KXDataManager::DEFAULT_SOUNDEFFECT) == 1);
  if (c->SoundMusic) Recolour(bSoundMusic.get(), ADataManager::GetInt(KXDataManager::SOUNDMUSIC, KXDataManager::DEFAULT_SOUNDMUSIC) == 1);
  if (c->Vibration) Recolour(bVibration.get(), ADataManager::GetInt(KXDataManager::VIBRATION, KXDataManager::DEFAULT_VIBRATION) == 1);
}

}  // namespace Oxvale::Brisklib
