#pragma once
// Settings of the local stand-ins (content/Settings/StandIns.json). Every value has a default;
// a malformed file or a field of the wrong type or out of range is reported once and the
// default is kept.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace sc {

struct AdStandInSettings {
  double initDelay = 0.5;          // seconds until the SDK reports it is initialised
  double loadDelay = 1.0;          // seconds from Load to loaded / load failed
  double fillRate = 0.9;           // chance that a load finds an ad
  double displayFailureRate = 0;   // chance that a ready ad fails to display
  double interstitialLength = 5;   // seconds of countdown
  double rewardedLength = 5;       // seconds until the reward is granted
  double bannerRefresh = 30;       // seconds between banner refreshes while shown
  double revenueMin = 0.00002;     // USD per impression, uniform between min and max
  double revenueMax = 0.003;
  bool autoClose = false;          // close by itself when the countdown ends (bots, demos)
  std::string countryCode = "US";
  bool consentRegion = true;       // the user is where a consent dialog is required
  std::vector<std::string> networks{"LocalExchange", "LocalVideo", "LocalDirect"};
};

struct BiddingStandInSettings {
  double delay = 0.4;              // seconds until a bid request is answered
  double fillRate = 0.8;           // chance that a request gets a bid
  double priceMin = 0.5;           // CPM in USD
  double priceMax = 12;
};

struct AttributionStandInSettings {
  double connectDelay = 0.3;
  double deepLinkDelay = 1.0;      // seconds until the deferred deep link answer
  std::map<std::string, std::string> deferredDeepLink{{"is_first_session", "true"}};
};

struct SocialStandInSettings {
  double initDelay = 0.3;
  bool initSucceeds = true;
};

struct ApplicationSettings {
  std::string identifier = "com.sealcast.game";
  std::string version = "1.0.0";
  std::string installer = "local";
  std::string storePageUrl = "https://store.invalid/apps/";  // + application id
  std::string reachability = "wifi";  // "none", "carrier" or "wifi"
};

struct StandInSettings {
  ApplicationSettings application;
  AdStandInSettings ads;
  BiddingStandInSettings bidding;
  AttributionStandInSettings attribution;
  SocialStandInSettings social;

  // `source` names the file in log lines.
  static StandInSettings FromJson(const Json& j, const std::string& source);
  // Reads "Settings/StandIns" from the resource roots; defaults when absent or broken.
  static StandInSettings Load();
};

}  // namespace sc
