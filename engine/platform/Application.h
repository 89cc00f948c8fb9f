#pragma once
// Application: what the game asks of the running program. The events are raised on the main
// thread from the engine's hooks: onPause/onFocus when Engine::SetApplicationPaused is called
// (the game goes to or comes back from the background), onQuit once from Engine::Shutdown,
// before any object is destroyed.
#include <string>

#include "engine/core/Event.h"

namespace sc {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
 public:
  static Event<bool>& onPause();   // true: going to the background
  static Event<bool>& onFocus();   // true: focus regained
  static Event<>& onQuit();

  static bool isPaused();
  static bool isQuitting();
  // The folder for files that survive restarts (EngineConfig::dataDir).
  static std::string persistentDataPath();
  // True for development builds (IsTestBuild), false for store builds.
  static bool isDevelopmentBuild();
  static const std::string& identifier();  // bundle identifier, from the settings
  static const std::string& version();

  // Opens an http or https address in the browser. Anything else (other schemes, spaces,
  // control characters, quotes, no host) is refused with a log line and false. Every accepted
  // address is logged and recorded; it goes to the system only when a window exists.
  static bool OpenURL(const std::string& url);
  static bool IsOpenableUrl(const std::string& url);
  // The store page of `appId` (the configured store address + the id).
  static bool OpenStorePage(const std::string& appId);

  // Connectivity as the connectivity screen sees it; the stand-in state is a setting and can be
  // changed at run time (tests, debug menus).
  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability r);

  // Called by the platform system.
  static void Configure(const std::string& dataDir, bool development, bool headless, const std::string& identifier,
                        const std::string& version, const std::string& storePageUrl, NetworkReachability reach);
  static void NotifyPause(bool paused);
  static void NotifyQuit();
  static void ResetForShutdown();
};

}  // namespace sc
