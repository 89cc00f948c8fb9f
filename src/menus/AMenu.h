#pragma once
// AMenu: base of the full-screen menus the game state machine shows and hides.
#include <functional>
#include <string>

#include "core/KXBehaviour.h"

namespace Oxvale {

class AMenu : public KXBehaviour {
  SC_OBJECT(AMenu)
 public:
  // Activates the menu's own object.
  virtual void Display();
  // Deactivates it.
  virtual void Hide();

 protected:
  // The menus' one click sound (volume 1, pitch 1, key "", delta 0.03).
  static void PlayButtonSound(const std::string& soundName = "Button");
  // A full-screen ad is up; menu buttons ignore taps meanwhile.
  static bool AdOnScreen();
  // An interstitial, then `then` once the ad step is over (at once without an ads service).
  static void ShowInterstitialThen(std::function<void()> then);
  // A rewarded ad; `onResult(granted)` once it is over (not granted without an ads service).
  static void ShowRewardedThen(std::function<void(bool)> onResult);
};

}  // namespace Oxvale
