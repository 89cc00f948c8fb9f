// PlatformSystem: sets up the platform services at start (application facts, device, keyboard,
// haptics, notifications, the outside-SDK stand-ins) and drives them on the main thread:
// SDK callbacks and notification deliveries in Update, overlays in Render (after every
// LateUpdate, so they cover the UI), pause/quit events from the engine's hooks.
#include <array>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Keyboard.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/OutsideSdks.h"
#include "engine/platform/StandInAds.h"
#include "engine/platform/StandInSdks.h"
#include "engine/platform/StandInSettings.h"
#include "engine/platform/StandInSupport.h"
#include "engine/render/Renderer.h"

namespace sc {

namespace {

NetworkReachability ParseReach(const std::string& s) {
  if (s == "none") return NetworkReachability::NotReachable;
  if (s == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
  return NetworkReachability::ReachableViaLocalAreaNetwork;
}

// The services in the order they are stepped; absent ones are null (asked every frame, so no
// list is built).
std::array<PlatformService*, 5> Services() {
  return {AdMediation::Get(), HeaderBidding::Get(), AnalyticsEvents::Get(), Attribution::Get(), SocialNetwork::Get()};
}

class PlatformSystem : public EngineSystem {
 public:
  const char* name() const override { return "Platform"; }
  int order() const override { return SystemOrder::Platform; }

  void Init(const EngineConfig& config) override {
    std::string dataDir = config.dataDir.string();
    StandInRecord::SetDataDir(config.dataDir);
    StandInSettings settings = StandInSettings::Load();
    const auto& app = settings.application;
    Application::Configure(dataDir, config.development, config.headless, app.identifier, app.version, app.storePageUrl,
                           ParseReach(app.reachability));
    Device::Configure(dataDir, app.identifier, app.version, app.installer);
    OnScreenKeyboard::Configure(!config.headless);
    Haptics::Configure(!config.headless);
    LocalNotifications::Configure(dataDir);

    // A real SDK installed before start is kept; the rest get their stand-ins.
    std::vector<std::string> standIns;
    if (!AdMediation::Get()) AdMediation::Set(std::make_unique<StandInAdMediation>(settings.ads, config.seed)), standIns.push_back("ads");
    if (!HeaderBidding::Get())
      HeaderBidding::Set(std::make_unique<StandInHeaderBidding>(settings.bidding, config.seed)), standIns.push_back("bidding");
    if (!AnalyticsEvents::Get()) AnalyticsEvents::Set(std::make_unique<StandInAnalyticsEvents>()), standIns.push_back("analytics");
    if (!Attribution::Get()) Attribution::Set(std::make_unique<StandInAttribution>(settings.attribution)), standIns.push_back("attribution");
    if (!SocialNetwork::Get()) SocialNetwork::Set(std::make_unique<StandInSocialNetwork>(settings.social)), standIns.push_back("social");
    if (!standIns.empty()) {
      std::string list;
      for (auto& s : standIns) list += (list.empty() ? "" : ", ") + s;
      Log::Info(Str("[Platform] local stand-ins for ", list, "; records in ", (config.dataDir / "standins").string()));
    }
  }

  void Update(float, float unscaledDt) override {
    OnScreenKeyboard::Update();
    LocalNotifications::Update();
    for (PlatformService* s : Services())
      if (s) s->Update(unscaledDt);
  }

  void Render() override {
    // Overlays only queue quads for the screen; headless nothing would show or read them.
    if (!Renderer::active()) return;
    for (PlatformService* s : Services())
      if (s) s->Render();
  }

  void OnApplicationPause(bool paused) override {
    Application::NotifyPause(paused);
    for (PlatformService* s : Services())
      if (s) s->OnApplicationPause(paused);
  }

  void OnApplicationQuit() override { Application::NotifyQuit(); }

  void Shutdown() override {
    // Attribution listens to the ad SDK's revenue events: it goes first.
    ServiceSlot<Attribution>::Reset();
    ServiceSlot<SocialNetwork>::Reset();
    ServiceSlot<AnalyticsEvents>::Reset();
    ServiceSlot<HeaderBidding>::Reset();
    ServiceSlot<AdMediation>::Reset();
    OnScreenKeyboard::Shutdown();
    Haptics::Shutdown();
    LocalNotifications::Shutdown();
    Application::ResetForShutdown();
  }
};

}  // namespace

SC_REGISTER_SYSTEM(PlatformSystem);

}  // namespace sc
