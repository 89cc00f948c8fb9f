#pragma once
// MenuHome: the screen of the Home state, in front of the idle level — the play button (after
// an interstitial), the character carousel, difficulty, spell dex, settings and the rewarded
// bonuses.
#include "menus/AMenu.h"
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

  void Start() override;
  // Shows whether the given character may be played.
  void CheckUnlock(Character* character);
  // Shows the name and icon of the current character's ultimate and special move.
  void ChangeUltText();
  void Play();
};

}  // namespace Oxvale
