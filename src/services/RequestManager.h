#pragma once
// RequestManager: GET and POST requests to the publisher's web API under a versioned path, with
// the game's and the device's identity as escaped query values (facade property
// `requestManager`). Completions run on the main thread, at most one per frame; a failed
// request answers nullopt.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/net/WebClient.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

enum class e_Platforms : int { None = 0, Ios = 1, Android = 2 };

class RequestManager : public BaseManager {
  SC_OBJECT(RequestManager)
 public:
  // The response body, or nullopt when the request failed.
  using OnComplete = std::function<void(const std::optional<std::string>&)>;

  // Bases; the configuration's ApiUrlProd / ApiUrlDev replace them at creation.
  static inline std::string URL_PROD = "https://api.oxvale.invalid/v";
  static inline std::string URL_DEV = "http://dev.oxvale.invalid/v";
  static constexpr int VERSION = 6;
  // Selects URL_DEV; honoured only in development builds.
  static inline bool DEV_MODE = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static std::string GetUrlEmptyStatic(const std::string& path, bool prod = false);
  std::string GetUrlEmpty(const std::string& path) const { return GetUrlEmptyStatic(path, false); }
  // The identity keys, values percent-encoded, in fixed order after "?&"; `gets` is appended as
  // given (its values must already be escaped, see Escape).
  std::string GetUrl(const std::string& path, const std::string& gets = "") const;
  void SendGet(const std::string& uri, OnComplete action = {});
  void SendPost(const std::string& uri, const std::string& data, OnComplete action = {});

  std::string GetDeviceKey() const;
  std::string GetGameKey() const;
  std::string GetGameVersion() const;
  std::string GetGameAbTesting() const;
  e_Platforms GetPlatform() const { return e_Platforms::Android; }
  int GetDevicePlatform() const { return int(GetPlatform()); }
  std::string GetAdvertisingId() const;
  void DebugLog(const std::string& message) const;

  // Runs the web client until nothing is in flight or `seconds` of real time passed; used at
  // quit so the last session record leaves before the engine drops the transfers. Each request
  // still without an answer then gets one line: it is dropped.
  void Flush(double seconds);

  static std::string Escape(const std::string& value) { return sc::WebClient::Escape(value); }
  // Requests with a callback still waiting to be delivered.
  size_t pendingRequests() const { return _requests.size(); }

 private:
  struct Pending {
    std::string uri;
    OnComplete action;
    bool done = false;
    sc::WebResponse response;
  };
  void Track(sc::WebRequestId id, const std::string& uri, OnComplete action);
  // In start order; delivered one per frame.
  std::map<sc::WebRequestId, Pending> _requests;
  // Every request not answered yet, tracked or not: "POST <address without query>".
  std::map<sc::WebRequestId, std::string> _inFlight;
  sc::WebClient* _client = nullptr;
};

}  // namespace Oxvale::Brisklib
