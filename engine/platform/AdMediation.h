#pragma once
// AdMediation: the interface of an ad mediation SDK (interstitial, rewarded and banner ads) and
// the slot of the implementation in use (AdMediation::Get). The platform system installs the
// local stand-in unless a real SDK was Set before the engine started.
//
// Every event is raised on the main thread, from Update (once per frame, after the behaviours'
// Update), in the order a real SDK reports them: for a shown full-screen ad Displayed, then
// RevenuePaid, any Clicked, for a rewarded ad RewardReceived once the ad was watched to the
// end, and Hidden when the player closes it. The SDK never changes the game's time scale or
// sound: the game decides what to pause.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/PlatformService.h"

namespace sc {

enum class AdFormat { Interstitial, Rewarded, Banner };
const char* AdFormatName(AdFormat f);  // "INTER", "REWARDED", "BANNER"

struct AdInfo {
  std::string adUnitId;
  AdFormat format = AdFormat::Interstitial;
  std::string networkName;
  std::string networkPlacement;
  std::string placement;
  std::string creativeId;
  double revenue = 0;             // USD, for this impression (RevenuePaid)
  std::string revenuePrecision;   // "estimated" or "exact"
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label = "coins";
  int amount = 1;
};

struct AdSdkConfiguration {
  std::string countryCode;          // two letters
  bool consentFlowApplies = false;  // the user is in a consent-required (GDPR) region
  bool testMode = false;
};

// The events of one format. Arguments start with the ad unit id.
struct AdFormatEvents {
  Event<const std::string&, const AdInfo&> onLoaded;
  Event<const std::string&, const AdError&> onLoadFailed;
  Event<const std::string&, const AdInfo&> onDisplayed;
  Event<const std::string&, const AdError&, const AdInfo&> onDisplayFailed;
  Event<const std::string&, const AdInfo&> onHidden;
  Event<const std::string&, const AdInfo&> onClicked;
  Event<const std::string&, const AdInfo&> onRevenuePaid;
  Event<const std::string&, const AdReward&, const AdInfo&> onRewardReceived;  // rewarded only
};

enum class BannerPosition { TopCenter, BottomCenter };

class AdMediation : public PlatformService {
 public:
  static AdMediation* Get() { return ServiceSlot<AdMediation>::Get(); }
  static void Set(std::unique_ptr<AdMediation> impl) { ServiceSlot<AdMediation>::Set(std::move(impl)); }

  // Before Initialize.
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetVerboseLogging(bool on) = 0;
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual void SetDoNotSell(bool doNotSell) = 0;
  // `sdkKey` comes from the configuration. onInitialized fires once, later, from Update.
  virtual void Initialize(const std::string& sdkKey) = 0;
  virtual bool IsInitialized() const = 0;
  virtual const AdSdkConfiguration& configuration() const = 0;

  // Parameters passed to the network for the next loads of a unit (e.g. a header bid).
  virtual void SetLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "") = 0;

  virtual void LoadRewarded(const std::string& adUnitId) = 0;
  virtual bool IsRewardedReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewarded(const std::string& adUnitId, const std::string& placement = "") = 0;

  // A created banner loads by itself, shows while ShowBanner holds and refreshes while shown.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position, const std::string& placement = "") = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void DestroyBanner(const std::string& adUnitId) = 0;

  // A full-screen ad (or the consent dialog) is on screen.
  virtual bool IsShowingFullScreen() const = 0;

  // The consent-management dialog for an existing user; `done(accepted)` is called when the
  // player leaves it (from Update), or at the next Update with the stored answer when no dialog
  // applies (outside the consent region, or before initialisation).
  virtual void ShowConsentDialog(std::function<void(bool accepted)> done) = 0;
  virtual bool hasUserConsent() const = 0;

  Event<const AdSdkConfiguration&> onInitialized;
  AdFormatEvents interstitial;
  AdFormatEvents rewarded;
  AdFormatEvents banner;
  AdFormatEvents& EventsOf(AdFormat f) { return f == AdFormat::Interstitial ? interstitial : f == AdFormat::Rewarded ? rewarded : banner; }
};

}  // namespace sc
