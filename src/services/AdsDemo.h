#pragma once
// AdsDemo: a demo screen for the ad service (content/Scenes/AdsDemo.json): buttons that ask for
// an interstitial and a rewarded ad and a line that tells what came back. `autoShow` asks for
// one by itself after `autoDelay` real seconds, for unattended screenshots.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class AdsDemo : public BaseManager {
  SC_OBJECT(AdsDemo)
 public:
  sc::Ref<sc::ui::Button> bInterstitial;
  sc::Ref<sc::ui::Button> bRewarded;
  sc::Ref<sc::ui::Text> tResult;
  std::string autoShow;  // "", "interstitial" or "rewarded"
  float autoDelay = 3;

  void Start() override;
  void Update() override;
  void ShowInterstitial();
  void ShowRewarded();

 private:
  void Say(const std::string& line);
  int _interstitials = 0, _rewards = 0, _noRewards = 0;
};

}  // namespace Oxvale::Brisklib
