#pragma once
// Interfaces of the smaller outside SDKs, each with the slot of the implementation in use
// (T::Get / T::Set). The platform system installs the local stand-ins unless a real SDK was Set
// before the engine started. Every callback and event is delivered on the main thread, from the
// service's Update (once per frame, after the behaviours' Update); delays run in real time.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/PlatformService.h"

namespace sc {

// Header bidding: a bid for an ad slot, passed to the mediation SDK before a load.
enum class BidKind { Video, Banner };
struct BidResponse {
  bool success = false;
  std::string slotId;
  double price = 0;       // CPM in USD
  std::string bidder;
  std::string payload;    // what the mediation SDK receives as the local extra parameter
  std::string error;      // when !success
};

class HeaderBidding : public PlatformService {
 public:
  static HeaderBidding* Get() { return ServiceSlot<HeaderBidding>::Get(); }
  static void Set(std::unique_ptr<HeaderBidding> impl) { ServiceSlot<HeaderBidding>::Set(std::move(impl)); }
  virtual void Initialize(const std::string& appId) = 0;
  virtual void SetAdNetwork(const std::string& name) = 0;
  virtual void SetGeolocationEnabled(bool on) = 0;
  // Answered once, later, with a bid or an error. Returns a request id for Cancel.
  virtual int RequestBid(const std::string& slotId, BidKind kind, int width, int height, std::function<void(const BidResponse&)> done) = 0;
  virtual void Cancel(int requestId) = 0;
};

// Analytics events: named events with typed parameters, in the order given.
using AnalyticsValue = std::variant<int64_t, double, std::string>;
struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
};

class AnalyticsEvents : public PlatformService {
 public:
  static AnalyticsEvents* Get() { return ServiceSlot<AnalyticsEvents>::Get(); }
  static void Set(std::unique_ptr<AnalyticsEvents> impl) { ServiceSlot<AnalyticsEvents>::Set(std::move(impl)); }
  // Answers (later) whether the SDK's dependencies are usable.
  virtual void CheckAndFixDependencies(std::function<void(bool available)> done) = 0;
  virtual void SetCollectionEnabled(bool on) = 0;
  virtual bool collectionEnabled() const = 0;
  // Names: 1..40 characters, letters, digits and '_', starting with a letter; at most 25
  // parameters. Invalid events are reported and dropped, as the SDK would.
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) = 0;
};

// Attribution (measurement partner).
class Attribution : public PlatformService {
 public:
  static Attribution* Get() { return ServiceSlot<Attribution>::Get(); }
  static void Set(std::unique_ptr<Attribution> impl) { ServiceSlot<Attribution>::Set(std::move(impl)); }
  // The API key is a setting of the game's configuration.
  virtual void Initialize(const std::string& apiKey) = 0;
  virtual bool initialized() const = 0;
  virtual void SetCustomerUserId(const std::string& id) = 0;
  virtual void Connect() = 0;
  // The deferred deep link answer: a dictionary of strings, once, after the connection.
  virtual void RequestDeferredDeepLink(std::function<void(const std::map<std::string, std::string>&)> answer) = 0;
  // Reports every paid ad impression of the mediation SDK from now on.
  virtual void SubscribeToAdRevenue() = 0;
  virtual void SendEvent(const std::string& name, const std::map<std::string, std::string>& values = {}) = 0;
  virtual void OptIn() = 0;
  virtual void OptOut() = 0;
};

// Social network SDK.
class SocialNetwork : public PlatformService {
 public:
  static SocialNetwork* Get() { return ServiceSlot<SocialNetwork>::Get(); }
  static void Set(std::unique_ptr<SocialNetwork> impl) { ServiceSlot<SocialNetwork>::Set(std::move(impl)); }
  virtual bool IsInitialized() const = 0;
  // `done` once initialisation ended (check IsInitialized); `gameShown(false)` when the SDK
  // covers the game with its own views, `gameShown(true)` when it gives the screen back.
  virtual void Initialize(const std::string& appId, const std::string& clientToken, std::function<void()> done,
                          std::function<void(bool gameShown)> gameShown) = 0;
  virtual void ActivateApp() = 0;
};

}  // namespace sc
