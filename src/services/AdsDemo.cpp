/*
 * Drives a small test screen that asks the ad service for interstitials and rewarded ads and
 * writes each outcome to a text line and the log. Start arms the service and wires the buttons and
 * the optional automatic request. Each request then hands AdsManager a callback that updates a
 * counter and the text.
 */
#include "services/AdsDemo.h"

#include "services/AdsManager.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(AdsDemo, BaseManager) {
  t.Field("bInterstitial", &AdsDemo::bInterstitial);
  t.Field("bRewarded", &AdsDemo::bRewarded);
  t.Field("tResult", &AdsDemo::tResult);
  t.Field("autoShow", &AdsDemo::autoShow);
  t.Field("autoDelay", &AdsDemo::autoDelay);
}

namespace {
AdsManager* Service() {
  KXManager* m = KXManager::instance.get();
  return m ? m->adsManager.get() : nullptr;
}
}  // namespace

void AdsDemo::Start() {
  AdsManager* ads = Service();
  if (!ads) {
    Say("No ads service on the service root");
    return;
  }
  // No waiting interval on a demo screen, and the run's first request arms the service.
  ads->delayInterstitialOverride = 0;
  ads->ShowInterstitial({}, -1, false);
  if (bInterstitial) bInterstitial->onClick.Subscribe(this, [this] { ShowInterstitial(); });
  if (bRewarded) bRewarded->onClick.Subscribe(this, [this] { ShowRewarded(); });
  if (autoShow == "interstitial") Invoke(autoDelay, [this] { ShowInterstitial(); }, true);
  else if (autoShow == "rewarded") Invoke(autoDelay, [this] { ShowRewarded(); }, true);
  Say("Loading ads...");
}

void AdsDemo::Update() {
  AdsManager* ads = Service();
  if (!ads || ads->IsInterstitialOrRewardedVisible()) return;
  // Comparing the text itself means that just the loading line is replaced, so an outcome already
  // written by a request stays on screen.
  if (tResult && tResult->text == "Loading ads..." && ads->IsRewardedAdReady()) Say("Ads ready");
}

void AdsDemo::ShowInterstitial() {
  AdsManager* ads = Service();
  if (!ads) return;
  // When no ad can be shown, AdsManager runs this callback before it returns, so the line written
  // after the call is the one that remains.
  const bool shown = ads->ShowInterstitial([this] {
    ++_interstitials;
    Say("Back from the interstitial (" + std::to_string(_interstitials) + ")");
  }, -1, true);
  if (!shown) Say("No interstitial ready yet");
}

void AdsDemo::ShowRewarded() {
  AdsManager* ads = Service();
  if (!ads) return;
  ads->ShowRewarded([this](bool granted) {
    (granted ? _rewards : _noRewards)++;
    Say(granted ? "Reward granted (" + std::to_string(_rewards) + ")" : "No reward (" + std::to_string(_noRewards) + ")");
  });
}

void AdsDemo::Say(const std::string& line) {
  if (tResult) tResult->text = line;
  sc::Log::Info("[AdsDemo] " + line);
}

}  // namespace Oxvale::Brisklib
