/*
 * Simulates an ad mediation SDK: full-screen ads, banners and a consent dialog, with loads that
 * succeed or fail by chance. Calls change the state of a unit, found by id and format, and put
 * delayed answers in queue_; Update ticks that queue, advances the ad on screen, handles pointer
 * input and refreshes banners. A full-screen unit goes from Empty through Loading, Ready and
 * Showing back to Empty, so each showing needs a new load. Tokens let a late answer notice that
 * its load has been replaced. Initialize must have completed before loads, banners or the consent
 * dialog work, and Render only draws the state left by Update.
 */
#include "engine/platform/StandInAds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Pointer.h"
#include "engine/platform/AdOverlayDraw.h"
#include "engine/platform/Guid.h"
#include "engine/render/Screen.h"

namespace sc {

const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Banner: return "BANNER";
  }
  return "?";
}

namespace {
// Rectangles are stored as x, y, width (z) and height (w); points on the edges count as inside.
bool Inside(const Vec4& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w; }
}  // namespace

// All chance draws of this class come from rng_, so adding or reordering a draw changes the ads
// that follow for a given seed.
StandInAdMediation::StandInAdMediation(const AdStandInSettings& settings, uint64_t seed)
    : settings_(settings), rng_(StandInRng(seed, "ads")) {}

void StandInAdMediation::Record(Json j) { StandInRecord::Append("ads", std::move(j)); }

Json StandInAdMediation::InfoJson(const AdInfo& i) {
  return {{"adUnitId", i.adUnitId}, {"format", AdFormatName(i.format)}, {"network", i.networkName},
          {"networkPlacement", i.networkPlacement}, {"placement", i.placement}, {"creativeId", i.creativeId}};
}

void StandInAdMediation::SetUserId(const std::string& userId) {
  userId_ = userId;
  Record({{"call", "SetUserId"}, {"userId", userId}});
}
void StandInAdMediation::SetVerboseLogging(bool on) {
  verbose_ = on;
  Record({{"call", "SetVerboseLogging"}, {"on", on}});
}
void StandInAdMediation::SetHasUserConsent(bool consent) {
  hasConsent_ = consent;
  Record({{"call", "SetHasUserConsent"}, {"consent", consent}});
}
void StandInAdMediation::SetDoNotSell(bool doNotSell) {
  doNotSell_ = doNotSell;
  Record({{"call", "SetDoNotSell"}, {"doNotSell", doNotSell}});
}

void StandInAdMediation::Initialize(const std::string& sdkKey) {
  // The call is recorded even when it is then ignored, and the key goes through MaskSecret first.
  Record({{"call", "Initialize"}, {"sdkKey", MaskSecret(sdkKey)}, {"userId", userId_}, {"consent", hasConsent_}, {"doNotSell", doNotSell_}});
  // Both flags are needed: initializing_ covers the delay in which a second call would queue a
  // second onInitialized.
  if (initialized_ || initializing_) return;
  if (sdkKey.empty()) {
    Log::Error("[Ads] Initialize without an SDK key: the ad SDK stays uninitialised");
    return;
  }
  initializing_ = true;
  queue_.After(settings_.initDelay, [this] {
    // The flags and config_ are set before the event, so a handler can start loading ads at once.
    initializing_ = false;
    initialized_ = true;
    config_.countryCode = settings_.countryCode;
    config_.consentFlowApplies = settings_.consentRegion;
    config_.testMode = true;
    Record({{"event", "Initialized"}, {"countryCode", config_.countryCode}, {"consentFlowApplies", config_.consentFlowApplies}});
    if (verbose_) Log::Info(Str("[Ads] initialised (country ", config_.countryCode, ")"));
    onInitialized.Raise(config_);
  });
}

void StandInAdMediation::SetLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) {
  Record({{"call", "SetLocalExtraParameter"}, {"adUnitId", adUnitId}, {"key", key}, {"value", value}});
  // Kept for units not used yet, applied to those that exist.
  extras_[adUnitId][key] = value;
  for (auto& u : units_)
    if (u.id == adUnitId) u.extras[key] = value;
}

// Finds or creates the unit. The same id used with two formats gives two units, each with its own
// state. A new unit takes over the extra parameters that were set for its id earlier.
StandInAdMediation::Unit& StandInAdMediation::UnitOf(const std::string& id, AdFormat format) {
  for (auto& u : units_)
    if (u.id == id && u.format == format) return u;
  Unit u;
  u.id = id;
  u.format = format;
  if (auto it = extras_.find(id); it != extras_.end()) u.extras = it->second;
  units_.push_back(std::move(u));
  return units_.back();
}

