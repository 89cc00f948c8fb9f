#pragma once
// MenuWin: the end-of-level screen after a win, and the progress bar toward the next hand area
// (three-, four- and five-point patterns), unlocked by storing "unlockZone".
#include "menus/AMenu.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Oxvale {

class MenuWin : public AMenu {
  SC_OBJECT(MenuWin)
 public:
  sc::Ref<sc::ui::Button> bNext;
  sc::Ref<sc::GameObject> menuUnlock;
  int percentUp = 0;
  int percentGo = 0;
  sc::Ref<sc::ui::Text> textPercent;
  sc::Ref<sc::ui::Image> currentUnlock;
  sc::Ref<sc::ui::Image> currentUnlockShadow;
  sc::Ref<sc::Sprite> hand3;
  sc::Ref<sc::Sprite> hand4;
  sc::Ref<sc::Sprite> hand5;

  void Start() override;
  void OnEnable() override;
  void GoZero();
  void ChangeImageLong();
  void UnlockMenuLong();
};

}  // namespace Oxvale
