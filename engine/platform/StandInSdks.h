/*
 * Declares four service classes that share one pattern: calls change a few flags and queue
 * answers, and Update feeds frame time to the queue that releases them. Each object owns its
 * queue, so the services do not delay one another. Three of them keep their own copy of the
 * settings, which settings() exposes for changes at run time; analytics has none.
 */
#pragma once
// Local stand-ins of the smaller outside SDKs. Each answers after the delays of its settings,
// on game frames in real time, and appends what it "sent" to <dataDir>/standins/<name>.jsonl
// (bidding, analytics, attribution, social). Secrets (keys, tokens) are recorded masked.
#include <random>
#include <vector>

#include "engine/platform/OutsideSdks.h"
#include "engine/platform/StandInSettings.h"
#include "engine/platform/StandInSupport.h"

namespace sc {

class StandInHeaderBidding : public HeaderBidding {
 public:
  StandInHeaderBidding(const BiddingStandInSettings& s, uint64_t seed);
  const char* serviceName() const override { return "bidding"; }
  BiddingStandInSettings& settings() { return settings_; }
  void Initialize(const std::string& appId) override;
  void SetAdNetwork(const std::string& name) override;
  void SetGeolocationEnabled(bool on) override;
  int RequestBid(const std::string& slotId, BidKind kind, int width, int height, std::function<void(const BidResponse&)> done) override;
  void Cancel(int requestId) override;
  void Update(float unscaledDt) override { queue_.Tick(unscaledDt); }

 private:
  BiddingStandInSettings settings_;
  // Shared by the fill and price draws, so an added or removed draw changes every later result for
  // the same seed.
  std::mt19937_64 rng_;
  DelayQueue queue_;
  bool initialized_ = false;
  std::string network_;
  // Starts at 1, so RequestBid does not hand out 0.
  int nextId_ = 1;
  std::vector<int> cancelled_;
};

class StandInAnalyticsEvents : public AnalyticsEvents {
 public:
  const char* serviceName() const override { return "analytics"; }
  void CheckAndFixDependencies(std::function<void(bool)> done) override;
  void SetCollectionEnabled(bool on) override;
  bool collectionEnabled() const override { return enabled_; }
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
  void Update(float unscaledDt) override { queue_.Tick(unscaledDt); }
  static bool ValidName(const std::string& name);

 private:
  DelayQueue queue_;
  // Collection is on until SetCollectionEnabled(false).
  bool enabled_ = true;
};

class StandInAttribution : public Attribution {
 public:
  explicit StandInAttribution(const AttributionStandInSettings& s);
  ~StandInAttribution() override;
  const char* serviceName() const override { return "attribution"; }
  AttributionStandInSettings& settings() { return settings_; }
  void Initialize(const std::string& apiKey) override;
  bool initialized() const override { return initialized_; }
  void SetCustomerUserId(const std::string& id) override;
  void Connect() override;
  void RequestDeferredDeepLink(std::function<void(const std::map<std::string, std::string>&)> answer) override;
  void SubscribeToAdRevenue() override;
  void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override;
  void OptIn() override;
  void OptOut() override;
  void Update(float unscaledDt) override { queue_.Tick(unscaledDt); }
  // 32 characters, upper-case letters and digits.
  static bool ValidApiKey(const std::string& key);

 private:
  void Unsubscribe();
  AttributionStandInSettings settings_;
  DelayQueue queue_;
  // initialized_ stays true once set, and connecting_ and connected_ are not true together.
  // optedOut_ stops events and revenue records but not Connect or deep link requests.
  bool initialized_ = false, connected_ = false, connecting_ = false, optedOut_ = false;
  std::string userId_;
  // The pointer is untyped and may outlive the mediation it came from; Unsubscribe compares it
  // before casting.
  std::vector<std::pair<void*, int>> revenueSubs_;  // (events, subscription id)
  // Deep link requests made while not connected, started in order when the connection completes.
  std::vector<std::function<void()>> afterConnect_;
};

class StandInSocialNetwork : public SocialNetwork {
 public:
  explicit StandInSocialNetwork(const SocialStandInSettings& s) : settings_(s) {}
  const char* serviceName() const override { return "social"; }
  SocialStandInSettings& settings() { return settings_; }
  // False during the start delay and after a failed start; a failed start can be tried again.
  bool IsInitialized() const override { return initialized_; }
  void Initialize(const std::string& appId, const std::string& clientToken, std::function<void()> done,
                  std::function<void(bool)> gameShown) override;
  void ActivateApp() override;
  void Update(float unscaledDt) override { queue_.Tick(unscaledDt); }

 private:
  SocialStandInSettings settings_;
  DelayQueue queue_;
  bool initialized_ = false, initializing_ = false;
};

}  // namespace sc
