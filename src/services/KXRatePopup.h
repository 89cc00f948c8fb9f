#pragma once
// KXRatePopup: asks the player to rate the game; completion is raised through onComplete.
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class KXRatePopup : public BaseManager {
  SC_OBJECT(KXRatePopup)
 public:
  // Raised with true when the player rated, false when the popup was closed.
  sc::Event<bool> onComplete;
  virtual void Show(int initialValue = -1);
};

}  // namespace Oxvale::Brisklib