// Lookup without creating, for queries and for calls that must ignore unknown ids.
const StandInAdMediation::Unit* StandInAdMediation::FindUnit(const std::string& id, AdFormat format) const {
  for (auto& u : units_)
    if (u.id == id && u.format == format) return &u;
  return nullptr;
}

// Replaces the whole ad info with a newly drawn ad but carries the placement over, because a
// banner gets its placement at creation, before its first fill. The network list must not be
// empty, as size() - 1 is the upper bound of the pick.
void StandInAdMediation::FillAd(Unit& u) {
  const auto& nets = settings_.networks;
  std::string placement = u.info.placement;
  u.info = AdInfo{};
  u.info.adUnitId = u.id;
  u.info.format = u.format;
  u.info.placement = placement;
  u.info.networkName = nets[std::uniform_int_distribution<size_t>(0, nets.size() - 1)(rng_)];
  u.info.networkPlacement = u.info.networkName + "-" + AdFormatName(u.format);
  u.info.creativeId = Guid::NewHex32().substr(0, 12);
  u.info.revenuePrecision = "estimated";
  double lo = settings_.revenueMin, hi = settings_.revenueMax;
  // Equal or reversed bounds give the lower setting itself, without a random draw.
  u.info.revenue = lo >= hi ? lo : std::uniform_real_distribution<double>(lo, hi)(rng_);
}

void StandInAdMediation::Load(const std::string& id, AdFormat format) {
  Record({{"call", format == AdFormat::Rewarded ? "LoadRewarded" : "LoadInterstitial"}, {"adUnitId", id}});
  AdFormatEvents* ev = &EventsOf(format);
  if (id.empty() || !initialized_) {
    AdError err{-1, id.empty() ? "empty ad unit id" : "SDK not initialised"};
    Log::Warning(Str("[Ads] load refused: ", err.message));
    // The refusal goes through the queue as well, so the caller gets its answer later, as with a
    // real load, and not inside its own call.
    queue_.After(0, [this, id, err, ev] {
      Record({{"event", "LoadFailed"}, {"adUnitId", id}, {"code", err.code}, {"message", err.message}});
      ev->onLoadFailed.Raise(id, err);
    });
    return;
  }
  Unit& u = UnitOf(id, format);
  // Loading, Ready and Showing all ignore the call, and no event answers it.
  if (u.state != UnitState::Empty) {
    if (verbose_) Log::Debug(Str("[Ads] ", id, " is already loading, ready or on screen; load ignored"));
    return;
  }
  u.state = UnitState::Loading;
  // The token is stored in the unit and copied into the callback; if they differ later, the
  // callback belongs to an older load.
  uint64_t token = u.token = nextToken_++;
  queue_.After(settings_.loadDelay, [this, id, format, token, ev] {
    Unit& unit = UnitOf(id, format);
    if (unit.token != token || unit.state != UnitState::Loading) return;
    if (Chance(rng_, settings_.fillRate)) {
      FillAd(unit);
      // The state changes before the event is raised, so a handler of onLoaded can call Show
      // directly.
      unit.state = UnitState::Ready;
      Record({{"event", "Loaded"}, {"info", InfoJson(unit.info)}, {"extras", unit.extras}});
      ev->onLoaded.Raise(id, unit.info);
    } else {
      // Back to Empty before the event, so a handler of onLoadFailed can load again.
      unit.state = UnitState::Empty;
      AdError err{204, "No fill"};
      Record({{"event", "LoadFailed"}, {"adUnitId", id}, {"code", err.code}, {"message", err.message}});
      ev->onLoadFailed.Raise(id, err);
    }
  });
}

bool StandInAdMediation::IsReady(const std::string& id, AdFormat format) const {
  const Unit* u = FindUnit(id, format);
  return u && u->state == UnitState::Ready;
}

