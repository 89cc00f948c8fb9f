#pragma once
// AdsManager: interstitial, rewarded and banner ads on the ad mediation SDK (facade property
// `adsManager`), with header bids on the first full-screen loads and the banner. While a
// full-screen ad is up the game's time scale is 0 and the music paused. Interstitials are
// rate-limited by an interval counted in real time; every paid impression is reported as
// "ad_impression", tiny revenues being summed until they reach a threshold.
#include <functional>
#include <map>
#include <string>

#include "engine/platform/AdMediation.h"
#include "engine/ui/Graphic.h"
#include "services/AnalyticsManager.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class KXConfig;

enum class BooleanOverride : int { NoOverride = 0, True = 1, False = 2 };

class AdsManager : public BaseManager {
  SC_OBJECT(AdsManager)
 public:
  static inline const std::string DATA_PRIVACY_URL = "https://www.oxvale.invalid/privacy-policy";
  static inline const std::string BANNER_PLACEMENT = "MY_BANNER_PLACEMENT";
  // Impressions below this many USD are summed before they are reported.
  static constexpr double MIN_REPORTED_REVENUE = 0.0001;
  // Game seconds before a failed load is tried again.
  static constexpr float RELOAD_DELAY = 2;

  sc::Ref<sc::ui::Image> iInterstitial;
  sc::Ref<sc::ui::Image> iBanner;
  bool rewardedVisible = false;
  bool interstitialVisible = false;
  std::function<void(bool)> aRewarded;
  std::function<void()> aInterstitial;
  float delayInterstitialOverride = -1;
  BooleanOverride rewardedResetDelayOverride = BooleanOverride::NoOverride;
  bool isInterstitialFirstLoad = true;
  bool isRewardedFirstLoad = true;
  bool isConsentFlowShown = false;
  int consentFlowStatus = 0;

  void Awake() override;
  void Update() override;

  // Shows an interstitial when one may be shown; otherwise runs `action` at once. The first
  // request of a run only arms the service.
  bool ShowInterstitial(std::function<void()> action = {}, float delay = -1, bool force = false);
  // Shows a rewarded ad; `action(granted)` runs when it closes, or at once with false when none
  // is ready or it cannot be shown.
  bool ShowRewarded(std::function<void(bool granted)> action);
  bool IsInterstitial(bool ignoreDelay = false) const;
  bool IsRewardedAdReady() const;
  bool IsRewardBasedVideo() const { return IsRewardedAdReady(); }
  bool IsInterstitialOrRewardedVisible() const { return rewardedVisible || interstitialVisible; }
  void HideBanner(bool hide);
  void DisplayGDPR();
  float GetInterstitialDelay() const;
  void TimeScaleOff();
  void TimeScaleOn();
  std::string GetAppTrackingStatus() const { return ""; }

  std::string GetInterstitialKey() const;
  std::string GetRewardedKey() const;
  std::string GetBannerKey() const;
  std::string GetBidderInterstitialKey() const;
  std::string GetBidderRewardedKey() const;
  std::string GetBidderBannerKey() const;
  std::string GetBidderAppId() const;

  AdData OnAdRevenuePaidEvent(const std::string& adUnitId, const sc::AdInfo& info) const;

  float delayInterstitial() const { return _delayInterstitial; }
  BooleanOverride bannerTransparencyOverride() const { return _bannerTransparencyOverride; }
  void SetBannerTransparencyOverride(BooleanOverride o);
  bool isEnableInterstitial() const { return _isEnableInterstitial; }
  bool isEnableRewarded() const { return _isEnableRewarded; }
  bool isEnableBanner() const { return _isEnableBanner; }
  bool bannerHidden() const { return _bannerHide; }
  bool canDisplayInterstitial() const { return _canDisplayInterstitial; }
  const std::map<std::string, double>& tooSmallRevenues() const { return _tooSmallRevenuesRR; }
  // The mediation platform's name, as analytics reports it.
  static std::string MediationName();

 private:
  const KXConfig* config() const;
  AnalyticsManager* analytics() const;
  void StartSdks();
  void OnSdkInitialized(const sc::AdSdkConfiguration& configuration);
  void InitializeInterstitial();
  void LoadFullScreen(const std::string& unit, const std::string& slot, bool& firstLoad, int& bidId,
                      void (sc::AdMediation::*load)(const std::string&));
  void LoadInterstitial();
  void InitializeRewarded();
  void LoadRewarded();
  void InitializeBanner();
  void CreateBanner();
  void ApplyBannerBackground();
  void ShowInterstitialNow();
  bool RewardedResetRule() const;
  void ResumeMusic();
  void PauseMusic();
  void ReportRevenue(const sc::AdInfo& info);
  void LogImpression(const sc::AdInfo& info, double amount);
  void PersistRevenues();

  bool _finishRewarded = false;
  float _delayInterstitial = 0;
  BooleanOverride _bannerTransparencyOverride = BooleanOverride::NoOverride;
  bool _isEnableRewarded = false, _isEnableInterstitial = false, _isEnableBanner = false;
  bool _bannerHide = true;
  bool _canDisplayInterstitial = false;
  bool _sdkInitialized = false;
  sc::AdSdkConfiguration _sdkConfiguration;
  float _onDisplayTimeScale = 0;
  bool _timeScaleSaved = false;
  std::map<std::string, double> _tooSmallRevenuesRR;
  int _interstitialBid = -1, _rewardedBid = -1, _bannerBid = -1;
};

// The cross-promotion box: registers itself and keeps its button off screen; it shows nothing.
struct AdJson {
  std::string game_key;
  int game_id = 0;
  int video_id = 0;
  int device_id = 0;
  std::string link, video, name;
};

class Ads : public BaseManager {
  SC_OBJECT(Ads)
 public:
  sc::Ref<sc::GameObject> button;
  AdJson current;
  void Awake() override;
  void Show() {}
  void Hide() {}
  void Play() {}
  void Request() {}
};

// Request paths of the cross-promotion box; nothing in the game starts them.
class UtilsAds {
 public:
  // "ads/" + action with the box's identity, through the request service (values escaped).
  static std::string GetUrl(const std::string& action, const AdJson& ad);
  static void Send(const std::string& action, const AdJson& ad, std::function<void(const std::optional<std::string>&)> done = {});
};

}  // namespace Oxvale::Brisklib
