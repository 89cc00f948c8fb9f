#pragma once
// KXConfig: the service library's configuration asset, authored in content/KXConfigData.json and
// loaded as a resource. It holds the service switches, ad unit keys, the notification list and
// the A/B settings. Fields missing from the file keep the fresh values written here.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "services/KXLogCategories.h"

namespace Oxvale::Brisklib {

// One notification the game schedules by itself.
struct Notification {
  std::string key;
  std::string title;
  std::string message;
  int minutes = 0;
  bool repeats = false;
  bool optionAlert = false;
  bool optionSound = false;
  bool optionBadge = false;
  int numberBadge = 0;
  static void Reflect(sc::TypeBuilder<Notification>& t);
};

class KXConfig : public sc::Object {
 public:
  static inline const std::string VERSION = "2.1.0";

  std::string gameKxId;
  bool Vibration = false;
  bool VibrationDebugLog = false;
  bool SoundEffect = false;
  bool SoundMusic = false;
  bool NotifAuthorizationAlert = true;
  bool NotifAuthorizationBadge = true;
  bool NotifAuthorizationSound = true;
  std::vector<Notification> NotificationsAuto;
  unsigned int ABVersion = 1;
  std::string ABForcedSample;
  std::vector<std::string> ABSamples;
  bool ABDebugLog = true;
  bool UseBanners = true;
  bool UseBannersInEditor = true;
  bool TransparentBannerBackground = false;
  float InterstitialInterval = 20;
  bool rewardedResetDelay = false;
  KXLogCategories activeLogs = KXLogCategories::None;
  std::string Name;
  std::string SocialAppId;
  std::string SocialClientToken;
  std::string appleId;
  bool MmpAttribution = true;
  std::string AdNetworkAndroidAppId;
  std::string AdNetworkIosAppId;
  std::string AndroidInterstitial, AndroidRewarded, AndroidBanner;
  std::string IosInterstitial, IosRewarded, IosBanner;
  std::string BidderAndroidAppID, BidderAndroidInterstitial, BidderAndroidRewarded, BidderAndroidBanner;
  std::string BidderIosAppID, BidderIosInterstitial, BidderIosRewarded, BidderIosBanner;
  // The attribution partner's API key (a secret: never logged).
  std::string AttributionApiKey;
  // Bases of the publisher's web API, each followed by the version number. Store builds use the
  // production base only, and only over TLS.
  std::string ApiUrlProd = "https://api.oxvale.invalid/v";
  std::string ApiUrlDev = "http://dev.oxvale.invalid/v";

  static void Reflect(sc::TypeBuilder<KXConfig>& t);

  // "[Brisklib][CONFIG]" + msg, as a warning.
  static void LogWarning(const std::string& msg);
  // The platform's unique device identifier.
  std::string deviceKey() const;
  // The application's bundle identifier (despite the name).
  std::string GetAndroidId() const;
  // The asset "KXConfigData" from the resources; null (with a log line) when missing.
  static KXConfig* Create();

  // Reads a configuration from JSON; unknown or mistyped fields are reported and skipped.
  static std::unique_ptr<KXConfig> FromJson(const sc::Json& j, const std::string& file);
};

}  // namespace Oxvale::Brisklib
