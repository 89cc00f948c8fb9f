/*
 * Runs the three ad formats on top of the mediation SDK, from start-up to revenue reporting. Awake
 * registers the manager and starts the SDKs, and the SDK's initialised event then subscribes the
 * handlers of each format that has a unit and starts its first load. A show request stores the
 * caller's callback, and the hidden or display-failed event later runs it, restores time and music
 * and loads the next ad. Both full-screen formats share the saved time scale and the bid-then-load
 * path. Paid impressions go to the analytics session and, through a map of small sums, to the
 * event log.
 */
#include "services/AdsManager.h"

#include "engine/platform/Application.h"
#include "engine/platform/OutsideSdks.h"
#include "services/KXDataManager.h"
#include "services/KXManager.h"
#include "services/MmpManager.h"
#include "services/RequestManager.h"
#include "services/SoundManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(AdsManager, BaseManager) {
  t.Field("iInterstitial", &AdsManager::iInterstitial);
  t.Field("iBanner", &AdsManager::iBanner);
  t.Field("delayInterstitialOverride", &AdsManager::delayInterstitialOverride);
  t.Field("rewardedResetDelayOverride", &AdsManager::rewardedResetDelayOverride);
  t.Field("isConsentFlowShown", &AdsManager::isConsentFlowShown);
  t.Field("consentFlowStatus", &AdsManager::consentFlowStatus);
}

