/*
 * Hosts four independent components that link the game to platform services: local notifications,
 * the offline screen, the social-network SDK and the analytics event SDK. The first three register
 * with the facade in Awake and only log a warning when there is none. Notifications are scheduled
 * and analytics started in Start, while the social SDK starts in Awake and finishes through a
 * callback. Settings come from the facade's configuration, which may be null and is checked before
 * use.
 */
#include "services/PlatformServices.h"

#include "engine/platform/Application.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/OutsideSdks.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(PushNotificationManager, BaseManager) {}
SC_REGISTER(NoInternetManager, BaseManager) {
  t.Field("content", &NoInternetManager::content);
  t.Field("bRetry", &NoInternetManager::bRetry);
}
SC_REGISTER(SocialManager, BaseManager) {}
SC_REGISTER(AnalyticsEventsStarter, BaseManager) {}

namespace {
const KXConfig* Config() {
  KXManager* m = KXManager::instance.get();
  return m ? m->kxConfig.get() : nullptr;
}
// Notifications of the configuration carry their key as the channel.
const std::string kChannelPrefix = "kx:";
}  // namespace

// ---- Notifications ----

void PushNotificationManager::Awake() {
  if (KXManager* m = kxManager()) m->pushNotificationManager = sc::Ref<PushNotificationManager>(this);
  else sc::Log::Warning("[Brisklib] PushNotificationManager : no facade to register with");
}

void PushNotificationManager::Start() { ScheduleConfigured(); }

// Finds entries by channel, since the prefix plus the key is what ScheduleConfigured stored there.
// Notifications with other channels are left alone.
void PushNotificationManager::DeleteNotification(const std::string& key) {
  for (const sc::LocalNotification& n : sc::LocalNotifications::Pending())
    if (n.channel == kChannelPrefix + key) sc::LocalNotifications::Cancel(n.id);
}

void PushNotificationManager::ScheduleConfigured() {
  const KXConfig* c = Config();
  if (!c) return;
  for (const Notification& n : c->NotificationsAuto) {
    if (n.key.empty() || n.minutes <= 0) {
      KXConfig::LogWarning(" notification \"" + n.key + "\" needs a key and a positive delay in minutes; skipped");
      continue;
    }
    // Clears what is still pending under this key, so repeated launches don't pile up copies. If
    // two configured entries share a key, the later one replaces the earlier.
    DeleteNotification(n.key);
    // Minutes become seconds, widened before multiplying: 90 gives 5400. A repeating entry uses
    // the same figure as its interval, and a single one passes 0.
    const int64_t delay = int64_t(n.minutes) * 60;
    sc::LocalNotifications::Schedule(n.title, n.message, delay, n.repeats ? delay : 0, kChannelPrefix + n.key);
  }
}

// ---- Connectivity ----

void NoInternetManager::Awake() {
  if (KXManager* m = kxManager()) m->noInternetManager = sc::Ref<NoInternetManager>(this);
  else sc::Log::Warning("[Brisklib] NoInternetManager : no facade to register with");
  // Starts hidden; CheckInternet decides when to show it.
  if (content) content->SetActive(false);
  if (bRetry) bRetry->onClick.Subscribe(this, [this] { CheckInternet(); });
}

void NoInternetManager::CheckInternet() {
  const bool offline = sc::Application::internetReachability() == sc::NetworkReachability::NotReachable;
  // Acts only when the screen and the connection state disagree, so repeated checks neither toggle
  // the screen nor repeat the log line.
  if (!content || content->activeSelf() == offline) return;
  content->SetActive(offline);
  sc::Log::Info(offline ? "[Brisklib] NoInternetManager : no connection" : "[Brisklib] NoInternetManager : connection back");
}

bool NoInternetManager::screenShown() const { return content && content->activeSelf(); }

// ---- Social network ----

void SocialManager::Awake() {
  if (KXManager* m = kxManager()) m->socialManager = sc::Ref<SocialManager>(this);
  else sc::Log::Warning("[Brisklib] SocialManager : no facade to register with");
  const KXConfig* c = Config();
  if (!c || c->SocialAppId.empty()) {
    KXConfig::LogWarning(" SocialAppId is empty: the social-network SDK is not initialised");
    return;
  }
  sc::SocialNetwork* sdk = sc::SocialNetwork::Get();
  if (!sdk) return;
  // Set before initialisation has finished: it tells that an app id and an SDK are present, not
  // that the SDK is ready.
  _isEnable = true;
  // An SDK that is already running needs only the activation step.
  if (sdk->IsInitialized()) {
    OnInitialised();
    return;
  }
  // Initialisation may finish later, so the callback tests this reference before using the
  // component.
  sc::Ref<SocialManager> self(this);
  sdk->Initialize(
      c->SocialAppId, c->SocialClientToken,
      [self] {
        if (self) self->OnInitialised();
      },
      // The SDK's own views cover the game: freeze it meanwhile.
      [](bool gameShown) { sc::Time::SetTimeScale(gameShown ? 1.0f : 0.0f); });
}

void SocialManager::OnInitialised() {
  sc::SocialNetwork* sdk = sc::SocialNetwork::Get();
  // The state is checked again here because the completion callback alone doesn't prove success.
  if (sdk && sdk->IsInitialized()) sdk->ActivateApp();
  else sc::Log::Warning("[Brisklib] SocialManager : the social-network SDK failed to initialise");
}

// ---- Analytics events ----

void AnalyticsEventsStarter::Start() {
  sc::AnalyticsEvents* sdk = sc::AnalyticsEvents::Get();
  if (!sdk) return;
  // Collection is switched on from the callback, once the dependency check has answered; the SDK
  // is fetched afresh there instead of being captured.
  sdk->CheckAndFixDependencies([](bool) {
    if (sc::AnalyticsEvents* s = sc::AnalyticsEvents::Get()) s->SetCollectionEnabled(true);
  });
}

}  // namespace Oxvale::Brisklib