// Refuses through onDisplayFailed unless the ad is ready and the screen is free. A refusal leaves
// the unit's state alone, so a ready ad that was blocked by another one can still be shown later.
void StandInAdMediation::Show(const std::string& id, AdFormat format, const std::string& placement) {
  Record({{"call", format == AdFormat::Rewarded ? "ShowRewarded" : "ShowInterstitial"}, {"adUnitId", id}, {"placement", placement}});
  AdFormatEvents* ev = &EventsOf(format);
  const Unit* found = FindUnit(id, format);
  std::string why;
  if (!found || found->state != UnitState::Ready) why = "ad not ready";
  else if (IsShowingFullScreen()) why = "another full-screen ad is on screen";
  if (!why.empty()) {
    // The info is built from the arguments, since the unit may not exist.
    AdInfo info;
    info.adUnitId = id;
    info.format = format;
    info.placement = placement;
    queue_.After(0, [this, why, info, ev] {
      AdError err{-23, why};
      Record({{"event", "DisplayFailed"}, {"adUnitId", info.adUnitId}, {"message", why}});
      ev->onDisplayFailed.Raise(info.adUnitId, err, info);
    });
    return;
  }
  Unit& u = UnitOf(id, format);
  u.info.placement = placement;
  u.state = UnitState::Showing;
  Showing s;
  s.unitId = id;
  s.format = format;
  s.length = format == AdFormat::Rewarded ? settings_.rewardedLength : settings_.interstitialLength;
  // The outcome is drawn here, but Update reports it.
  s.failed = Chance(rng_, settings_.displayFailureRate);
  showing_ = s;  // Displayed (or the failure) is reported at the next Update, once presented
}

// Reports the ad's revenue. Full-screen ads get here after onDisplayed; banners when they are both
// loaded and shown, whichever comes last.
void StandInAdMediation::Impression(Unit& u) {
  Record({{"event", "RevenuePaid"}, {"info", InfoJson(u.info)}, {"revenue", u.info.revenue}, {"precision", u.info.revenuePrecision},
          {"countryCode", config_.countryCode}});
  EventsOf(u.format).onRevenuePaid.Raise(u.id, u.info);
}

void StandInAdMediation::CloseFullScreen() {
  if (!showing_) return;
  // The showing is copied and cleared, and the unit emptied, before onHidden is raised, so its
  // handler can load or show the next ad.
  Showing s = *showing_;
  showing_.reset();
  Unit& u = UnitOf(s.unitId, s.format);
  u.state = UnitState::Empty;
  AdInfo info = u.info;
  // Watched time is rounded to hundredths: 2.347 is written as 2.35.
  Record({{"event", "Hidden"}, {"info", InfoJson(info)}, {"watchedSeconds", std::round(s.elapsed * 100) / 100},
          {"rewarded", s.rewardGranted}});
  EventsOf(s.format).onHidden.Raise(s.unitId, info);
}

// Buttons act on release, and only if the press began on the same button. An open consent dialog
// takes the frame's events for itself, so nothing reaches an ad beneath it.
void StandInAdMediation::HandlePointer() {
  const int w = Screen::width(), h = Screen::height();
  if (consent_) {
    ConsentLayout l = LayoutConsent(w, h);
    for (const PointerEvent& e : Input::FrameEvents()) {
      // Answering the dialog clears consent_, so it is checked again for each remaining event.
      if (!consent_) break;
      if (e.phase == PointerPhase::Down) {
        // 0 stands for accept, 1 for decline and -1 for no button.
        consent_->pressed = Inside(l.accept, e.position) ? 0 : Inside(l.decline, e.position) ? 1 : -1;
      } else if (e.phase == PointerPhase::Cancel) {
        consent_->pressed = -1;
      } else if (e.phase == PointerPhase::Up) {
        int p = consent_->pressed;
        consent_->pressed = -1;
        if (!((p == 0 && Inside(l.accept, e.position)) || (p == 1 && Inside(l.decline, e.position)))) continue;
        hasConsent_ = p == 0;
        // The callback is moved out and the dialog cleared before the call, so the callback may
        // open another dialog.
        auto done = std::move(consent_->done);
        consent_.reset();
        Record({{"event", "ConsentDialogClosed"}, {"consent", hasConsent_}, {"shown", true}});
        if (done) done(hasConsent_);
      }
    }
    return;
  }
  // An ad that has not been reported as displayed yet takes no input.
  if (!showing_ || !showing_->displayed) return;
  AdLayout l = LayoutAd(w, h);
  for (const PointerEvent& e : Input::FrameEvents()) {
    // An earlier event in the same frame may have closed the ad.
    if (!showing_) break;
    Showing& s = *showing_;
    if (e.phase == PointerPhase::Down) {
      s.pressOnClose = Inside(l.closeButton, e.position);
      // The close button has priority where it overlaps the panel, so closing is not also counted
      // as a click. It works from the start: closing a rewarded ad before its length has passed
      // gives no reward.
      s.pressOnAd = !s.pressOnClose && Inside(l.panel, e.position);
    } else if (e.phase == PointerPhase::Cancel) {
      s.pressOnClose = s.pressOnAd = false;
    } else if (e.phase == PointerPhase::Up) {
      bool close = s.pressOnClose && Inside(l.closeButton, e.position);
      bool click = s.pressOnAd && Inside(l.panel, e.position) && !Inside(l.closeButton, e.position);
      s.pressOnClose = s.pressOnAd = false;
      if (close) {
        CloseFullScreen();
      } else if (click) {
        Unit& u = UnitOf(s.unitId, s.format);
        Record({{"event", "Clicked"}, {"info", InfoJson(u.info)}});
        EventsOf(s.format).onClicked.Raise(u.id, u.info);
      }
    }
  }
}

