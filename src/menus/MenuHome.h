#pragma once
// MenuHome: the screen of the Home state, in front of the idle level — the play button (after
// an interstitial), the character carousel, difficulty, spell dex, settings and the rewarded
// bonuses.
#include <string>

#include "menus/AMenu.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Oxvale {

class Character;

class MenuHome : public AMenu {
  SC_OBJECT(MenuHome)
 public:
  sc::Ref<sc::ui::Button> bPlay;
  sc::Ref<sc::ui::Button> bSetting;
  sc::Ref<sc::ui::Image> ultInfo;
  sc::Ref<sc::ui::Image> specialInfo;
  sc::Ref<sc::ui::Text> textUlt;
  sc::Ref<sc::ui::Text> textSpecial;
  // Icons of the ultimates and special moves shown in the info line.
  sc::Ref<sc::Sprite> none, dash, mountain, demon, shadow, genki, sword;
  sc::Ref<sc::Sprite> doubleCharge, doubleAnim, mindControl, slowTime, copyLast, ghostBall;

  void Start() override;
  void OnEnable() override;
  // Shows whether the given character may be played.
  void CheckUnlock(Character* character);
  // Shows the name and icon of the current character's ultimate and special move.
  void ChangeUltText();
  void Play();

  // Stored unlock flag, or one of the always available demon characters.
  static bool IsAvailable(int characterId);
  // The localised text of a display key (the key itself without a localisation service).
  static std::string Localized(const std::string& key);
};

}  // namespace Oxvale