namespace {
void SetShown(sc::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
const char* kBidExtraKey = "header_bid";
}  // namespace

const KXConfig* AdsManager::config() const {
  KXManager* m = kxManager();
  return m ? m->kxConfig.get() : nullptr;
}

// The facade holds the base service type, hence the cast. A null result makes the ad handlers skip
// their analytics call and carry on.
AnalyticsManager* AdsManager::analytics() const {
  KXManager* m = kxManager();
  return m ? dynamic_cast<AnalyticsManager*>(m->analyticsManager.get()) : nullptr;
}

// Static, so the session record can name the platform even when no AdsManager exists. Without an
// SDK the name is "none".
std::string AdsManager::MediationName() {
  sc::AdMediation* sdk = sc::AdMediation::Get();
  return sdk ? sdk->serviceName() : "none";
}

// The desktop build takes the Android units.
std::string AdsManager::GetInterstitialKey() const { return config() ? config()->AndroidInterstitial : ""; }
// Without a config the key is empty, and an empty unit makes the matching Initialize method return
// before it enables the format.
std::string AdsManager::GetRewardedKey() const { return config() ? config()->AndroidRewarded : ""; }
std::string AdsManager::GetBannerKey() const { return config() ? config()->AndroidBanner : ""; }
// An empty bidder slot means no bid is requested, and the load goes straight to the mediation.
std::string AdsManager::GetBidderInterstitialKey() const { return config() ? config()->BidderAndroidInterstitial : ""; }
std::string AdsManager::GetBidderRewardedKey() const { return config() ? config()->BidderAndroidRewarded : ""; }
std::string AdsManager::GetBidderBannerKey() const { return config() ? config()->BidderAndroidBanner : ""; }
std::string AdsManager::GetBidderAppId() const { return config() ? config()->BidderAndroidAppID : ""; }

void AdsManager::Awake() {
  // Registration comes before the key check, so other services find the manager even when no ad
  // unit is configured and nothing starts.
  if (KXManager* m = kxManager()) m->adsManager = sc::Ref<AdsManager>(this);
  else sc::Log::Warning("[Brisklib] AdsManager : no facade to register with");
  SetShown(iBanner.get(), false);
  SetShown(iInterstitial.get(), false);
  // One configured unit is enough to start the SDK. The formats without a unit then stay disabled
  // one by one.
  if (GetInterstitialKey().empty() && GetRewardedKey().empty() && GetBannerKey().empty()) {
    KXConfig::LogWarning("[Ads] not init");
    return;
  }
  StartSdks();
}

void AdsManager::StartSdks() {
  sc::AdMediation* sdk = sc::AdMediation::Get();
  if (!sdk) {
    KXConfig::LogWarning("[Ads] no ad mediation SDK installed");
    return;
  }
  const KXConfig* c = config();
  // Header bidding is optional: without an app id or an installed bidder the mediation still
  // starts, and the loads run without bids.
  if (!GetBidderAppId().empty()) {
    if (sc::HeaderBidding* bidder = sc::HeaderBidding::Get()) {
      bidder->Initialize(GetBidderAppId());
      bidder->SetAdNetwork(MediationName());
      bidder->SetGeolocationEnabled(true);
    }
  }
  // Subscribed before Initialize, so that a completion raised during that call is not missed.
  sdk->onInitialized.Subscribe(this, [this](const sc::AdSdkConfiguration& conf) { OnSdkInitialized(conf); });
  sdk->SetUserId(c ? c->deviceKey() : "");
  sdk->SetVerboseLogging(c && HasFlag(c->activeLogs, KXLogCategories::AdMediation));
  sdk->Initialize(c ? c->gameKxId : "");
  sc::Log::Info("[Brisklib] AdsManager : mediation SDK starting");
}

void AdsManager::OnSdkInitialized(const sc::AdSdkConfiguration& configuration) {
  // A second initialised event would subscribe every ad handler again, which would double the
  // counts and run the loads twice.
  if (_sdkInitialized) return;
  _sdkInitialized = true;
  // Stored before any format starts, because the country code becomes part of each revenue key and
  // of each analytics entry.
  _sdkConfiguration = configuration;
  sc::Log::Info("[Brisklib] AdsManager : mediation SDK initialised (" + configuration.countryCode + ")");
  if (KXManager* m = kxManager()) {
    if (auto* mmp = dynamic_cast<MmpManager*>(m->mmpManager.get())) mmp->Init();
    if (m->dataManager) {
      // The sums saved by earlier runs are read before the first ad can pay. Otherwise the next
      // PersistRevenues would write a map without them over the stored one.
      auto stored = m->dataManager->GetRedRockRevenue();
      _tooSmallRevenuesRR = stored ? *stored : std::map<std::string, double>{};
    }
  }
  const KXConfig* c = config();
  if (c && c->UseBanners) InitializeBanner();
  InitializeInterstitial();
  InitializeRewarded();
}

void AdsManager::Update() {
  // Unscaled time keeps the interval running while the game is paused or slowed. The value may end
  // slightly below zero, which is why readers test for greater than zero.
  if (_delayInterstitial > 0) _delayInterstitial -= sc::Time::unscaledDeltaTime();
}

float AdsManager::GetInterstitialDelay() const {
  // Zero is a valid override meaning no wait, and a negative value means no override. With -1 and
  // no config the interval is 20 seconds.
  if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
  const KXConfig* c = config();
  return c ? c->InterstitialInterval : 20.0f;
}

// Freezes the game and remembers its scale once. If the game runs at 1 and two display events
// arrive in a row, the first saves 1 and the second leaves that value alone.
void AdsManager::TimeScaleOff() {
  // A second full-screen event must not save the frozen scale over the real one.
  if (!_timeScaleSaved) _onDisplayTimeScale = sc::Time::timeScale();
  _timeScaleSaved = true;
  sc::Time::SetTimeScale(0);
}

void AdsManager::TimeScaleOn() {
  // Without a saved scale there is nothing to restore. Going on would write a stale value, or the
  // initial 0, over the running game's scale.
  if (!_timeScaleSaved) return;
  _timeScaleSaved = false;
  sc::Time::SetTimeScale(_onDisplayTimeScale);
}

void AdsManager::PauseMusic() {
  if (KXManager* m = kxManager(); m && m->soundManager) m->soundManager->PauseMusic();
}

void AdsManager::ResumeMusic() {
  // Pausing is unconditional, but resuming asks CanMusic first, so that closing an ad does not
  // start music the sound manager currently disallows.
  if (KXManager* m = kxManager(); m && m->soundManager && m->soundManager->CanMusic()) m->soundManager->UnPauseMusic();
}

// ---- Interstitials ----

void AdsManager::InitializeInterstitial() {
  const std::string unit = GetInterstitialKey();
  // Leaves _isEnableInterstitial false, so IsInterstitial keeps refusing and ShowInterstitial just
  // runs the caller's action.
  if (unit.empty()) return;
  sc::AdMediation* sdk = sc::AdMediation::Get();
  _isEnableInterstitial = true;
  // The interval also applies before the first interstitial, counted from SDK initialisation.
  _delayInterstitial = GetInterstitialDelay();
  auto& ev = sdk->interstitial;
  ev.onLoadFailed.Subscribe(this, [this](const std::string&, const sc::AdError& e) {
    sc::Log::Warning("[Brisklib] AdsManager : interstitial load failed (" + e.message + "); retrying");
    // Each failure schedules one more attempt, so loading keeps being retried at a fixed pace for
    // as long as it fails.
    Invoke(RELOAD_DELAY, [this] { LoadInterstitial(); });
  });
  // Time is frozen when the ad really appears, not when it is requested, so a request that fails
  // to display leaves the game running.
  ev.onDisplayed.Subscribe(this, [this](const std::string&, const sc::AdInfo&) {
    interstitialVisible = true;
    TimeScaleOff();
    if (AnalyticsManager* a = analytics()) a->InterstitialShow();
    if (KXManager* m = kxManager(); m && m->dataManager) m->dataManager->IncrementInterstitialsNb();
  });
  ev.onHidden.Subscribe(this, [this](const std::string&, const sc::AdInfo&) {
    interstitialVisible = false;
    TimeScaleOn();
    LoadInterstitial();
    ResumeMusic();
    SetShown(iInterstitial.get(), false);
    // The callback is moved out and the member cleared before it runs. A callback that asks for
    // another interstitial can then store a new one without it being wiped afterwards.
    auto action = std::move(aInterstitial);
    aInterstitial = nullptr;
    if (action) action();
    // The interval restarts at closing, so the time spent inside the ad does not count towards it.
    _delayInterstitial = GetInterstitialDelay();
  });
  ev.onClicked.Subscribe(this, [this](const std::string&, const sc::AdInfo&) {
    if (AnalyticsManager* a = analytics()) a->InterstitialClick();
  });
  ev.onDisplayFailed.Subscribe(this, [this](const std::string&, const sc::AdError& e, const sc::AdInfo&) {
    // The caller's continuation must still run, or the screen that asked would hang.
    sc::Log::Warning("[Brisklib] AdsManager : interstitial display failed (" + e.message + ")");
    // A failure can arrive before the ad was ever displayed. The check keeps this handler from
    // lifting a freeze that a visible rewarded ad still holds.
    if (interstitialVisible) {
      interstitialVisible = false;
      TimeScaleOn();
    }
    LoadInterstitial();
    ResumeMusic();
    SetShown(iInterstitial.get(), false);
    auto action = std::move(aInterstitial);
    aInterstitial = nullptr;
    if (action) action();
  });
  ev.onRevenuePaid.Subscribe(this, [this](const std::string& unitId, const sc::AdInfo& info) {
    // The analytics session receives each impression with its own amount, while ReportRevenue may
    // hold a tiny one back and add it to a later event.
    if (AnalyticsManager* a = analytics()) a->AddInterstitialData(OnAdRevenuePaidEvent(unitId, info));
    ReportRevenue(info);
  });
  LoadInterstitial();
}

// The first load of a full-screen format asks the header bidder first (when a slot is set) and
// hands its answer to the mediation with the load; later loads go straight to the mediation.
void AdsManager::LoadFullScreen(const std::string& unit, const std::string& slot, bool& firstLoad, int& bidId,
                                void (sc::AdMediation::*load)(const std::string&)) {
  sc::AdMediation* sdk = sc::AdMediation::Get();
  sc::HeaderBidding* bidder = sc::HeaderBidding::Get();
  // The flag is cleared only when a bid is requested. With no slot or no bidder it stays set, and
  // the load below runs directly.
  if (firstLoad && !slot.empty() && bidder) {
    firstLoad = false;
    sc::Ref<AdsManager> self(this);
    // The pointer refers to a member of this manager, so the answer writes through it only after
    // checking self.
    int* bid = &bidId;
    bidId = bidder->RequestBid(slot, sc::BidKind::Video, 320, 480, [self, unit, bid, load](const sc::BidResponse& r) {
      sc::AdMediation* s = sc::AdMediation::Get();
      if (!self || !s) return;
      *bid = -1;
      // A failed bid passes its error text under the same key, and the load goes ahead either way,
      // so a lost bid does not block the ad.
      s->SetLocalExtraParameter(unit, kBidExtraKey, r.success ? r.payload : r.error);
      (s->*load)(unit);
    });
    return;
  }
  (sdk->*load)(unit);
}

void AdsManager::LoadInterstitial() {
  LoadFullScreen(GetInterstitialKey(), GetBidderInterstitialKey(), isInterstitialFirstLoad, _interstitialBid,
                 &sc::AdMediation::LoadInterstitial);
}

// Four conditions must hold: a first request has armed the service, the format is enabled, the
// interval has run out and the SDK has an ad loaded. ignoreDelay lifts just the interval, so even
// a forced request is refused before arming.
bool AdsManager::IsInterstitial(bool ignoreDelay) const {
  if (!_canDisplayInterstitial || !_isEnableInterstitial) return false;
  if (_delayInterstitial > 0 && !ignoreDelay) return false;
  sc::AdMediation* sdk = sc::AdMediation::Get();
  return sdk && sdk->IsInterstitialReady(GetInterstitialKey());
}

// Returns whether an ad was requested. If not, the action has already run by the time this
// returns, so callers must not run it again themselves.
bool AdsManager::ShowInterstitial(std::function<void()> action, float delay, bool force) {
  const bool ready = IsInterstitial(force);
  if (ready) {
    // A negative delay shows the ad at once without the cover image, and zero shows both at once.
    // With 1.5 the cover appears now and the ad is requested 1.5 seconds later.
    SetShown(iInterstitial.get(), delay >= 0);
    PauseMusic();
    aInterstitial = std::move(action);
    if (delay <= 0) ShowInterstitialNow();
    else Invoke(delay, [this] { ShowInterstitialNow(); });
  } else {
    // This is where the service gets armed: the first request fails the check, runs its action and
    // lets later requests through.
    _canDisplayInterstitial = true;
    if (action) action();
  }
  return ready;
}

// Just sends the request. The stored callback is run by the hidden or display-failed handler.
void AdsManager::ShowInterstitialNow() {
  if (sc::AdMediation* sdk = sc::AdMediation::Get()) sdk->ShowInterstitial(GetInterstitialKey(), "");
}

// ---- Rewarded ----

void AdsManager::InitializeRewarded() {
  const std::string unit = GetRewardedKey();
  if (unit.empty()) return;
  sc::AdMediation* sdk = sc::AdMediation::Get();
  _isEnableRewarded = true;
  auto& ev = sdk->rewarded;
  // The reward event only records that the reward was earned. The caller hears of it when the ad
  // closes, after time and music are restored.
  ev.onRewardReceived.Subscribe(this, [this](const std::string&, const sc::AdReward&, const sc::AdInfo&) { _finishRewarded = true; });
  ev.onDisplayed.Subscribe(this, [this](const std::string&, const sc::AdInfo&) {
    rewardedVisible = true;
    TimeScaleOff();
    if (AnalyticsManager* a = analytics()) a->RewardedShow();
    if (KXManager* m = kxManager(); m && m->dataManager) m->dataManager->IncrementRewardedsNb();
  });
  ev.onHidden.Subscribe(this, [this](const std::string&, const sc::AdInfo&) {
    rewardedVisible = false;
    TimeScaleOn();
    LoadRewarded();
    ResumeMusic();
    // Emptied before the call for the same reason as the interstitial callback: the caller may ask
    // for another ad from inside it.
    auto action = std::move(aRewarded);
    aRewarded = nullptr;
    if (action) action(_finishRewarded);
    // When the rule applies, a watched rewarded ad also restarts the interstitial interval, so an
    // unforced interstitial does not follow right behind it.
    if (RewardedResetRule()) _delayInterstitial = GetInterstitialDelay();
  });
  ev.onClicked.Subscribe(this, [this](const std::string&, const sc::AdInfo&) {
    if (AnalyticsManager* a = analytics()) a->RewardedClick();
  });
  ev.onLoadFailed.Subscribe(this, [this](const std::string&, const sc::AdError& e) {
    sc::Log::Warning("[Brisklib] AdsManager : rewarded load failed (" + e.message + "); retrying");
    Invoke(RELOAD_DELAY, [this] { LoadRewarded(); });
  });
  ev.onDisplayFailed.Subscribe(this, [this](const std::string&, const sc::AdError& e, const sc::AdInfo&) {
    // The caller is answered "not granted" so its button does not wait for ever.
    sc::Log::Warning("[Brisklib] AdsManager : rewarded display failed (" + e.message + ")");
    if (rewardedVisible) {
      rewardedVisible = false;
      TimeScaleOn();
    }
    LoadRewarded();
    ResumeMusic();
    auto action = std::move(aRewarded);
    aRewarded = nullptr;
    if (action) action(false);
  });
  ev.onRevenuePaid.Subscribe(this, [this](const std::string& unitId, const sc::AdInfo& info) {
    if (AnalyticsManager* a = analytics()) a->AddRewardedData(OnAdRevenuePaidEvent(unitId, info));
    ReportRevenue(info);
  });
  LoadRewarded();
}

void AdsManager::LoadRewarded() {
  LoadFullScreen(GetRewardedKey(), GetBidderRewardedKey(), isRewardedFirstLoad, _rewardedBid, &sc::AdMediation::LoadRewarded);
}

// Rewarded ads depend on neither the arming request nor the interval, because the player asks for
// them.
bool AdsManager::IsRewardedAdReady() const {
  sc::AdMediation* sdk = sc::AdMediation::Get();
  return _isEnableRewarded && sdk && sdk->IsRewardedReady(GetRewardedKey());
}

bool AdsManager::ShowRewarded(std::function<void(bool granted)> action) {
  aRewarded = std::move(action);
  if (IsRewardedAdReady()) {
    PauseMusic();
    // Cleared before the ad starts, so a reward earned in an earlier ad cannot count for this one.
    _finishRewarded = false;
    // The SDK pointer needs no check here, as IsRewardedAdReady has just returned true and that
    // requires it to be present.
    sc::AdMediation::Get()->ShowRewarded(GetRewardedKey(), "");
    return true;
  }
  auto a = std::move(aRewarded);
  aRewarded = nullptr;
  if (a) a(false);
  return false;
}

// NoOverride follows the config, and the other two values win over it. A config of true with an
// override of False gives false, and a config of false with True gives true.
bool AdsManager::RewardedResetRule() const {
  const KXConfig* c = config();
  const bool reset = c && c->rewardedResetDelay;
  if (reset) return rewardedResetDelayOverride != BooleanOverride::False;
  return rewardedResetDelayOverride == BooleanOverride::True;
}

// ---- Banner ----

void AdsManager::ApplyBannerBackground() {
  const KXConfig* c = config();
  const bool transparentCfg = c && c->TransparentBannerBackground;
  // The same three-way rule as RewardedResetRule. The transparent case uses zero alpha, the other
  // one opaque white.
  const bool transparent = (transparentCfg && _bannerTransparencyOverride != BooleanOverride::False) ||
                           (!transparentCfg && _bannerTransparencyOverride == BooleanOverride::True);
  if (iBanner) iBanner->color = transparent ? sc::Color{0, 0, 0, 0} : sc::Color{1, 1, 1, 1};
}

void AdsManager::SetBannerTransparencyOverride(BooleanOverride o) {
  _bannerTransparencyOverride = o;
  ApplyBannerBackground();
}

void AdsManager::InitializeBanner() {
  ApplyBannerBackground();
  const KXConfig* c = config();
  if (iBanner) iBanner->color = c && c->TransparentBannerBackground ? sc::Color{0, 0, 0, 0} : sc::Color{1, 1, 1, 1};
  const std::string unit = GetBannerKey();
  if (unit.empty()) return;
  _isEnableBanner = true;
  sc::AdMediation* sdk = sc::AdMediation::Get();
  sc::HeaderBidding* bidder = sc::HeaderBidding::Get();
  const std::string slot = GetBidderBannerKey();
  if (!slot.empty() && bidder) {
    // An id of zero or more marks a request still open. It is cancelled so that two answers cannot
    // each create a banner.
    if (_bannerBid >= 0) bidder->Cancel(_bannerBid);
    sc::Ref<AdsManager> self(this);
    _bannerBid = bidder->RequestBid(slot, sc::BidKind::Banner, 320, 50, [self, unit](const sc::BidResponse& r) {
      sc::AdMediation* s = sc::AdMediation::Get();
      if (!self || !s) return;
      self->_bannerBid = -1;
      s->SetLocalExtraParameter(unit, kBidExtraKey, r.success ? r.payload : r.error);
      // With a bidder the banner is created only when the answer arrives, because the bid must be
      // set on the unit first.
      self->CreateBanner();
    });
  } else {
    CreateBanner();
  }
  auto& ev = sdk->banner;
  ev.onClicked.Subscribe(this, [this](const std::string&, const sc::AdInfo&) {
    if (AnalyticsManager* a = analytics()) a->BannerClick();
  });
  ev.onLoaded.Subscribe(this, [this](const std::string&, const sc::AdInfo&) {
    if (AnalyticsManager* a = analytics()) a->BannerShow();
  });
  ev.onRevenuePaid.Subscribe(this, [this](const std::string& unitId, const sc::AdInfo& info) {
    if (AnalyticsManager* a = analytics()) a->AddBannerData(OnAdRevenuePaidEvent(unitId, info));
    ReportRevenue(info);
  });
  // Switches _bannerHide from its initial true to false. A banner still waiting for its bid reads
  // that flag in CreateBanner and appears when it is created.
  HideBanner(false);
}

void AdsManager::CreateBanner() {
  sc::AdMediation* sdk = sc::AdMediation::Get();
  const std::string unit = GetBannerKey();
  sdk->CreateBanner(unit, sc::BannerPosition::BottomCenter, BANNER_PLACEMENT);
  // A banner created after a hide request (the bid came late) keeps that state.
  if (_bannerHide) sdk->HideBanner(unit);
  else sdk->ShowBanner(unit);
}

void AdsManager::HideBanner(bool hide) {
  // A call made before the banner is enabled is dropped and not remembered, so callers that want
  // it hidden must ask after initialisation.
  if (!_isEnableBanner) {
    KXConfig::LogWarning("[Ads] not init");
    return;
  }
  _bannerHide = hide;
  sc::AdMediation* sdk = sc::AdMediation::Get();
  if (hide) sdk->HideBanner(GetBannerKey());
  else sdk->ShowBanner(GetBannerKey());
  SetShown(iBanner.get(), !hide);
}

// ---- Consent ----

void AdsManager::DisplayGDPR() {
  sc::AdMediation* sdk = sc::AdMediation::Get();
  // The consent dialog is used only where the SDK's configuration, stored at initialisation, says
  // the flow applies. Elsewhere the privacy page opens instead.
  if (!sdk || !_sdkConfiguration.consentFlowApplies) {
    sc::Application::OpenURL(DATA_PRIVACY_URL);
    return;
  }
  sdk->ShowConsentDialog([](bool) {});
}

// ---- Revenue ----

AdData AdsManager::OnAdRevenuePaidEvent(const std::string& adUnitId, const sc::AdInfo& info) const {
  AdData d;
  // The analytics entry keeps the amount as a float, while ReportRevenue works on the SDK's
  // double, so small sums do not lose precision.
  d.revenue = float(info.revenue);
  d.country_code = _sdkConfiguration.countryCode;
  d.network_name = info.networkName;
  d.network_placement = info.networkPlacement;
  d.placement = info.placement;
  d.ad_unit_id = adUnitId;
  d.creative_id = info.creativeId;
  return d;
}

// Amounts are summed per format, network and country. Three impressions of 0.00004 under one key
// store 0.00004, then 0.00008, and the third reaches 0.00012, passes the 0.0001 threshold and is
// logged as one event. A large impression also picks up the pending sum: 0.00003 waiting plus
// 0.002 is logged as 0.00203.
void AdsManager::ReportRevenue(const sc::AdInfo& info) {
  const std::string key = std::string(sc::AdFormatName(info.format)) + info.networkName + _sdkConfiguration.countryCode;
  auto it = _tooSmallRevenuesRR.find(key);
  if (it != _tooSmallRevenuesRR.end()) {
    const double total = info.revenue + it->second;
    if (total >= MIN_REPORTED_REVENUE) {
      // Erased before logging, because LogImpression saves the map and the stored copy must no
      // longer hold a sum that has been reported.
      _tooSmallRevenuesRR.erase(it);
      LogImpression(info, total);
    } else {
      it->second = total;
      PersistRevenues();
    }
    return;
  }
  if (info.revenue < MIN_REPORTED_REVENUE) {
    _tooSmallRevenuesRR[key] = info.revenue;
    PersistRevenues();
    return;
  }
  LogImpression(info, info.revenue);
}

void AdsManager::LogImpression(const sc::AdInfo& info, double amount) {
  // The amount may cover several impressions, but the other fields come from the one that reached
  // the threshold. Network and format are part of the key, so they fit the whole sum.
  if (sc::AnalyticsEvents* events = sc::AnalyticsEvents::Get()) {
    events->LogEvent("ad_impression", {{"ad_platform", MediationName()},
                                       {"ad_source", info.networkName},
                                       {"ad_unit_name", info.adUnitId},
                                       {"ad_format", std::string(sc::AdFormatName(info.format))},
                                       {"value", amount},
                                       {"currency", std::string("USD")}});
  }
  PersistRevenues();
}

void AdsManager::PersistRevenues() {
  // Writes the whole map after each change, so sums below the threshold survive a restart.
  if (KXManager* m = kxManager(); m && m->dataManager) m->dataManager->SetRedRockRevenue(_tooSmallRevenuesRR);
}

// ---- Cross-promotion ----

SC_REGISTER(Ads, BaseManager) { t.Field("button", &Ads::button); }

void Ads::Awake() {
  SetCrossPromo(sc::Ref<Ads>(this));
  if (button) {
    sc::Vec3 p = button->transform()->localPosition();
    // The button object stays active and keeps its y and z; only x moves.
    p.x = -10000;
    button->transform()->SetLocalPosition(p);
  }
}

std::string UtilsAds::GetUrl(const std::string& action, const AdJson& ad) {
  // The game key is the one free-text value and needs escaping; the ids are plain integers. The
  // string begins with an ampersand because it extends a query that GetUrl of the request service
  // builds.
  const std::string gets = "&ads_game_key=" + RequestManager::Escape(ad.game_key) + "&ads_game_id=" + std::to_string(ad.game_id) +
                           "&ads_device_id=" + std::to_string(ad.device_id) + "&ads_video_id=" + std::to_string(ad.video_id);
  KXManager* m = KXManager::instance.get();
  if (!m || !m->requestManager) return "";
  return m->requestManager->GetUrl("ads/" + action, gets);
}

void UtilsAds::Send(const std::string& action, const AdJson& ad, std::function<void(const std::optional<std::string>&)> done) {
  KXManager* m = KXManager::instance.get();
  // Without a request service nothing is sent and done is not called, so callers must not depend
  // on an answer.
  if (!m || !m->requestManager) return;
  m->requestManager->SendGet(GetUrl(action, ad), std::move(done));
}

}  // namespace Oxvale::Brisklib
