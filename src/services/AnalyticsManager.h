#pragma once
// AnalyticsManager: the publisher's session analytics (facade property `analyticsManager`). One
// session record per foreground period: device, game, games with outcome and playtime, frame
// rate and time with and without a full-screen ad, ad impressions and event counters. The
// record is posted as JSON to "analytics/session" when the application goes to the background
// or quits. Game time is scaled time; the frame accumulators use real time.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/KXAnalyticsService.h"

namespace Oxvale::Brisklib {

using OrderedJson = nlohmann::ordered_json;

struct AdData {
  float revenue = 0;
  std::optional<std::string> country_code, currency, network_name, ad_unit_id, network_placement, placement, creative_id;
  OrderedJson ToJson() const;
};

struct GameData {
  int level = 0;
  float score = 0;
  std::string status = "START";
  int playtime = 0;
  OrderedJson ToJson() const;
};

// The attribution partner's record, carried by every session (shared, so later fills show).
struct AttributionData {
  bool is_init = false;
  std::optional<std::string> advertising_id, ad_network, campaign_id, campaign_name, site_id, referrer, deferred_deeplink_url;
  // Key of the clicked-link flag: "clicked_" + the partner's name in lower case + "_link".
  std::string clickedKey = "clicked_link";
  bool clicked_link = false;
  bool is_first_session = false;
  OrderedJson ToJson() const;
};

struct SessionData {
  std::string key;
  bool is_first = false;
  bool is_consent_flow_shown = false;
  int consent_flow_status = 0;
  int nb_start = 0, nb_win = 0, nb_lose = 0;
  int playtime = 0;
  int time_load = 0, time_no_ads = 0, time_ads = 0;
  int fps = 0, fps_no_ads = 0, fps_ads = 0;
  std::string app_tracking_status, push_notif_status;
  // Key under which the attribution record is written (the partner's name in lower case).
  std::string attributionKey;
  std::shared_ptr<AttributionData> attribution;
  std::string bundleID, mmp, mediation, installerName;
  std::map<std::string, int> events;
  std::vector<std::shared_ptr<GameData>> games;
  std::vector<AdData> ads_interstitial, ads_rewarded, ads_banner, ads_inapp;
  OrderedJson ToJson() const;
};

struct AppData {
  std::optional<std::string> device_key;
  int device_platform = 0;
  std::optional<std::string> device_advertising_id, device_model, device_os_version;
  int device_memory_size = 0, device_processor_count = 0, device_processor_frequency = 0;
  std::optional<std::string> device_processor_type, game_key, game_version, game_ab_testing, sdk_version;
  std::unique_ptr<SessionData> session;
  OrderedJson ToJson() const;
};

class AnalyticsManager : public KXAnalyticsService {
  SC_OBJECT(AnalyticsManager)
 public:
  static inline bool SHOW_DEBUG = false;
  static constexpr int TIME_LOAD_NB = 10;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void OnGameStarted(int level = 1) override;
  void OnGameFinished(bool win, float score = 0) override;
  void AddEvent(const std::string& key, int amount = 1);
  void AddCustomEvent(int key, int amount = 1);
  void InterstitialShow() { AddEvent("interstitial_show"); }
  void InterstitialClick() { AddEvent("interstitial_click"); }
  void RewardedShow() { AddEvent("rewarded_show"); }
  void RewardedClick() { AddEvent("rewarded_click"); }
  void BannerShow() { AddEvent("banner_show"); }
  void BannerClick() { AddEvent("banner_click"); }
  void AddInterstitialData(const AdData& d) { GetSession().ads_interstitial.push_back(d); }
  void AddRewardedData(const AdData& d) { GetSession().ads_rewarded.push_back(d); }
  void AddBannerData(const AdData& d) { GetSession().ads_banner.push_back(d); }

  SessionData& GetSession();
  void SessionStart();
  void SessionEnd();
  std::string GetAppJson() const;
  std::string GetSessionJson() const;
  std::string GetUrlEmpty(const std::string& action) const;
  int GetPlaytime(float t) const;
  float GetFps() const;
  float GetFpsNoAds() const;
  float GetFpsAds() const;

  bool onStart() const { return _onStart; }
  const AppData* appData() const { return _appData.get(); }
  const GameData* currentGame() const { return _gameD.get(); }
  // The real-time accumulators (totals since the application started).
  float timeLoad() const { return _timeLoad; }
  float fpsNoAdsTime() const { return _fpsNoAdsTime; }
  int fpsNoAdsNb() const { return _fpsNoAdsNb; }
  float fpsAdsTime() const { return _fpsAdsTime; }
  int fpsAdsNb() const { return _fpsAdsNb; }
  // Rounds half to even, as the record's whole numbers are written.
  static int RoundEven(double v);

 private:
  void OpenSession();
  void FillSessionIdentity(SessionData& s);
  bool FullScreenAdVisible() const;
  void DebugSession() const;

  bool _onStart = false;
  std::unique_ptr<AppData> _appData;
  std::shared_ptr<GameData> _gameD;
  float _gamePlaytime = 0;
  float _sessionPlaytime = 0;
  float _timeLoad = 0;
  int _timeNb = 0;
  float _fpsNoAdsTime = 0;
  int _fpsNoAdsNb = 0;
  float _fpsAdsTime = 0;
  int _fpsAdsNb = 0;
  // Wall-clock seconds (the platform clock, replaceable in tests) of the last trip to the background.
  int64_t pauseTime = 0;
  // Real seconds spent in the background, taken off the first frame after the return.
  float _pauseToSubtract = 0;
};

}  // namespace Oxvale::Brisklib
