/*
 * Keeps player progress, settings and ad milestones in the key-value store behind ADataManager; no
 * stored value is cached here, so getters read the store afresh. Awake hands the component to the
 * facade, which uses it for launch and game counts. Ad and level counts feed CheckMmpEvent, which
 * reports milestones through the facade's measurement service and remembers which were sent. The
 * display settings can be read without an instance and announce changes through one shared event.
 */
#include "services/KXDataManager.h"

#include <algorithm>
#include <chrono>

#include "engine/audio/AudioListener.h"
#include "engine/core/WallClock.h"
#include "engine/platform/OutsideSdks.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(KXDataManager, BaseManager) {}

void KXDataManager::Awake() {
  if (KXManager* m = kxManager()) m->dataManager = sc::Ref<KXDataManager>(this);
  else sc::Log::Warning("[Brisklib] KXDataManager : no facade to register with");
  // Written on the first run only and kept afterwards, so it marks the point from which
  // GetDiffTimestamp counts.
  if (!ADataManager::HasKey(TIMESTAMP)) ADataManager::SetInt(TIMESTAMP, GetTimestamp());
}

void KXDataManager::OnApplicationPause(bool paused) {
  if (paused) ADataManager::ForceSave();
}

void KXDataManager::OnApplicationQuit() {
  BaseManager::OnApplicationQuit();
  ADataManager::ForceSave();
}

int KXDataManager::GetTimestamp() const {
  return int(sc::WallClock::NowSeconds());
}

// Seconds since the first-run stamp: stamped at 1000 and read at 1090 gives 90. With no stamp
// stored yet, the default 0 makes this the whole clock value.
int KXDataManager::GetDiffTimestamp() const { return GetTimestamp() - ADataManager::GetInt(TIMESTAMP, 0); }

int KXDataManager::GetPlayerLaunchCount() const { return ADataManager::GetInt(PLAYER_LAUNCH_COUNT, 0); }
void KXDataManager::SetPlayerLaunchCount(int amount) { ADataManager::SetInt(PLAYER_LAUNCH_COUNT, amount); }
void KXDataManager::IncrementPlayerLaunchCount() { SetPlayerLaunchCount(GetPlayerLaunchCount() + 1); }
int KXDataManager::GetPlayerGameCount() const { return ADataManager::GetInt(PLAYER_GAME_COUNT, 0); }
void KXDataManager::SetPlayerGameCount(int amount) { ADataManager::SetInt(PLAYER_GAME_COUNT, amount); }
void KXDataManager::IncrementPlayerGameCount() { SetPlayerGameCount(GetPlayerGameCount() + 1); }

std::string KXDataManager::GetAdvertisingId() const { return ADataManager::GetString(ADVERTISING_ID, ""); }
void KXDataManager::SetAdvertisingId(const std::string& id) { ADataManager::SetString(ADVERTISING_ID, id); }
bool KXDataManager::GetIosConsentFlowShown() const { return ADataManager::GetBool(IOS_CONSENT_SHOWN, false); }
void KXDataManager::SetIosConsentFlowShown() { ADataManager::SetBool(IOS_CONSENT_SHOWN, true); }

// Flips a setting kept as 1 or 0 and returns the new state. The default has to be the one the
// matching getter uses: with nothing stored and default 1 the setting reads as on, so the first
// toggle stores 0 and returns false.
bool KXDataManager::Toggle(const std::string& key, int defaultValue) {
  // Anything but 1 reads as off, so a stray value toggles to on.
  bool now = ADataManager::GetInt(key, defaultValue) == 1;
  ADataManager::SetInt(key, now ? 0 : 1);
  return !now;
}

bool KXDataManager::GetVibration() const { return ADataManager::GetInt(VIBRATION, DEFAULT_VIBRATION) == 1; }
void KXDataManager::ToggleVibration() { Toggle(VIBRATION, DEFAULT_VIBRATION); }
void KXDataManager::SetVibration(bool enable) { ADataManager::SetInt(VIBRATION, enable ? 1 : 0); }
bool KXDataManager::GetSoundEffect() const { return ADataManager::GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1; }
void KXDataManager::ToggleSoundEffect() { Toggle(SOUNDEFFECT, DEFAULT_SOUNDEFFECT); }
void KXDataManager::SetSoundEffect(bool enable) { ADataManager::SetInt(SOUNDEFFECT, enable ? 1 : 0); }
bool KXDataManager::GetSoundMusic() const { return ADataManager::GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1; }
void KXDataManager::ToggleSoundMusic() { Toggle(SOUNDMUSIC, DEFAULT_SOUNDMUSIC); }
void KXDataManager::SetSoundMusic(bool enable) { ADataManager::SetInt(SOUNDMUSIC, enable ? 1 : 0); }

