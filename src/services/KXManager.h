#pragma once
// KXManager: the publisher library's facade. One persistent root object, created before the
// first scene, carries it and every service component as children; each service stores itself
// into its property here when it is created. The facade counts launches and receives the start
// and the finish of a level, which it forwards to session analytics and to the store.
#include <string>

#include "services/BaseManager.h"
#include "services/KXAnalyticsService.h"
#include "services/KXConfig.h"
#include "services/KXMeasurementService.h"

namespace Oxvale::Brisklib {

class ABTestingManager;
class AdsManager;
class SocialManager;
class GdprManager;
class I18nManager;
class NoInternetManager;
class PushNotificationManager;
class RequestManager;
class SettingManager;
class SoundManager;
class VibrationManager;
class KXDataManager;

class KXManager : public BaseManager {
  SC_OBJECT(KXManager)
 public:
  static sc::Ref<KXManager> instance;
  static inline const std::string VERSION = "0.1.0";

  sc::Ref<KXConfig> kxConfig;
  bool HasGameStarted = false;
  int currentLevel() const { return _currentLevel; }

  // Filled by the services themselves when they are created.
  sc::Ref<ABTestingManager> abTestingManager;
  sc::Ref<AdsManager> adsManager;
  sc::Ref<KXAnalyticsService> analyticsManager;
  sc::Ref<SocialManager> socialManager;
  sc::Ref<GdprManager> gdprManager;
  sc::Ref<I18nManager> i18nManager;
  sc::Ref<KXMeasurementService> mmpManager;
  sc::Ref<NoInternetManager> noInternetManager;
  sc::Ref<PushNotificationManager> pushNotificationManager;
  sc::Ref<RequestManager> requestManager;
  sc::Ref<SettingManager> settingManager;
  sc::Ref<SoundManager> soundManager;
  sc::Ref<VibrationManager> vibrationManager;
  sc::Ref<KXDataManager> dataManager;

  void Awake() override;
  void Start() override;

  void OnGameStarted(int level);
  void OnGameFinished(bool levelComplete, float score = 0);
  int GetPlayerLaunchCount() const;
  bool IsFirstTimeAppLaunched() const;
  // True inside tests and for builds configured as development; false for store builds.
  static bool IsTestBuild();

 private:
  int _currentLevel = 0;
};

}  // namespace Oxvale::Brisklib
