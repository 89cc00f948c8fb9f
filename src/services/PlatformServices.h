#pragma once
// Small platform services of the service root: local notifications from the configuration's
// list (facade property `pushNotificationManager`), the connectivity check and its screen
// (`noInternetManager`), the social-network SDK starter (`socialManager`) and the analytics
// event SDK starter.
#include <string>

#include "engine/ui/Selectable.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class PushNotificationManager : public BaseManager {
  SC_OBJECT(PushNotificationManager)
 public:
  void Awake() override;
  void Start() override;
  // No permission status to report on this platform.
  std::string GetStatus() const { return ""; }
  // Cancels every scheduled notification of `key`.
  void DeleteNotification(const std::string& key);
  // Replaces the schedule of the configured notifications (one per key, never duplicated).
  void ScheduleConfigured();
};

class NoInternetManager : public BaseManager {
  SC_OBJECT(NoInternetManager)
 public:
  // The "no connection" screen and its retry button.
  sc::Ref<sc::GameObject> content;
  sc::Ref<sc::ui::Button> bRetry;

  void Awake() override;
  // Shows the screen while the device is offline and hides it once back online.
  void CheckInternet();
  bool screenShown() const;
};

class SocialManager : public BaseManager {
  SC_OBJECT(SocialManager)
 public:
  bool _isEnable = false;
  void Awake() override;

 private:
  void OnInitialised();
};

class AnalyticsEventsStarter : public BaseManager {
  SC_OBJECT(AnalyticsEventsStarter)
 public:
  void Start() override;
};

}  // namespace Oxvale::Brisklib
