#pragma once
// KXDataManager: the service library's stored values (facade property `dataManager`):
// launch and game counters, settings toggles, A/B sample, language, consent choices, ad
// counters, measurement milestones and the small revenue accumulator. Every value goes through
// ADataManager's key scheme. The store is committed at frame end by the engine and, here, at
// once when the application goes to the background (a phone may kill it there without a quit).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/ADataManager.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class KXDataManager : public BaseManager {
  SC_OBJECT(KXDataManager)
 public:
  static inline const std::string PLAYER_LAUNCH_COUNT = "KX_PLAYER_LAUNCH_COUNT";
  static inline const std::string PLAYER_GAME_COUNT = "KX_PLAYER_GAME_COUNT";
  static inline const std::string ADVERTISING_ID = "ADVERTISING_ID";
  static inline const std::string IOS_CONSENT_SHOWN = "IOS_CONSENT_SHOWN";
  static inline const std::string VIBRATION = "VIBRATION";
  static inline const std::string SOUNDEFFECT = "SOUNDEFFECT";
  static inline const std::string SOUNDMUSIC = "SOUNDMUSIC";
  static inline const std::string AB_PLAYER_SAMPLE = "KX_PLAYER_SAMPLE";
  static inline const std::string REDROCK_REVENUE = "REDROCK_REVENUE";
  static inline const std::string LANGUAGE = "LANGUAGE";
  static inline const std::string GDPR_ADS = "GDPR_ADS";
  static inline const std::string GDPR_ANALYTICS = "GDPR_ANALYTICS";
  static inline const std::string INTERSTITIALS_NB = "INTERSTITIALS_NB";
  static inline const std::string REWARDEDS_NB = "REWARDEDS_NB";
  static inline const std::string TIMESTAMP = "TIMESTAMP";
  static inline const std::string MMP_EVENT = "MMP_EVENT_";
  // Comfort and accessibility settings of the settings panel.
  static inline const std::string CAMERA_SHAKE = "CAMERA_SHAKE";
  static inline const std::string COLOR_BLIND = "COLOR_BLIND";
  static inline const std::string LARGE_PAD = "LARGE_PAD";
  static inline const std::string MASTER_VOLUME = "MASTER_VOLUME";
  static constexpr int DEFAULT_CAMERA_SHAKE = 1;
  static constexpr int DEFAULT_COLOR_BLIND = 0;
  static constexpr int DEFAULT_LARGE_PAD = 0;
  static constexpr int DEFAULT_MASTER_VOLUME = 100;  // percent
  static constexpr int DEFAULT_VIBRATION = 1;
  static constexpr int DEFAULT_SOUNDEFFECT = 1;
  static constexpr int DEFAULT_SOUNDMUSIC = 1;

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  int GetTimestamp() const;
  int GetDiffTimestamp() const;

  int GetPlayerLaunchCount() const;
  void SetPlayerLaunchCount(int amount);
  void IncrementPlayerLaunchCount();
  int GetPlayerGameCount() const;
  void SetPlayerGameCount(int amount);
  void IncrementPlayerGameCount();

  std::string GetAdvertisingId() const;
  void SetAdvertisingId(const std::string& id);
  bool GetIosConsentFlowShown() const;
  void SetIosConsentFlowShown();

  bool GetVibration() const;
  void ToggleVibration();
  void SetVibration(bool enable);
  bool GetSoundEffect() const;
  void ToggleSoundEffect();
  void SetSoundEffect(bool enable);
  bool GetSoundMusic() const;
  void ToggleSoundMusic();
  void SetSoundMusic(bool enable);

  // Camera shakes on (default) or off; the colour-blind-safe palette; the larger pattern pad;
  // the master volume in percent (steps of 25). Each change raises onDisplaySettings.
  static bool GetCameraShake();
  void ToggleCameraShake();
  static bool GetColorBlind();
  void ToggleColorBlind();
  static bool GetLargePad();
  void ToggleLargePad();
  static int GetMasterVolume();
  // 100 → 75 → 50 → 25 → 0 → 100.
  void CycleMasterVolume();
  // Applies the stored master volume to the audio listener.
  static void ApplyMasterVolume();
  static sc::Event<>& onDisplaySettings();

  std::string GetPlayerSample() const;
  void SetPlayerSample(const std::string& sample);
  bool HasPlayerSample() const;
  void DeletePlayerSample();

  // Empty when the stored JSON is null.
  std::optional<std::map<std::string, double>> GetRedRockRevenue() const;
  void SetRedRockRevenue(const std::map<std::string, double>& revenues);

  std::string GetLanguage() const;
  void SetLanguage(const std::string& lang);
  bool HasLanguage() const;

  bool GetGdprAds() const;
  void SetGdprAds(bool consent);
  bool GetGdprAnalytics() const;
  void SetGdprAnalytics(bool analytics);

  int GetInterstitialsNb() const;
  void IncrementInterstitialsNb();
  int GetRewardedsNb() const;
  void IncrementRewardedsNb();
  void IncrementLevelPlayed(int level, bool win);

  bool IsMmpEventSent(const std::string& name) const;
  void SetMmpEventSent(const std::string& name, bool value = true);
  void CheckMmpEvent(int value, const std::vector<int>& milestones, const std::string& endString);

  const std::vector<int> _interstitialsWatchedMilestones{10, 15, 20};
  const std::vector<int> _rewardedsWatchedMilestones{2, 5, 7};
  const std::vector<int> _levelsReachedMilestones{3, 5, 7, 10, 15, 20, 25, 30, 40, 50, 100, 150, 200, 250, 300, 400, 500};

 private:
  static bool Toggle(const std::string& key, int defaultValue);
  static void LogAnalyticsEvent(const std::string& name);
};

}  // namespace Oxvale::Brisklib