void StandInAdMediation::Update(float unscaledDt) {
  // Queued answers come first, so an ad shown from one of their handlers is displayed in this same
  // Update.
  queue_.Tick(unscaledDt);

  // The first Update after Show only reports success or failure; elapsed starts to grow with the
  // next one.
  if (showing_ && !showing_->displayed) {
    Showing& s = *showing_;
    Unit& u = UnitOf(s.unitId, s.format);
    if (s.failed) {
      AdInfo info = u.info;
      // The failed ad is used up: the unit is emptied and the screen freed before the event, so
      // the handler can load again.
      u.state = UnitState::Empty;
      showing_.reset();
      AdError err{-5, "the ad failed to display"};
      Record({{"event", "DisplayFailed"}, {"info", InfoJson(info)}, {"message", err.message}});
      EventsOf(info.format).onDisplayFailed.Raise(info.adUnitId, err, info);
    } else {
      s.displayed = true;
      Record({{"event", "Displayed"}, {"info", InfoJson(u.info)}, {"length", s.length}});
      EventsOf(u.format).onDisplayed.Raise(u.id, u.info);
      // The displayed handler may have changed what is on screen, so the revenue is reported only
      // if this unit is still showing.
      if (showing_ && showing_->unitId == u.id) Impression(u);
    }
  } else if (showing_) {
    Showing& s = *showing_;
    s.elapsed += unscaledDt;
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise delay
    // the reward by a frame. rewardGranted keeps it to one reward per showing.
    if (s.format == AdFormat::Rewarded && !s.rewardGranted && s.elapsed + 1e-6 >= s.length) {
      s.rewardGranted = true;
      Unit& u = UnitOf(s.unitId, s.format);
      AdReward reward;
      Record({{"event", "RewardReceived"}, {"info", InfoJson(u.info)}, {"label", reward.label}, {"amount", reward.amount}});
      rewarded.onRewardReceived.Raise(u.id, reward, u.info);
    }
    // Comes after the reward, so an ad that closes by itself at its full length has already paid
    // it when onHidden is raised.
    if (showing_ && settings_.autoClose && showing_->elapsed + 1e-6 >= showing_->length) CloseFullScreen();
  }
  HandlePointer();
  // Set after the pointer handling, so an ad closed in this frame also gives up the capture in
  // this frame.
  Input::SetCaptured(IsShowingFullScreen());

  for (auto& u : units_) {
    // The refresh timer runs only while the banner is visible; hiding it pauses the countdown.
    if (u.format != AdFormat::Banner || !u.created || !u.shown || !u.loaded) continue;
    u.refreshIn -= unscaledDt;
    if (u.refreshIn <= 0) {
      // The old ad disappears now and the banner stays invisible until the new load is filled.
      // LoadBanner only queues work, so units_ is not changed during this loop.
      u.loaded = false;
      LoadBanner(u);
    }
  }
}

