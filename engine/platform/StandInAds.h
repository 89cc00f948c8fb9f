#pragma once
// The local stand-in of the ad mediation SDK. Loads take `loadDelay` seconds of real time and
// find an ad with probability `fillRate`; a shown full-screen ad covers the screen with an
// overlay (dim background, a panel labelled "AD", a countdown and a close button hit-tested with
// pointer input). A rewarded ad grants its reward when the countdown ends; closing it earlier
// hides it without a reward. Randomness comes from the engine seed. Every call and event is
// appended to <dataDir>/standins/ads.jsonl.
#include <cstdint>
#include <deque>
#include <optional>
#include <random>

#include "engine/core/Math.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/StandInSettings.h"
#include "engine/platform/StandInSupport.h"

namespace sc {

class StandInAdMediation : public AdMediation {
 public:
  StandInAdMediation(const AdStandInSettings& settings, uint64_t seed);
  const char* serviceName() const override { return "ads"; }
  AdStandInSettings& settings() { return settings_; }

  void SetUserId(const std::string& userId) override;
  void SetVerboseLogging(bool on) override;
  void SetHasUserConsent(bool consent) override;
  void SetDoNotSell(bool doNotSell) override;
  void Initialize(const std::string& sdkKey) override;
  bool IsInitialized() const override { return initialized_; }
  const AdSdkConfiguration& configuration() const override { return config_; }
  void SetLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;

  void LoadInterstitial(const std::string& adUnitId) override { Load(adUnitId, AdFormat::Interstitial); }
  bool IsInterstitialReady(const std::string& adUnitId) const override { return IsReady(adUnitId, AdFormat::Interstitial); }
  void ShowInterstitial(const std::string& adUnitId, const std::string& placement) override { Show(adUnitId, AdFormat::Interstitial, placement); }
  void LoadRewarded(const std::string& adUnitId) override { Load(adUnitId, AdFormat::Rewarded); }
  bool IsRewardedReady(const std::string& adUnitId) const override { return IsReady(adUnitId, AdFormat::Rewarded); }
  void ShowRewarded(const std::string& adUnitId, const std::string& placement) override { Show(adUnitId, AdFormat::Rewarded, placement); }

  void CreateBanner(const std::string& adUnitId, BannerPosition position, const std::string& placement) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  void DestroyBanner(const std::string& adUnitId) override;

  bool IsShowingFullScreen() const override { return showing_.has_value() || consent_.has_value(); }
  void ShowConsentDialog(std::function<void(bool accepted)> done) override;
  bool hasUserConsent() const override { return hasConsent_; }

  void Update(float unscaledDt) override;
  void Render() override;

  // Screen layout of the overlays, in pixels with a bottom-left origin (x, y, w, h).
  struct AdLayout {
    Vec4 screen, panel, label, countdown, progress, closeButton;
  };
  struct ConsentLayout {
    Vec4 screen, panel, title, accept, decline;
  };
  static AdLayout LayoutAd(int screenW, int screenH);
  static ConsentLayout LayoutConsent(int screenW, int screenH);
  static Vec4 LayoutBanner(int screenW, int screenH, BannerPosition position);

  // The full-screen ad on screen: seconds left on its countdown, or a negative value if none.
  double countdownRemaining() const;
  bool consentDialogVisible() const { return consent_.has_value(); }
  bool bannerVisible(const std::string& adUnitId) const;

 private:
  enum class UnitState { Empty, Loading, Ready, Showing };
  struct Unit {
    std::string id;
    AdFormat format = AdFormat::Interstitial;
    UnitState state = UnitState::Empty;
    AdInfo info;
    std::map<std::string, std::string> extras;
    uint64_t token = 0;  // answers to an older load are ignored
    // Banner only.
    bool created = false, shown = false, loaded = false;
    BannerPosition position = BannerPosition::BottomCenter;
    double refreshIn = 0;
  };
  struct Showing {
    std::string unitId;
    AdFormat format = AdFormat::Interstitial;
    double elapsed = 0, length = 0;
    bool displayed = false;       // Displayed was raised
    bool failed = false;          // reports a display failure instead
    bool rewardGranted = false;
    bool pressOnClose = false, pressOnAd = false;
  };
  struct Consent {
    std::function<void(bool)> done;
    int pressed = -1;  // 0 accept, 1 decline
  };

  Unit& UnitOf(const std::string& id, AdFormat format);
  const Unit* FindUnit(const std::string& id, AdFormat format) const;
  void Load(const std::string& id, AdFormat format);
  bool IsReady(const std::string& id, AdFormat format) const;
  void Show(const std::string& id, AdFormat format, const std::string& placement);
  void FillAd(Unit& u);
  void LoadBanner(Unit& u);
  void Impression(Unit& u);  // revenue paid for the ad in `u`
  void CloseFullScreen();
  void HandlePointer();
  void Record(Json j);
  static Json InfoJson(const AdInfo& i);

  AdStandInSettings settings_;
  std::mt19937_64 rng_;
  DelayQueue queue_;
  AdSdkConfiguration config_;
  bool initialized_ = false, initializing_ = false, verbose_ = false, hasConsent_ = false, doNotSell_ = false;
  std::string userId_;
  std::deque<Unit> units_;  // deque: references stay valid as units are added
  std::map<std::string, std::map<std::string, std::string>> extras_;
  std::optional<Showing> showing_;
  std::optional<Consent> consent_;
  uint64_t nextToken_ = 1;
};

}  // namespace sc