bool KXDataManager::GetCameraShake() { return ADataManager::GetInt(CAMERA_SHAKE, DEFAULT_CAMERA_SHAKE) == 1; }
void KXDataManager::ToggleCameraShake() {
  Toggle(CAMERA_SHAKE, DEFAULT_CAMERA_SHAKE);
  // Raised after the store is written, so a listener that reads the setting back sees the new
  // value; the other display toggles keep the same order.
  onDisplaySettings().Raise();
}
bool KXDataManager::GetColorBlind() { return ADataManager::GetInt(COLOR_BLIND, DEFAULT_COLOR_BLIND) == 1; }
void KXDataManager::ToggleColorBlind() {
  Toggle(COLOR_BLIND, DEFAULT_COLOR_BLIND);
  onDisplaySettings().Raise();
}
bool KXDataManager::GetLargePad() { return ADataManager::GetInt(LARGE_PAD, DEFAULT_LARGE_PAD) == 1; }
void KXDataManager::ToggleLargePad() {
  Toggle(LARGE_PAD, DEFAULT_LARGE_PAD);
  onDisplaySettings().Raise();
}
int KXDataManager::GetMasterVolume() {
  // A stored value off the steps (an older build, a hand-edited save) snaps to the nearest one.
  const int v = std::clamp(ADataManager::GetInt(MASTER_VOLUME, DEFAULT_MASTER_VOLUME), 0, 100);
  // Adding 12 before the whole-number division rounds to the nearest multiple of 25: 62 gives 74 /
  // 25 = 2, so 50, and 63 gives 75 / 25 = 3, so 75.
  return (v + 12) / 25 * 25;
}
void KXDataManager::CycleMasterVolume() {
  const int v = GetMasterVolume();
  // Steps from the snapped value, so a stored 60 counts as 50 and moves to 25, and storing the
  // result puts the setting back on the steps.
  ADataManager::SetInt(MASTER_VOLUME, v == 0 ? 100 : v - 25);
  ApplyMasterVolume();
  onDisplaySettings().Raise();
}
void KXDataManager::ApplyMasterVolume() { sc::AudioListener::SetVolume(float(GetMasterVolume()) / 100.0f); }
sc::Event<>& KXDataManager::onDisplaySettings() {
  // Built on first use and shared by every instance, so subscribing works before a data manager
  // exists.
  static sc::Event<> e;
  return e;
}

std::string KXDataManager::GetPlayerSample() const { return ADataManager::GetString(AB_PLAYER_SAMPLE, ""); }
void KXDataManager::SetPlayerSample(const std::string& sample) { ADataManager::SetString(AB_PLAYER_SAMPLE, sample); }
bool KXDataManager::HasPlayerSample() const { return ADataManager::HasKey(AB_PLAYER_SAMPLE); }
void KXDataManager::DeletePlayerSample() { ADataManager::DeleteKey(AB_PLAYER_SAMPLE); }

std::optional<std::map<std::string, double>> KXDataManager::GetRedRockRevenue() const {
  std::string text = ADataManager::GetString(REDROCK_REVENUE, "{}");
  auto j = ADataManager::ParseJson(REDROCK_REVENUE, text);
  // Unparsable text gives an empty map, while a stored JSON null gives no map at all, so callers
  // must test the optional before using it.
  if (!j) return std::map<std::string, double>{};
  if (j->is_null()) return std::nullopt;
  std::map<std::string, double> out;
  if (!j->is_object()) {
    sc::Log::Warning("[Brisklib] KXDataManager : stored revenues are not a JSON object; starting empty");
    return out;
  }
  // Entries that are not numbers are dropped without a log line: {"a": 1.5, "b": "x"} yields only
  // a.
  for (auto it = j->begin(); it != j->end(); ++it)
    if (it->is_number()) out[it.key()] = it->get<double>();
  return out;
}
void KXDataManager::SetRedRockRevenue(const std::map<std::string, double>& revenues) { ADataManager::SetObject(REDROCK_REVENUE, revenues); }