void StandInAdMediation::LoadBanner(Unit& u) {
  // A new token makes every earlier load or retry of this banner end without effect, so at most
  // one chain of loads goes on.
  uint64_t token = u.token = nextToken_++;
  std::string id = u.id;
  queue_.After(settings_.loadDelay, [this, id, token] {
    Unit& b = UnitOf(id, AdFormat::Banner);
    // Destroying the banner or starting another load in the meantime drops this answer.
    if (b.token != token || !b.created) return;
    if (Chance(rng_, settings_.fillRate)) {
      FillAd(b);
      b.loaded = true;
      b.refreshIn = settings_.bannerRefresh;
      Record({{"event", "Loaded"}, {"info", InfoJson(b.info)}, {"extras", b.extras}});
      banner.onLoaded.Raise(id, b.info);
      // The unit is looked up again because the onLoaded handler may have hidden, destroyed or
      // reloaded the banner; the revenue counts only if it is still this ad and shown.
      Unit& after = UnitOf(id, AdFormat::Banner);
      if (after.shown && after.created && after.token == token) Impression(after);
    } else {
      AdError err{204, "No fill"};
      Record({{"event", "LoadFailed"}, {"adUnitId", id}, {"code", err.code}, {"message", err.message}});
      banner.onLoadFailed.Raise(id, err);
      // A banner retries by itself at its refresh interval.
      queue_.After(settings_.bannerRefresh, [this, id, token] {
        Unit& again = UnitOf(id, AdFormat::Banner);
        if (again.token == token && again.created) LoadBanner(again);
      });
    }
  });
}

// Starts the first load; showing the banner is a separate call. For a banner that already exists,
// the new position and placement are ignored.
void StandInAdMediation::CreateBanner(const std::string& adUnitId, BannerPosition position, const std::string& placement) {
  Record({{"call", "CreateBanner"}, {"adUnitId", adUnitId}, {"position", position == BannerPosition::TopCenter ? "top" : "bottom"},
          {"placement", placement}});
  if (adUnitId.empty() || !initialized_) {
    Log::Warning(Str("[Ads] banner not created: ", adUnitId.empty() ? "empty ad unit id" : "SDK not initialised"));
    return;
  }
  Unit& u = UnitOf(adUnitId, AdFormat::Banner);
  if (u.created) return;
  u.created = true;
  u.position = position;
  u.info.placement = placement;
  LoadBanner(u);
}

void StandInAdMediation::ShowBanner(const std::string& adUnitId) {
  Record({{"call", "ShowBanner"}, {"adUnitId", adUnitId}});
  // UnitOf would create a unit for an unknown id, so its existence is checked first.
  if (!FindUnit(adUnitId, AdFormat::Banner)) return;
  Unit& u = UnitOf(adUnitId, AdFormat::Banner);
  bool wasShown = u.shown;
  u.shown = true;
  // Repeating the call on a shown banner reports no second impression. If the ad is not loaded
  // yet, LoadBanner reports it after the fill.
  if (!wasShown && u.loaded) Impression(u);
}

void StandInAdMediation::HideBanner(const std::string& adUnitId) {
  Record({{"call", "HideBanner"}, {"adUnitId", adUnitId}});
  if (!FindUnit(adUnitId, AdFormat::Banner)) return;
  // The loaded ad is kept, so ShowBanner can bring it back without a new load.
  UnitOf(adUnitId, AdFormat::Banner).shown = false;
}

void StandInAdMediation::DestroyBanner(const std::string& adUnitId) {
  Record({{"call", "DestroyBanner"}, {"adUnitId", adUnitId}});
  if (!FindUnit(adUnitId, AdFormat::Banner)) return;
  Unit& u = UnitOf(adUnitId, AdFormat::Banner);
  u.created = u.shown = u.loaded = false;
  // A fresh token cancels queued loads and retries even if the banner is created again before they
  // run; the created flag alone would let them through.
  u.token = nextToken_++;
}

bool StandInAdMediation::bannerVisible(const std::string& adUnitId) const {
  const Unit* u = FindUnit(adUnitId, AdFormat::Banner);
  return u && u->created && u->shown && u->loaded;
}

// Opens the dialog only when initialised, in a region where consent applies and with the screen
// free. Otherwise the present consent, read at the time of the call, is answered through the
// queue.
void StandInAdMediation::ShowConsentDialog(std::function<void(bool)> done) {
  Record({{"call", "ShowConsentDialog"}});
  if (!initialized_ || !config_.consentFlowApplies || IsShowingFullScreen()) {
    // No dialog applies: the SDK answers with what it has.
    bool answer = hasConsent_;
    queue_.After(0, [this, done, answer] {
      Record({{"event", "ConsentDialogClosed"}, {"consent", answer}, {"shown", false}});
      if (done) done(answer);
    });
    return;
  }
  consent_ = Consent{std::move(done), -1};
}

// Returns -1 when no ad is displayed, which differs from 0, an ad that has run its full length.
double StandInAdMediation::countdownRemaining() const {
  if (!showing_ || !showing_->displayed) return -1;
  return std::max(0.0, showing_->length - showing_->elapsed);
}

