#include "menus/AMenu.h"

#include "services/AdsManager.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"

namespace Oxvale {

SC_REGISTER(AMenu, KXBehaviour) {}

void AMenu::Display() { gameObject()->SetActive(true); }
void AMenu::Hide() { gameObject()->SetActive(false); }

void AMenu::PlayButtonSound(const std::string& soundName) {
  if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect(soundName, 1, 1, "", 0.03f);
}

bool AMenu::AdOnScreen() { return KXMANAGER && KXMANAGER->adsManager && KXMANAGER->adsManager->IsInterstitialOrRewardedVisible(); }

void AMenu::ShowInterstitialThen(std::function<void()> then) {
  // A tap on the ad's close button also reaches the menu under it: it must not start a second
  // request, which would answer and drop the pending one.
  if (AdOnScreen()) return;
  if (KXMANAGER && KXMANAGER->adsManager) {
    KXMANAGER->adsManager->ShowInterstitial(std::move(then), -1, false);
    return;
  }
  // An interstitial that cannot show still lets the player move on.
  sc::Log::Warning("Menu: no ads service; continuing without an interstitial");
  if (then) then();
}

void AMenu::ShowRewardedThen(std::function<void(bool)> onResult) {
  if (AdOnScreen()) return;
  if (KXMANAGER && KXMANAGER->adsManager) {
    KXMANAGER->adsManager->ShowRewarded(std::move(onResult));
    return;
  }
  sc::Log::Warning("Menu: no ads service; the reward is not granted");
  if (onResult) onResult(false);
}

}  // namespace Oxvale
