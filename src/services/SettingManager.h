#pragma once
// SettingManager: the settings panel (facade property `settingManager`): toggles for sound
// effects, music and haptics, stored through the store and applied at once, a language button,
// a privacy button, close buttons and a version line. Lives on the persistent service root.
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class SettingManager : public BaseManager {
  SC_OBJECT(SettingManager)
 public:
  static constexpr sc::Color COLOR_ON{1, 1, 1, 1};
  static constexpr sc::Color COLOR_OFF{0.7f, 0.7f, 0.7f, 1};

  sc::Ref<sc::GameObject> content;
  sc::Ref<sc::ui::Button> bClose;
  sc::Ref<sc::ui::Button> bCloseBlackBG;
  sc::Ref<sc::ui::Button> bDataPrivacy;
  sc::Ref<sc::ui::Button> bSoundEffect;
  sc::Ref<sc::ui::Button> bSoundMusic;
  sc::Ref<sc::ui::Button> bVibration;
  sc::Ref<sc::GameObject> panelBts;
  sc::Ref<sc::ui::Button> bLang;
  sc::Ref<sc::ui::Text> tVersion;
  sc::Ref<sc::ui::Button> bVersion;
  // Comfort and accessibility: toggles like the three above, and the master volume's step
  // button with its label; the language button's label names the language.
  sc::Ref<sc::ui::Button> bCameraShake;
  sc::Ref<sc::ui::Button> bColorBlind;
  sc::Ref<sc::ui::Button> bLargePad;
  sc::Ref<sc::ui::Button> bVolume;
  sc::Ref<sc::ui::Text> tVolume;
  sc::Ref<sc::ui::Text> tLang;
  sc::Ref<sc::ui::Image> iLangFlag;  // where the flag shows (the language button's own image if unset)

  void Awake() override;
  void Start() override;

  void Show();
  void UpdateIHM();
  // The version line: application, service library, and the player's A/B sample once known.
  void UpdateVersionLine();
  void UpdateCanvasScaler();

 private:
  void OnVersionTap();
  void UpdateLanguageButton();
  float _versionLastClick = -1000;
};

}  // namespace Oxvale::Brisklib
