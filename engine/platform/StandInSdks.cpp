/*
 * Simulates four outside services by writing JSON records and answering through callbacks. Work
 * that a real service would answer later goes onto the object's DelayQueue, and its Update moves
 * that queue forward. A bid's outcome is settled when it is requested and only its delivery waits.
 * Attribution has an order: a valid Initialize, then Connect, after which waiting deep link
 * requests start their own delay. It also listens to the ad mediation's revenue events, which ties
 * its lifetime to those subscriptions.
 */
#include "engine/platform/StandInSdks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/AdMediation.h"

namespace sc {

// ---- header bidding ----

StandInHeaderBidding::StandInHeaderBidding(const BiddingStandInSettings& s, uint64_t seed) : settings_(s), rng_(StandInRng(seed, "bidding")) {}

// An empty id also clears an earlier successful start, so later RequestBid calls answer "not
// initialised".
void StandInHeaderBidding::Initialize(const std::string& appId) {
  initialized_ = !appId.empty();
  StandInRecord::Append("bidding", {{"call", "Initialize"}, {"appId", appId}});
  if (!initialized_) Log::Warning("[Bidding] Initialize without an app id: bids will fail");
}

void StandInHeaderBidding::SetAdNetwork(const std::string& name) {
  network_ = name;
  StandInRecord::Append("bidding", {{"call", "SetAdNetwork"}, {"network", name}});
}

void StandInHeaderBidding::SetGeolocationEnabled(bool on) { StandInRecord::Append("bidding", {{"call", "SetGeolocationEnabled"}, {"on", on}}); }

// The result, including its random draws, is fixed here with the settings of this moment. Failures
// take the same delayed path as bids, so callers handle both in one callback.
int StandInHeaderBidding::RequestBid(const std::string& slotId, BidKind kind, int width, int height,
                                     std::function<void(const BidResponse&)> done) {
  int id = nextId_++;
  StandInRecord::Append("bidding", {{"call", "RequestBid"}, {"requestId", id}, {"slotId", slotId},
                                    {"kind", kind == BidKind::Video ? "video" : "banner"}, {"width", width}, {"height", height}});
  BidResponse r;
  r.slotId = slotId;
  // The order matters for repeatability: a request refused by the first two checks uses no random
  // number, so it does not shift the results of later requests.
  if (!initialized_) r.error = "not initialised";
  else if (slotId.empty() || width <= 0 || height <= 0) r.error = "invalid request";
  else if (!Chance(rng_, settings_.fillRate)) r.error = "no bid";
  else {
    r.success = true;
    double lo = settings_.priceMin, hi = settings_.priceMax;
    // Equal or reversed bounds give lo, because the distribution requires its lower bound not to
    // exceed the upper. The price is rounded to two decimals: 1.237 becomes 123.7, then 124, then
    // 1.24.
    r.price = std::round((lo >= hi ? lo : std::uniform_real_distribution<double>(lo, hi)(rng_)) * 100) / 100;
    r.bidder = "LocalBidder";
    r.payload = JsonText(Json{{"bidder", r.bidder}, {"price", r.price}, {"slot", slotId}, {"size", Str(width, "x", height)}});
  }
  // r and done are captured by value because the locals are gone when the answer runs.
  queue_.After(settings_.delay, [this, id, r, done] {
    // Cancellation is checked at delivery, so a cancelled bid gives neither an event record nor a
    // callback. Ids count upwards, so the entry of an old request does not match a newer one.
    if (std::find(cancelled_.begin(), cancelled_.end(), id) != cancelled_.end()) return;
    StandInRecord::Append("bidding", {{"event", r.success ? "BidReceived" : "BidFailed"}, {"requestId", id}, {"slotId", r.slotId},
                                      {"price", r.price}, {"error", r.error}});
    if (done) done(r);
  });
  return id;
}

// The queued answer stays in place and is skipped when it comes due. Cancelling after delivery
// only adds a record.
void StandInHeaderBidding::Cancel(int requestId) {
  cancelled_.push_back(requestId);
  StandInRecord::Append("bidding", {{"call", "Cancel"}, {"requestId", requestId}});
}

// ---- analytics events ----

bool StandInAnalyticsEvents::ValidName(const std::string& name) {
  // Length is 1 to 40 bytes and the first must be a letter: "level_1" passes, "1level" and
  // "level-1" do not. The unsigned char cast is needed because isalpha is undefined for negative
  // values.
  if (name.empty() || name.size() > 40 || !std::isalpha((unsigned char)name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

void StandInAnalyticsEvents::CheckAndFixDependencies(std::function<void(bool)> done) {
  StandInRecord::Append("analytics", {{"call", "CheckAndFixDependencies"}});
  queue_.After(0.1, [done] {
    StandInRecord::Append("analytics", {{"event", "DependenciesChecked"}, {"available", true}});
    if (done) done(true);
  });
}

void StandInAnalyticsEvents::SetCollectionEnabled(bool on) {
  enabled_ = on;
  StandInRecord::Append("analytics", {{"call", "SetCollectionEnabled"}, {"on", on}});
}

// All checks run before anything is written, so one bad parameter drops the whole event and no
// partial record appears. They also run while collection is off, so naming mistakes still show up
// in the log.
void StandInAnalyticsEvents::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  if (!ValidName(name)) {
    Log::Warning(Str("[Analytics] event name \"", name.substr(0, 60), "\" is not valid; the event is dropped"));
    return;
  }
  if (parameters.size() > 25) {
    Log::Warning(Str("[Analytics] event ", name, " has ", parameters.size(), " parameters (at most 25); the event is dropped"));
    return;
  }
  Json params = Json::array();  // an array keeps the order the game gave
  for (auto& p : parameters) {
    if (!ValidName(p.name)) {
      Log::Warning(Str("[Analytics] event ", name, ": parameter name \"", p.name.substr(0, 60), "\" is not valid; the event is dropped"));
      return;
    }
    Json v;
    const char* type = "";
    // The value is tried as integer, then double, and anything else is taken as a string. A
    // further alternative in the variant needs its own branch, or std::get below throws.
    if (auto* i = std::get_if<int64_t>(&p.value)) v = *i, type = "int";
    else if (auto* d = std::get_if<double>(&p.value)) {
      // JSON has no notation for NaN or infinity.
      if (!std::isfinite(*d)) {
        Log::Warning(Str("[Analytics] event ", name, ": parameter ", p.name, " is not a finite number; the event is dropped"));
        return;
      }
      v = *d, type = "double";
    } else {
      // Long text is shortened instead of dropping the event: 130 bytes keep the first 100.
      v = std::get<std::string>(p.value).substr(0, 100), type = "string";
    }
    params.push_back({{"name", p.name}, {"type", type}, {"value", v}});
  }
  if (!enabled_) return;  // collection off: nothing leaves the device
  StandInRecord::Append("analytics", {{"call", "LogEvent"}, {"name", name}, {"parameters", params}});
}

// ---- attribution ----

StandInAttribution::StandInAttribution(const AttributionStandInSettings& s) : settings_(s) {}
// The revenue handlers capture this, so they must be removed before the object goes away.
StandInAttribution::~StandInAttribution() { Unsubscribe(); }

bool StandInAttribution::ValidApiKey(const std::string& key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isupper(c) || std::isdigit(c); });
}

// A refused key leaves the object uninitialised, so a later call can still succeed. After a
// success, further calls are recorded but change nothing, even with another key.
void StandInAttribution::Initialize(const std::string& apiKey) {
  StandInRecord::Append("attribution", {{"call", "Initialize"}, {"apiKey", MaskSecret(apiKey)}});
  if (initialized_) return;
  if (!ValidApiKey(apiKey)) {
    Log::Error("[Attribution] the API key is not 32 upper-case letters and digits: the partner is not started");
    return;
  }
  initialized_ = true;
}

void StandInAttribution::SetCustomerUserId(const std::string& id) {
  userId_ = id;
  StandInRecord::Append("attribution", {{"call", "SetCustomerUserId"}, {"userId", id}});
}

// A call during a pending connection is ignored. A call when already connected starts over:
// connected_ drops to false, and deep link requests wait until the new delay has passed.
void StandInAttribution::Connect() {
  StandInRecord::Append("attribution", {{"call", "Connect"}});
  if (!initialized_) {
    Log::Warning("[Attribution] Connect before a successful Initialize; ignored");
    return;
  }
  if (connecting_) return;
  connected_ = false;
  connecting_ = true;
  queue_.After(settings_.connectDelay, [this] {
    connecting_ = false;
    connected_ = true;
    // userId_ is read now, so an id set after Connect but before this point is included.
    StandInRecord::Append("attribution", {{"event", "Connected"}, {"userId", userId_}});
    // The list is emptied before its entries run, so each waiting request starts once. The entries
    // add to queue_ while it is running this callback, so the queue must accept that.
    auto pending = std::move(afterConnect_);
    afterConnect_.clear();
    for (auto& f : pending) f();
  });
}

void StandInAttribution::RequestDeferredDeepLink(std::function<void(const std::map<std::string, std::string>&)> answer) {
  StandInRecord::Append("attribution", {{"call", "RequestDeferredDeepLink"}});
  if (!initialized_) return;
  // The deep link delay counts from the connection, not from the request. With a connect delay of
  // 1 s and a link delay of 0.5 s, a request made right after Connect is answered after about 1.5
  // s.
  auto ask = [this, answer] {
    queue_.After(settings_.deepLinkDelay, [this, answer] {
      StandInRecord::Append("attribution", {{"event", "DeferredDeepLink"}, {"answer", settings_.deferredDeepLink}});
      if (answer) answer(settings_.deferredDeepLink);
    });
  };
  if (connected_) ask();
  else afterConnect_.push_back(ask);
}

// The stored pointers are compared with the current mediation's event objects before use. If that
// mediation was removed or replaced, they match nothing and are not dereferenced.
void StandInAttribution::Unsubscribe() {
  AdMediation* ads = AdMediation::Get();
  for (auto& [events, id] : revenueSubs_)
    if (ads && (events == &ads->interstitial || events == &ads->rewarded || events == &ads->banner))
      static_cast<AdFormatEvents*>(events)->onRevenuePaid.Unsubscribe(id);
  revenueSubs_.clear();
}

// A non-empty revenueSubs_ blocks a second subscription, which would record each payment twice.
// Without a mediation or a valid Initialize nothing is stored, so the call can be repeated later.
void StandInAttribution::SubscribeToAdRevenue() {
  StandInRecord::Append("attribution", {{"call", "SubscribeToAdRevenue"}});
  AdMediation* ads = AdMediation::Get();
  if (!ads || !initialized_ || !revenueSubs_.empty()) return;
  for (AdFormatEvents* ev : {&ads->interstitial, &ads->rewarded, &ads->banner}) {
    int id = ev->onRevenuePaid.Subscribe([this](const std::string& unit, const AdInfo& info) {
      // Checked per payment, so OptOut and OptIn take effect without subscribing again.
      if (optedOut_) return;
      StandInRecord::Append("attribution", {{"event", "AdRevenue"}, {"adUnitId", unit}, {"format", AdFormatName(info.format)},
                                            {"network", info.networkName}, {"revenue", info.revenue}, {"currency", "USD"}});
    });
    revenueSubs_.push_back({ev, id});
  }
}

void StandInAttribution::SendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  if (!initialized_ || optedOut_ || name.empty()) {
    if (name.empty()) Log::Warning("[Attribution] event without a name; dropped");
    return;
  }
  StandInRecord::Append("attribution", {{"call", "SendEvent"}, {"name", name}, {"values", values}});
}

