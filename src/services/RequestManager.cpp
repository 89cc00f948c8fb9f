/*
 * Sends GET and POST requests to a versioned web API and hands the answers back on a later frame.
 * A send starts the transfer and notes its id in one map of unanswered requests and, if a callback
 * was given, in a second map of waiting callbacks. The client's callback only stores the response
 * there; Update later takes out one finished entry per frame and runs its action. Awake must copy
 * the configured bases before addresses are built, because the bases are static and shared. Flush
 * drives the client by itself at quit and runs no actions.
 */
#include "services/RequestManager.h"

#include <algorithm>
#include <chrono>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "services/ABTestingManager.h"
#include "services/KXDataManager.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(RequestManager, BaseManager) {}

namespace {
// Null until both the facade and its configuration exist, so callers test the result before use.
const KXConfig* Config() {
  KXManager* m = KXManager::instance.get();
  return m ? m->kxConfig.get() : nullptr;
}
bool IsHttps(const std::string& url) { return url.rfind("https://", 0) == 0; }
// The address without its query: the identity values stay out of log lines.
std::string WithoutQuery(const std::string& uri) { return uri.substr(0, uri.find('?')); }
}  // namespace

void RequestManager::Awake() {
  if (KXManager* m = kxManager()) m->requestManager = sc::Ref<RequestManager>(this);
  else sc::Log::Warning("[Brisklib] RequestManager : no facade to register with");
  if (const KXConfig* c = Config()) {
    // A store build refuses a production base that is not https and keeps the built-in one. The
    // development base needs no such test here, since GetUrlEmptyStatic uses it in test builds
    // only.
    const bool store = !KXManager::IsTestBuild();
    if (!c->ApiUrlProd.empty()) {
      if (store && !IsHttps(c->ApiUrlProd))
        KXConfig::LogWarning(" ApiUrlProd is not https; a store build keeps " + URL_PROD);
      else
        URL_PROD = c->ApiUrlProd;
    }
    if (!c->ApiUrlDev.empty()) URL_DEV = c->ApiUrlDev;
  }
  _client = &sc::WebClient::Main();
}

void RequestManager::Start() {
  // The platform answers the advertising identifier asynchronously: take it next frame.
  Invoke(0, [this] {
      const std::string id = sc::Device::advertisingIdentifier();
      // An empty answer leaves the stored identifier as it is.
      if (id.empty()) return;
      if (KXManager* m = kxManager(); m && m->dataManager) m->dataManager->SetAdvertisingId(id);
    }, true);
}

// Clearing the map drops waiting actions without running them; they do not get nullopt.
void RequestManager::OnDestroy() {
  BaseManager::OnDestroy();
  // The engine may release its client before us; only cancel while it is ours to use.
  if (!isQuitting && !sc::World::Current().isQuitting() && _client)
    for (auto& [id, p] : _requests) _client->Cancel(id);
  _requests.clear();
}

std::string RequestManager::GetUrlEmptyStatic(const std::string& path, bool prod) {
  // The unencrypted development base is for development builds only.
  const bool dev = DEV_MODE && !prod && KXManager::IsTestBuild();
  // Nothing is put between base and version, so a configured base must end with whatever precedes
  // the number: a base ending in "/v", version 6 and path "session" give "/v6/session".
  return (dev ? URL_DEV : URL_PROD) + std::to_string(VERSION) + "/" + path;
}

std::string RequestManager::GetUrl(const std::string& path, const std::string& gets) const {
  // `gets` lands directly behind the advertising identifier, so it needs its own leading "&":
  // "&level=3" adds a key, while "level=3" would become part of the identifier's value.
  return GetUrlEmpty(path) + "?" + "&game_key=" + Escape(GetGameKey()) + "&game_version=" + Escape(GetGameVersion()) +
         "&game_ab_testing=" + Escape(GetGameAbTesting()) + "&device_platform=" + std::to_string(GetDevicePlatform()) +
         "&device_key=" + Escape(GetDeviceKey()) + "&device_advertising_id=" + Escape(GetAdvertisingId()) + gets;
}

void RequestManager::Track(sc::WebRequestId id, const std::string& uri, OnComplete action) {
  // Without an action there is nothing to deliver, so the request lives in _inFlight only and
  // Update never sees it.
  if (!action) return;
  Pending& p = _requests[id];
  p.uri = uri;
  p.action = std::move(action);
}

