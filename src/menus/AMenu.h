#pragma once
// AMenu: base of the full-screen menus the game state machine shows and hides.
#include "core/KXBehaviour.h"

namespace Oxvale {

class AMenu : public KXBehaviour {
  SC_OBJECT(AMenu)
 public:
  // Activates the menu's own object.
  virtual void Display();
  // Deactivates it.
  virtual void Hide();
};

}  // namespace Oxvale
