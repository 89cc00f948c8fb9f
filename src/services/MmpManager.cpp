/*
 * Connects the game to its measurement partners and collects the attribution answer. MmpManager
 * builds its partner list in Awake, so that must run before Init, which wakes and starts each
 * partner and then raises OnMmpsInit. Events and consent are passed on to the whole list. In
 * AttributionManager a non-null _sdk marks a successful start, and events, consent and reconnects
 * depend on it. Deep-link answers end in FillAttribution, which writes into the shared
 * attributionData record.
 */
#include "services/MmpManager.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/OutsideSdks.h"
#include "services/KXManager.h"
#include "services/RequestManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(MmpBaseManager, BaseManager) {}
SC_REGISTER(AttributionManager, MmpBaseManager) {}
SC_REGISTER(MmpManager, KXMeasurementService) { t.Field("attributionManager", &MmpManager::attributionManager); }

namespace {
// Null when there is no facade or it holds no configuration, so callers must check.
const KXConfig* Config() {
  KXManager* m = KXManager::instance.get();
  return m ? m->kxConfig.get() : nullptr;
}
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
}  // namespace

// ---- MmpManager ----

void MmpManager::Awake() {
  if (KXManager* m = kxManager()) m->mmpManager = sc::Ref<KXMeasurementService>(this);
  else sc::Log::Warning("[Brisklib] MmpManager : no facade to register with");
  // The partner's object sleeps until started; its record must be named from the start.
  if (attributionManager) attributionManager->attributionData->clickedKey = "clicked_" + Lower(AttributionManager::PartnerName()) + "_link";
  const KXConfig* c = Config();
  // Without the MmpAttribution setting the list stays empty, and SendEvent returns false.
  if (c && c->MmpAttribution && attributionManager) _mmps.push_back(sc::Ref<MmpBaseManager>(attributionManager.get()));
}

void MmpManager::Init() {
  for (auto& mmp : _mmps) {
    if (!mmp) continue;
    // Activated first, so that the partner's own Awake can run before its Init.
    mmp->gameObject()->SetActive(true);
    mmp->Init();
  }
  // Raised even when the list is empty or a partner failed to start.
  OnMmpsInit.Raise();
}

bool MmpManager::SendEvent(const std::string& eventName) {
  bool sent = false;
  // No early exit: later partners still get the event after one has taken it.
  for (auto& mmp : _mmps)
    if (mmp && mmp->SendEvent(eventName)) sent = true;
  return sent;
}

void MmpManager::SetConsent(bool consent) {
  for (auto& mmp : _mmps)
    if (mmp) mmp->SetConsent(consent);
}

// ---- AttributionManager ----

std::string AttributionManager::PartnerName() {
  // The fallback name keeps the record key well formed when no SDK is installed.
  sc::Attribution* sdk = sc::Attribution::Get();
  return sdk ? sdk->serviceName() : "attribution";
}

// A partner named "Abc" gives "clicked_abc_link", the key FillAttribution looks up in the answer.
void AttributionManager::Awake() { attributionData->clickedKey = "clicked_" + Lower(PartnerName()) + "_link"; }

void AttributionManager::Init() {
  sc::Attribution* sdk = sc::Attribution::Get();
  if (!sdk) {
    sc::Log::Warning("[Brisklib] AttributionManager : no attribution SDK installed");
    return;
  }
  // Initialisation is skipped once it has succeeded. A failed attempt leaves _sdk null, so a later
  // call to Init tries again; the steps below this block run on every call.
  if (!_sdk) {
    const KXConfig* c = Config();
    // The key is a secret: it goes to the SDK only, never into a log line.
    sdk->Initialize(c ? c->AttributionApiKey : "");
    if (!sdk->initialized()) {
      sc::Log::Error("[Brisklib] AttributionManager : the attribution partner did not start (check AttributionApiKey)");
      return;
    }
    _sdk = sdk;
  }
  KXManager* m = kxManager();
  _sdk->SetCustomerUserId(m && m->requestManager ? m->requestManager->GetDeviceKey() : "");
  _sdk->Connect();
  // The answer may arrive later, so the callback holds a reference and tests it before use.
  sc::Ref<AttributionManager> self(this);
  _sdk->RequestDeferredDeepLink([self](const std::map<std::string, std::string>& answer) {
    if (self) self->FillAttribution(answer);
  });
  // Subscribing at every reconnect would report each impression once per resume.
  if (!_revenueSubscribed) {
    _sdk->SubscribeToAdRevenue();
    _revenueSubscribed = true;
  }
}

void AttributionManager::OnApplicationPause(bool paused) {
  // Resuming reconnects and asks for the deep link again, but never makes the first start, since
  // _sdk must already be set.
  if (!paused && gameObject()->activeInHierarchy() && _sdk) Init();
}

bool AttributionManager::SendEvent(const std::string& eventName) {
  if (!_sdk) return false;
  _sdk->SendEvent(eventName);
  return true;
}

// Has an effect only after a successful Init.
void AttributionManager::SetConsent(bool consent) {
  if (!_sdk) return;
  if (consent) _sdk->OptIn();
  else _sdk->OptOut();
}

void AttributionManager::FillAttribution(const std::map<std::string, std::string>& answer) {
  AttributionData& d = *attributionData;
  // Pairs each answer key with its text field, so that one loop can copy those present.
  const std::pair<const char*, std::optional<std::string>*> fields[] = {
      {"advertising_id", &d.advertising_id}, {"ad_network", &d.ad_network}, {"campaign_id", &d.campaign_id},
      {"campaign_name", &d.campaign_name},   {"site_id", &d.site_id},       {"referrer", &d.referrer},
      {"deferred_deeplink_url", &d.deferred_deeplink_url}};
  for (auto& [key, field] : fields)
    if (auto it = answer.find(key); it != answer.end()) *field = it->second;
  // "true" counts in any letter case; any other value that is present gives false.
  if (auto it = answer.find(d.clickedKey); it != answer.end()) d.clicked_link = Lower(it->second) == "true";
  if (auto it = answer.find("is_first_session"); it != answer.end()) d.is_first_session = Lower(it->second) == "true";
}

}  // namespace Oxvale::Brisklib