// All sizes follow from the screen, with y pointing up. At 1080 x 1920 the shorter side m is 1080,
// the panel is 907.2 x 1152 at (86.4, 384), and the close button is 118.8 wide at (928.8, 1768.8),
// above the panel.
StandInAdMediation::AdLayout StandInAdMediation::LayoutAd(int w, int h) {
  AdLayout l;
  float W = float(w), H = float(h), m = std::min(W, H);
  l.screen = {0, 0, W, H};
  l.panel = {W * 0.08f, H * 0.2f, W * 0.84f, H * 0.6f};
  float label = m * 0.12f;
  l.label = {l.panel.x + (l.panel.z - label * 1.6f) * 0.5f, l.panel.y + l.panel.w - label * 1.4f, label * 1.6f, label};
  float count = m * 0.2f;
  l.countdown = {l.panel.x + (l.panel.z - count * 1.5f) * 0.5f, l.panel.y + (l.panel.w - count) * 0.5f, count * 1.5f, count};
  l.progress = {l.panel.x + l.panel.z * 0.1f, l.panel.y + l.panel.w * 0.08f, l.panel.z * 0.8f, m * 0.025f};
  // On a 360-wide portrait screen 11% would be 39.6, so the minimum of 44 applies.
  float close = std::max(44.0f, m * 0.11f);  // at least a fingertip
  l.closeButton = {W - close - m * 0.03f, H - close - m * 0.03f, close, close};
  return l;
}

// HandlePointer and Render both use this layout, so the touch areas match the drawn buttons.
// Accept is on the right and decline on the left, equal in size, with 12% of the panel's width
// between them.
StandInAdMediation::ConsentLayout StandInAdMediation::LayoutConsent(int w, int h) {
  ConsentLayout l;
  float W = float(w), H = float(h), m = std::min(W, H);
  l.screen = {0, 0, W, H};
  l.panel = {W * 0.1f, H * 0.3f, W * 0.8f, H * 0.4f};
  l.title = {l.panel.x + l.panel.z * 0.1f, l.panel.y + l.panel.w * 0.7f, l.panel.z * 0.8f, m * 0.08f};
  float bw = l.panel.z * 0.38f, bh = std::max(44.0f, m * 0.12f);
  l.accept = {l.panel.x + l.panel.z * 0.56f, l.panel.y + l.panel.w * 0.12f, bw, bh};
  l.decline = {l.panel.x + l.panel.z * 0.06f, l.panel.y + l.panel.w * 0.12f, bw, bh};
  return l;
}

Vec4 StandInAdMediation::LayoutBanner(int w, int h, BannerPosition position) {
  // 320 x 50 points on a 360-point-wide phone, scaled to the screen width.
  float bw = std::min(float(w), 320.0f * float(w) / 360.0f), bh = bw * 50.0f / 320.0f;
  // A screen 1080 wide gives a 960 x 150 banner starting at x = 60. As y points up, the top
  // position is the screen height less the banner's height.
  float y = position == BannerPosition::TopCenter ? float(h) - bh : 0.0f;
  return {(float(w) - bw) * 0.5f, y, bw, bh};
}

// Banners are left out while a full-screen ad is pending or displayed. The consent dialog is drawn
// last, so it lies on top.
void StandInAdMediation::Render() {
  const int w = Screen::width(), h = Screen::height();
  for (auto& u : units_)
    if (u.format == AdFormat::Banner && u.created && u.shown && u.loaded && !showing_) AdOverlayDraw::Banner(LayoutBanner(w, h, u.position));
  if (showing_ && showing_->displayed) {
    const Showing& s = *showing_;
    // A length of 0 counts as complete, which avoids dividing by zero.
    double progress = s.length > 0 ? std::min(1.0, s.elapsed / s.length) : 1.0;
    // Rounds up, so 4.7 seconds left shows as 5 and 0 appears only at the end. The tolerance keeps
    // a remainder such as 5.0000001 from showing as 6.
    int seconds = int(std::ceil(std::max(0.0, s.length - s.elapsed) - 1e-6));
    AdOverlayDraw::FullScreen(LayoutAd(w, h), s.format == AdFormat::Rewarded, float(progress), seconds, s.rewardGranted, s.pressOnClose);
  }
  if (consent_) AdOverlayDraw::Consent(LayoutConsent(w, h), consent_->pressed);
}

}  // namespace sc
