/*
 * Collects what happens during a play session and posts it as one JSON record when the session
 * ends. Start fills the device and game part and opens a session, and gameplay calls and ad events
 * then add to it. Update sorts frame times into loading, with-ad and without-ad buckets for the
 * fps figures. Going to the background ends and sends the session, and coming back opens a new one
 * under a new key. The AppData object outlives the sessions, while the SessionData inside it is
 * replaced each time.
 */
#include "services/AnalyticsManager.h"

#include <charconv>
#include <cmath>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Guid.h"
#include "engine/platform/LocalNotifications.h"
#include "services/ABTestingManager.h"
#include "services/AdsManager.h"
#include "services/KXDataManager.h"
#include "services/KXManager.h"
#include "services/MmpManager.h"
#include "services/RequestManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(AnalyticsManager, KXAnalyticsService) {}

namespace {
// A missing value becomes JSON null, so it stays distinct from an empty string.
OrderedJson Str(const std::optional<std::string>& s) { return s ? OrderedJson(*s) : OrderedJson(nullptr); }
// A float written with its shortest decimal text, not the digits of its double widening.
OrderedJson Num(float f) {
  // JSON has no notation for NaN or infinity, so both are written as 0.
  if (!std::isfinite(f)) return 0;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  // For 0.1f this yields 0.1 where widening to double would give 0.10000000149. to_chars writes no
  // terminator, so the string ends at r.ptr.
  return OrderedJson::parse(std::string(buf, r.ptr));
}
OrderedJson AdList(const std::vector<AdData>& v) {
  OrderedJson a = OrderedJson::array();
  for (const AdData& d : v) a.push_back(d.ToJson());
  return a;
}
const KXConfig* Config() {
  KXManager* m = KXManager::instance.get();
  return m ? m->kxConfig.get() : nullptr;
}
std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for negative values, which a plain char can
  // hold.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

OrderedJson AdData::ToJson() const {
  OrderedJson j;
  j["revenue"] = Num(revenue);
  j["country_code"] = Str(country_code);
  j["currency"] = Str(currency);
  j["network_name"] = Str(network_name);
  j["ad_unit_id"] = Str(ad_unit_id);
  j["network_placement"] = Str(network_placement);
  j["placement"] = Str(placement);
  j["creative_id"] = Str(creative_id);
  return j;
}

OrderedJson GameData::ToJson() const {
  OrderedJson j;
  j["level"] = level;
  j["score"] = Num(score);
  j["status"] = status;
  j["playtime"] = playtime;
  return j;
}

OrderedJson AttributionData::ToJson() const {
  OrderedJson j;
  j["is_init"] = is_init;
  j["advertising_id"] = Str(advertising_id);
  j["ad_network"] = Str(ad_network);
  j["campaign_id"] = Str(campaign_id);
  j["campaign_name"] = Str(campaign_name);
  j["site_id"] = Str(site_id);
  j["referrer"] = Str(referrer);
  j["deferred_deeplink_url"] = Str(deferred_deeplink_url);
  j[clickedKey] = clicked_link;
  j["is_first_session"] = is_first_session;
  return j;
}

OrderedJson SessionData::ToJson() const {
  OrderedJson j;
  j["key"] = key;
  j["is_first"] = is_first;
  j["is_consent_flow_shown"] = is_consent_flow_shown;
  j["consent_flow_status"] = consent_flow_status;
  j["nb_start"] = nb_start;
  j["nb_win"] = nb_win;
  j["nb_lose"] = nb_lose;
  j["playtime"] = playtime;
  j["time_load"] = time_load;
  j["time_no_ads"] = time_no_ads;
  j["time_ads"] = time_ads;
  j["fps"] = fps;
  j["fps_no_ads"] = fps_no_ads;
  j["fps_ads"] = fps_ads;
  j["app_tracking_status"] = app_tracking_status;
  j["push_notif_status"] = push_notif_status;
  // The key itself varies: FillSessionIdentity sets it to the attribution partner's name in lower
  // case. Without attribution data the key is still written, with null.
  j[attributionKey] = attribution ? attribution->ToJson() : OrderedJson(nullptr);
  j["bundleID"] = bundleID;
  j["mmp"] = mmp;
  j["mediation"] = mediation;
  j["installerName"] = installerName;
  // Created as an object explicitly, so a session without events is written as {} and not as null.
  // The games array below follows the same idea.
  OrderedJson ev = OrderedJson::object();
  for (const auto& [k, v] : events) ev[k] = v;
  j["events"] = ev;
  OrderedJson g = OrderedJson::array();
  for (const auto& game : games) g.push_back(game->ToJson());
  j["games"] = g;
  j["ads_interstitial"] = AdList(ads_interstitial);
  j["ads_rewarded"] = AdList(ads_rewarded);
  j["ads_banner"] = AdList(ads_banner);
  j["ads_inapp"] = AdList(ads_inapp);
  return j;
}

OrderedJson AppData::ToJson() const {
  OrderedJson j;
  j["device_key"] = Str(device_key);
  j["device_platform"] = device_platform;
  j["device_advertising_id"] = Str(device_advertising_id);
  j["device_model"] = Str(device_model);
  j["device_os_version"] = Str(device_os_version);
  j["device_memory_size"] = device_memory_size;
  j["device_processor_count"] = device_processor_count;
  j["device_processor_frequency"] = device_processor_frequency;
  j["device_processor_type"] = Str(device_processor_type);
  j["game_key"] = Str(game_key);
  j["game_version"] = Str(game_version);
  j["game_ab_testing"] = Str(game_ab_testing);
  j["sdk_version"] = Str(sdk_version);
  j["session"] = session ? session->ToJson() : OrderedJson(nullptr);
  return j;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int AnalyticsManager::RoundEven(double v) { return int(std::nearbyint(v)); }

void AnalyticsManager::Awake() {
  if (KXManager* m = kxManager()) m->analyticsManager = sc::Ref<KXAnalyticsService>(this);
  else sc::Log::Warning("[Brisklib] AnalyticsManager : no facade to register with");
}

void AnalyticsManager::Start() {
  KXManager* m = kxManager();
  const KXConfig* c = Config();
  _appData = std::make_unique<AppData>();
  AppData& a = *_appData;
  a.device_key = c ? c->deviceKey() : sc::Device::deviceUniqueIdentifier();
  a.device_platform = int(e_Platforms::Android);
  a.device_advertising_id = m && m->dataManager ? m->dataManager->GetAdvertisingId() : "";
  a.device_model = sc::Device::model();
  a.device_os_version = sc::Device::operatingSystem();
  a.device_memory_size = sc::Device::systemMemorySize();
  a.device_processor_count = sc::Device::processorCount();
  a.device_processor_frequency = sc::Device::processorFrequency();
  a.device_processor_type = sc::Device::processorType();
  if (c) a.game_key = c->gameKxId;
  a.game_version = sc::Application::version();
  a.game_ab_testing = m && m->abTestingManager ? m->abTestingManager->GetPlayerSample() : "";
  a.sdk_version = KXConfig::VERSION;
  OpenSession();
  // Until this is set, pause and quit callbacks are ignored, since there is no complete record to
  // send yet.
  _onStart = true;
}

bool AnalyticsManager::FullScreenAdVisible() const {
  KXManager* m = kxManager();
  return m && m->adsManager && m->adsManager->IsInterstitialOrRewardedVisible();
}

void AnalyticsManager::Update() {
  const float dt = sc::Time::unscaledDeltaTime();
  // The first TIME_LOAD_NB frames count as loading time and stay out of the fps buckets, where
  // slow start-up frames would pull the average down.
  if (_timeNb < TIME_LOAD_NB) {
    _timeLoad += dt;
    ++_timeNb;
    return;
  }
  const bool ads = FullScreenAdVisible();
  float& time = ads ? _fpsAdsTime : _fpsNoAdsTime;
  int& nb = ads ? _fpsAdsNb : _fpsNoAdsNb;
  if (_pauseToSubtract > 0) {
    // This frame's real duration spans the trip to the background: it does not count, and the
    // pause comes off the bucket it would have gone into, never below what the frame added.
    time += std::max(0.0f, dt - _pauseToSubtract);
    _pauseToSubtract = 0;
    return;
  }
  time += dt;
  ++nb;
}

void AnalyticsManager::FillSessionIdentity(SessionData& s) {
  KXManager* m = kxManager();
  const KXConfig* c = Config();
  s.bundleID = sc::Application::identifier();
  s.installerName = sc::Device::installerName();
  s.mediation = Upper(AdsManager::MediationName());
  auto* mmp = m ? dynamic_cast<MmpManager*>(m->mmpManager.get()) : nullptr;
  AttributionManager* partner = mmp ? mmp->attributionManager.get() : nullptr;
  s.attributionKey = Lower(AttributionManager::PartnerName());
  s.attribution = partner ? partner->attributionData : nullptr;
  // Empty unless the config turns attribution on, even though the partner's data above is attached
  // whenever it exists.
  s.mmp = c && c->MmpAttribution ? Upper(AttributionManager::PartnerName()) : "";
}

void AnalyticsManager::OpenSession() {
  if (!_appData) {
    // A call before the first frame: the record's device part is filled at the first frame.
    _appData = std::make_unique<AppData>();
  }
  auto s = std::make_unique<SessionData>();
  s->key = sc::Guid::NewGuid();
  FillSessionIdentity(*s);
  // SessionEnd measures the session's playtime from this moment.
  _sessionPlaytime = sc::Time::time();
  _appData->session = std::move(s);
}

// Opens a session when none exists, so callers can add to the result without a check. The
// reference becomes invalid once SessionEnd drops the session.
SessionData& AnalyticsManager::GetSession() {
  if (!_appData || !_appData->session) OpenSession();
  return *_appData->session;
}

void AnalyticsManager::SessionStart() {
  // Leaves an open session alone, so a resume without a preceding end does not discard collected
  // data.
  if (_appData && _appData->session) return;
  OpenSession();
  DebugSession();
}

// Result in milliseconds: a start time 2.5 seconds ago gives 2500.
int AnalyticsManager::GetPlaytime(float t) const { return int((sc::Time::time() - t) * 1000.0f); }

// Total frames over total time, not the mean of the two rates. With 600 frames in 10 seconds and
// 60 in 2 seconds it gives 660 / 12 = 55, where averaging 60 and 30 would give 45.
float AnalyticsManager::GetFps() const {
  const float t = _fpsNoAdsTime + _fpsAdsTime;
  const int n = _fpsNoAdsNb + _fpsAdsNb;
  return t > 0 && n > 0 ? float(n) / t : 0;
}
float AnalyticsManager::GetFpsNoAds() const { return _fpsNoAdsTime > 0 && _fpsNoAdsNb > 0 ? float(_fpsNoAdsNb) / _fpsNoAdsTime : 0; }
float AnalyticsManager::GetFpsAds() const { return _fpsAdsTime > 0 && _fpsAdsNb > 0 ? float(_fpsAdsNb) / _fpsAdsTime : 0; }

void AnalyticsManager::OnGameStarted(int level) {
  SessionData& s = GetSession();
  // A level abandoned for a new one gets its playtime here and keeps the status it had, as no
  // finish call will follow for it.
  if (_gameD) _gameD->playtime = GetPlaytime(_gamePlaytime);
  _gameD = std::make_shared<GameData>();
  _gameD->level = level;
  _gamePlaytime = sc::Time::time();
  // The list and _gameD share one object, so what OnGameFinished writes later shows up in the
  // session record.
  s.games.push_back(_gameD);
  s.nb_start += 1;
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
  if (!_gameD) return;
  SessionData& s = GetSession();
  _gameD->score = score;
  _gameD->playtime = GetPlaytime(_gamePlaytime);
  // nb_start holds games started but not finished. After three starts, one win and one loss it is
  // 1, next to nb_win 1 and nb_lose 1.
  s.nb_start -= 1;
  if (win) {
    _gameD->status = "WIN";
    s.nb_win += 1;
  } else {
    _gameD->status = "LOSE";
    s.nb_lose += 1;
  }
  _gameD = nullptr;
  DebugSession();
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
  // A key seen for the first time starts from zero, so repeated calls add up within the session.
  GetSession().events[key] += amount;
  DebugSession();
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
  // Ids outside 0 to 63 are logged and dropped. Id 7 becomes the event "custom_event_7".
  if (key < 0 || key > 63) {
    sc::Log::Error("[Analytics Manager] The custom event ID  you are trying to send is out of bounds. Please have it between 0 and 63 included");
    return;
  }
  AddEvent("custom_event_" + std::to_string(key), amount);
}

std::string AnalyticsManager::GetAppJson() const { return _appData ? sc::JsonText(_appData->ToJson()) : "null"; }
std::string AnalyticsManager::GetSessionJson() const {
  return _appData && _appData->session ? sc::JsonText(_appData->session->ToJson()) : "null";
}

std::string AnalyticsManager::GetUrlEmpty(const std::string& action) const { return RequestManager::GetUrlEmptyStatic("analytics/" + action); }

// Refreshes the values that may have changed since the session opened, sends the record and then
// drops the session. The order matters: the JSON text must be built before the reset.
void AnalyticsManager::SessionEnd() {
  if (!_appData) return;
  KXManager* m = kxManager();
  SessionData& s = GetSession();
  _appData->device_advertising_id = m && m->dataManager ? m->dataManager->GetAdvertisingId() : "";
  s.is_first = m && m->IsFirstTimeAppLaunched();
  if (m && m->adsManager) {
    s.is_consent_flow_shown = m->adsManager->isConsentFlowShown;
    s.consent_flow_status = m->adsManager->consentFlowStatus;
  }
  s.playtime = GetPlaytime(_sessionPlaytime);
  s.time_load = RoundEven(_timeLoad);
  s.time_ads = RoundEven(_fpsAdsTime);
  s.time_no_ads = RoundEven(_fpsNoAdsTime);
  s.fps = RoundEven(GetFps());
  s.fps_ads = RoundEven(GetFpsAds());
  s.fps_no_ads = RoundEven(GetFpsNoAds());
  s.app_tracking_status = "";
  s.push_notif_status = "";
  // A game still running has no playtime yet, so it is measured up to now before the record
  // leaves.
  if (!s.games.empty() && s.games.back()->playtime == 0) s.games.back()->playtime = GetPlaytime(_gamePlaytime);
  const std::string body = GetAppJson();
  if (m && m->requestManager) m->requestManager->SendPost(GetUrlEmpty("session"), body);
  else sc::Log::Warning("[Brisklib] AnalyticsManager : no request service; session record not sent");
  DebugSession();
  _appData->session.reset();
  // The running game went out with this record. Clearing it makes a later OnGameFinished return
  // early, so it cannot lower the next session's nb_start.
  _gameD = nullptr;
}

// The record is sent on the way to the background, because the system may end the app there
// without a further callback.
void AnalyticsManager::OnApplicationPause(bool paused) {
  if (!_onStart) return;
  if (paused) {
    SessionEnd();
    pauseTime = sc::LocalNotifications::Now();
    return;
  }
  SessionStart();
  // If the clock was set back during the pause the difference is negative; it is raised to zero so
  // that it cannot lengthen the next frame.
  const double away = double(sc::LocalNotifications::Now() - pauseTime);
  _pauseToSubtract = float(std::max(0.0, away));
  // A pause measured as zero still makes the next frame the one that spans it.
  if (_pauseToSubtract <= 0) _pauseToSubtract = 1e-6f;
}

void AnalyticsManager::OnApplicationQuit() {
  KXAnalyticsService::OnApplicationQuit();
  // A pause before the quit has already sent and dropped the session. Without this check
  // GetSession would open an empty one and send that too.
  if (!_onStart || !_appData || !_appData->session) return;
  SessionEnd();
  // The engine drops transfers in flight when it shuts down; let the record leave first.
  if (KXManager* m = kxManager(); m && m->requestManager) m->requestManager->Flush(2.0);
}

void AnalyticsManager::DebugSession() const {
  // The JSON text is built only when the switch is on, so the frequent calls cost little
  // otherwise.
  if (SHOW_DEBUG) sc::Log::Debug("DebugSession " + GetSessionJson());
}

}  // namespace Oxvale::Brisklib