std::string KXDataManager::GetLanguage() const { return ADataManager::GetString(LANGUAGE, "EN"); }
void KXDataManager::SetLanguage(const std::string& lang) { ADataManager::SetString(LANGUAGE, lang); }
bool KXDataManager::HasLanguage() const { return ADataManager::HasKey(LANGUAGE); }

bool KXDataManager::GetGdprAds() const { return ADataManager::GetBool(GDPR_ADS, true); }
void KXDataManager::SetGdprAds(bool consent) { ADataManager::SetBool(GDPR_ADS, consent); }
bool KXDataManager::GetGdprAnalytics() const { return ADataManager::GetBool(GDPR_ANALYTICS, true); }
void KXDataManager::SetGdprAnalytics(bool analytics) { ADataManager::SetBool(GDPR_ANALYTICS, analytics); }

int KXDataManager::GetInterstitialsNb() const { return ADataManager::GetInt(INTERSTITIALS_NB, 0); }
void KXDataManager::IncrementInterstitialsNb() {
  int n = GetInterstitialsNb() + 1;
  ADataManager::SetInt(INTERSTITIALS_NB, n);
  CheckMmpEvent(n, _interstitialsWatchedMilestones, "_interstitials_watched");
}

int KXDataManager::GetRewardedsNb() const { return ADataManager::GetInt(REWARDEDS_NB, 0); }
void KXDataManager::IncrementRewardedsNb() {
  int n = GetRewardedsNb() + 1;
  ADataManager::SetInt(REWARDEDS_NB, n);
  CheckMmpEvent(n, _rewardedsWatchedMilestones, "_rewardeds_watched");
}

void KXDataManager::IncrementLevelPlayed(int level, bool win) {
  // Only a win counts as reaching the level; the finish event below is logged for a loss as well.
  if (win) CheckMmpEvent(level, _levelsReachedMilestones, "_level_reached");
  LogAnalyticsEvent("kx_level_finished");
}

void KXDataManager::LogAnalyticsEvent(const std::string& name) {
  if (sc::AnalyticsEvents* events = sc::AnalyticsEvents::Get()) events->LogEvent(name);
  else sc::Log::Debug("[Brisklib] KXDataManager : no analytics event SDK; " + name + " not logged");
}

bool KXDataManager::IsMmpEventSent(const std::string& name) const { return ADataManager::GetBool(MMP_EVENT + name, false); }
void KXDataManager::SetMmpEventSent(const std::string& name, bool value) { ADataManager::SetBool(MMP_EVENT + name, value); }

// Each milestone has three stored states: no key means not recorded as reached, false means
// reached but not delivered, true means delivered. For value 10 and the ending _level_reached, the
// name is 10_level_reached and its key MMP_EVENT_10_level_reached.
void KXDataManager::CheckMmpEvent(int value, const std::vector<int>& milestones, const std::string& endString) {
  KXManager* m = kxManager();
  // A milestone counts as sent only once a partner took it.
  auto send = [&](const std::string& name) {
    // The null tests must stay ahead of SendEvent, and a failure returns before the flag or the
    // analytics event is touched.
    if (!m || !m->mmpManager || !m->mmpManager->SendEvent(name)) return false;
    SetMmpEventSent(name, true);
    LogAnalyticsEvent("kx_" + name);
    return true;
  };
  // Milestones reached while no partner had started (stored as not sent) go out with the next check.
  for (int milestone : milestones) {
    const std::string name = std::to_string(milestone) + endString;
    // The milestone equal to value is left to the loop below, so that a failed send is not tried
    // twice in one call. The key test skips milestones that were never recorded as reached.
    if (milestone != value && ADataManager::HasKey(MMP_EVENT + name) && !IsMmpEventSent(name)) send(name);
  }
  for (int milestone : milestones) {
    const std::string name = std::to_string(value) + endString;
    if (value != milestone || IsMmpEventSent(name)) continue;
    if (!send(name)) {
      // Writing false creates the key, which is what the first loop looks for on the next check.
      SetMmpEventSent(name, false);
      sc::Log::Debug("[Brisklib] KXDataManager : no measurement partner has started; " + name + " waits for one");
    }
    return;
  }
}

}  // namespace Oxvale::Brisklib