void RequestManager::SendGet(const std::string& uri, OnComplete action) {
  // Covers a send made before Awake has set the client.
  if (!_client) _client = &sc::WebClient::Main();
  sc::Ref<RequestManager> self(this);
  // The id is known only once Get returns; the callback reads it through the holder.
  auto holder = std::make_shared<sc::WebRequestId>(0);
  const sc::WebRequestId id = _client->Get(uri, {}, [self, holder](const sc::WebResponse& r) {
    if (!self) return;
    self->_inFlight.erase(*holder);
    auto it = self->_requests.find(*holder);
    if (it == self->_requests.end()) return;
    // Only marks the entry as finished; the action itself waits for Update.
    it->second.done = true;
    it->second.response = r;
  });
  *holder = id;
  _inFlight[id] = "GET " + WithoutQuery(uri);
  Track(id, uri, std::move(action));
  DebugLog("[GET] " + uri);
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action) {
  if (!_client) _client = &sc::WebClient::Main();
  sc::Ref<RequestManager> self(this);
  auto holder = std::make_shared<sc::WebRequestId>(0);
  // Noted before the action is moved into Track, so the callback knows whether an entry in
  // _requests is to be expected.
  const bool tracked = bool(action);
  const std::string path = WithoutQuery(uri);
  sc::WebRequestId id = _client->Post(uri, data, {{"Content-Type", "application/json"}}, [self, holder, tracked, path](const sc::WebResponse& r) {
    // The answer ends the in-flight state whether or not anybody waits for it; Flush would
    // otherwise report it as dropped.
    if (self) self->_inFlight.erase(*holder);
    if (!tracked) {
      // Nobody waits for this answer; a failure is still worth a line.
      if (!r.ok) sc::Log::Warning("[Brisklib - Request] POST " + path + " failed: " + (r.error.empty() ? "status " + std::to_string(r.status) : r.error));
      return;
    }
    if (!self) return;
    auto it = self->_requests.find(*holder);
    if (it == self->_requests.end()) return;
    it->second.done = true;
    it->second.response = r;
  });
  *holder = id;
  _inFlight[id] = "POST " + path;
  Track(id, uri, std::move(action));
  DebugLog("[POST] " + uri + " = " + data);
}

// Delivers the first finished entry in id order; an unfinished one does not hold up those behind
// it. With 4 still open and 5 and 7 done, this frame delivers 5 and the next one 7.
void RequestManager::Update() {
  for (auto it = _requests.begin(); it != _requests.end(); ++it) {
    if (!it->second.done) continue;
    // The entry is moved out and erased before its action runs, so the action may send new
    // requests and change the map. The iterator is dead after the erase, which is why the loop
    // must return instead of going on.
    Pending p = std::move(it->second);
    _requests.erase(it);
    if (!p.response.ok) {
      // The status stands in when the client gives no error text: "HTTP 404", for example.
      const std::string error = p.response.error.empty() ? "HTTP " + std::to_string(p.response.status) : p.response.error;
      sc::Log::Warning("[Brisklib - Request] " + WithoutQuery(p.uri) + " failed: " + error);
      if (p.action) p.action(std::nullopt);
      DebugLog("[sc::WebClient::Request][ERROR] " + p.uri + " " + error);
    } else if (p.action) {
      p.action(p.response.body);
    }
    return;  // one completion per frame
  }
}

// Polls at least once, even with zero seconds. Finished answers stay in _requests for Update; only
// the in-flight list is reported and emptied here.
void RequestManager::Flush(double seconds) {
  if (!_client) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    _client->Poll();
    const auto now = std::chrono::steady_clock::now();
    if (_client->Pending() == 0 || now >= until) break;
    // Woken by the transfer itself; the cap keeps a transfer that never signals from stalling.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    // The wait is between 1 and 50 ms: 120 ms left gives 50, and a remainder under one
    // millisecond, cut to 0, gives 1.
    _client->Wait(int(std::clamp<long long>(left, 1, 50)));
  }
  for (auto& [id, what] : _inFlight)
    sc::Log::Warning(sc::Str("[Brisklib - Request] ", what, " got no answer within ", seconds, " s of quitting; it is dropped"));
  _inFlight.clear();
}

std::string RequestManager::GetDeviceKey() const {
  const KXConfig* c = Config();
  return c ? c->deviceKey() : sc::Device::deviceUniqueIdentifier();
}
std::string RequestManager::GetGameKey() const {
  const KXConfig* c = Config();
  return c ? c->gameKxId : "";
}
std::string RequestManager::GetGameVersion() const { return sc::Application::version(); }
// Empty without an A/B service; GetUrl then still sends the key, with an empty value.
std::string RequestManager::GetGameAbTesting() const {
  KXManager* m = kxManager();
  return m && m->abTestingManager ? m->abTestingManager->GetPlayerSample() : "";
}
std::string RequestManager::GetAdvertisingId() const {
  KXManager* m = kxManager();
  return m && m->dataManager ? m->dataManager->GetAdvertisingId() : "";
}

void RequestManager::DebugLog(const std::string& message) const {
  const KXConfig* c = Config();
  if (c && HasFlag(c->activeLogs, KXLogCategories::GURequests)) sc::Log::Info("[Brisklib - Request]" + message);
}

}  // namespace Oxvale::Brisklib
