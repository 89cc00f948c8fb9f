#include "menus/MenuHome.h"

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "services/I18nManager.h"
#include "services/KXManager.h"
#include "services/SettingManager.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

SC_REGISTER(MenuHome, AMenu) {
  t.Field("bPlay", &MenuHome::bPlay);
  t.Field("bSetting", &MenuHome::bSetting);
  t.Field("ultInfo", &MenuHome::ultInfo);
  t.Field("specialInfo", &MenuHome::specialInfo);
  t.Field("textUlt", &MenuHome::textUlt);
  t.Field("textSpecial", &MenuHome::textSpecial);
  t.Field("none", &MenuHome::none);
  t.Field("dash", &MenuHome::dash);
  t.Field("mountain", &MenuHome::mountain);
  t.Field("demon", &MenuHome::demon);
  t.Field("shadow", &MenuHome::shadow);
  t.Field("genki", &MenuHome::genki);
  t.Field("sword", &MenuHome::sword);
  t.Field("doubleCharge", &MenuHome::doubleCharge);
  t.Field("doubleAnim", &MenuHome::doubleAnim);
  t.Field("mindControl", &MenuHome::mindControl);
  t.Field("slowTime", &MenuHome::slowTime);
  t.Field("copyLast", &MenuHome::copyLast);
  t.Field("ghostBall", &MenuHome::ghostBall);
  t.Method("Play", &MenuHome::Play);
  t.Method("ChangeUltText", &MenuHome::ChangeUltText);
}

void MenuHome::Start() {
  if (bPlay) bPlay->onClick.Subscribe(this, [this] { Play(); });
  if (bSetting) {
    bSetting->onClick.Subscribe(this, [] {
      PlayButtonSound();
      if (KXMANAGER && KXMANAGER->settingManager) KXMANAGER->settingManager->Show();
    });
  }
  // A stored character that may not be played falls back to the first one.
  Character* chara = PLAYER ? PLAYER->Character() : nullptr;
  if (chara && !IsAvailable(chara->characterId) && DATAMANAGER && PLAYER) {
    DATAMANAGER->SetCharaID(0);
    PLAYER->InitCharacter();
  }
}

void MenuHome::OnEnable() { ChangeUltText(); }

void MenuHome::Play() {
  ShowInterstitialThen([] {
    PlayButtonSound();
    if (GAME) GAME->set_state(Game::States::Playing);
  });
}

bool MenuHome::IsAvailable(int id) {
  if (id == 2 || id == 7 || id == 10 || id == 11) return true;
  return DATAMANAGER && DATAMANAGER->IsCharaUnlock(id);
}

std::string MenuHome::Localized(const std::string& key) {
  if (KXMANAGER && KXMANAGER->i18nManager) return KXMANAGER->i18nManager->GetString(key);
  return key;
}

void MenuHome::CheckUnlock(Character* character) {
  if (!character) return;
  const bool available = IsAvailable(character->characterId);
  // The carousel's unlock button and notice come with the carousel; a locked character only
  // loses the play button for now.
  if (bPlay) bPlay->gameObject()->SetActive(available);
}

void MenuHome::ChangeUltText() {
  Character* chara = PLAYER ? PLAYER->Character() : nullptr;
  if (!chara) return;
  const char* ultKey = nullptr;
  sc::Ref<sc::Sprite> ultSprite;
  if (chara->ultimateManager) {
    switch (chara->ultimateManager->currentUltType) {
      case UltType::Dash: ultKey = "DASH", ultSprite = dash; break;
      case UltType::Genkidama: ultKey = "MASSIVE", ultSprite = genki; break;
      case UltType::MountainCrush: ultKey = "EARTH", ultSprite = mountain; break;
      case UltType::MasterSword: ultKey = "SWORD", ultSprite = sword; break;
      case UltType::ShadowKill: ultKey = "SHADOW", ultSprite = shadow; break;
      case UltType::DemonKill: ultKey = "DEMON", ultSprite = demon; break;
    }
  }
  if (ultKey) {
    if (textUlt) textUlt->text = Localized(ultKey);
    if (ultInfo) ultInfo->sprite = ultSprite;
  }
  const char* specialKey = nullptr;
  sc::Ref<sc::Sprite> specialSprite;
  switch (chara->currentSpecialMove) {
    case SpecialMove::simple: specialKey = "NONE", specialSprite = none; break;
    case SpecialMove::ghostBall: specialKey = "GHOSTBALL", specialSprite = ghostBall; break;
    case SpecialMove::doubleCharge: specialKey = "QUICK CHARGE", specialSprite = doubleCharge; break;
    case SpecialMove::doubleAnim: specialKey = "QUICK SPELL", specialSprite = doubleAnim; break;
    case SpecialMove::copyLast: specialKey = "COPY", specialSprite = copyLast; break;
    case SpecialMove::mindControl: specialKey = "MIND CONTROL", specialSprite = mindControl; break;
    case SpecialMove::slowTime: specialKey = "TIME SLOW", specialSprite = slowTime; break;
  }
  if (specialKey) {
    if (textSpecial) textSpecial->text = Localized(specialKey);
    if (specialInfo) specialInfo->sprite = specialSprite;
  }
}

}  // namespace Oxvale