void StandInAttribution::OptIn() {
  optedOut_ = false;
  StandInRecord::Append("attribution", {{"call", "OptIn"}});
}

void StandInAttribution::OptOut() {
  StandInRecord::Append("attribution", {{"call", "OptOut"}});
  optedOut_ = true;
}

// ---- social network ----

void StandInSocialNetwork::Initialize(const std::string& appId, const std::string& clientToken, std::function<void()> done,
                                      std::function<void(bool)> gameShown) {
  StandInRecord::Append("social", {{"call", "Initialize"}, {"appId", appId}, {"clientToken", MaskSecret(clientToken)}});
  if (initialized_ || initializing_) {
    if (initialized_ && done) queue_.After(0, done);
    return;
  }
  initializing_ = true;
  // Success is decided at call time; changing the settings during the delay does not alter it.
  bool ok = settings_.initSucceeds && !appId.empty();
  queue_.After(settings_.initDelay, [this, ok, done, gameShown] {
    initializing_ = false;
    initialized_ = ok;
    StandInRecord::Append("social", {{"event", "Initialized"}, {"success", ok}});
    // The SDK's own views (a login prompt) are not simulated, so the game is never covered.
    (void)gameShown;
    // done also runs after a failed start, so the caller has to ask IsInitialized. The flags are
    // set first, so done may call ActivateApp directly.
    if (done) done();
  });
}

void StandInSocialNetwork::ActivateApp() {
  if (!initialized_) {
    Log::Warning("[Social] ActivateApp before the SDK is initialised; ignored");
    return;
  }
  StandInRecord::Append("social", {{"call", "ActivateApp"}});
}

}  // namespace sc
