#pragma once
// BackAction: the system's back (Escape on a keyboard) does what a phone's back key does in
// the game: it closes what is open on top (the settings panel, the rate popup, the dex's coin
// popup, a panel of the home screen), and during a level it presses the HUD's Home button. A full-screen ad or the
// consent dialog keeps the pointer and ignores it: they close through their own button.
#include "core/KXBehaviour.h"

namespace Oxvale {

class BackAction : public KXBehaviour {
  SC_OBJECT(BackAction)
 public:
  void Update() override;
  // What one back press does; false when nothing took it.
  bool Back();
};

}  // namespace Oxvale
