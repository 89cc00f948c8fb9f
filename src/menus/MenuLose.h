#pragma once
// MenuLose: the end-of-level screen after a loss: retry (after an interstitial) or skip the
// level with a rewarded ad.
#include "menus/AMenu.h"
#include "engine/ui/Selectable.h"

namespace Oxvale {

class MenuLose : public AMenu {
  SC_OBJECT(MenuLose)
 public:
  sc::Ref<sc::ui::Button> bRetry;
  sc::Ref<sc::ui::Button> bSkip;

  void Start() override;
};

}  // namespace Oxvale
