/*
 * Keeps the state of the running program in one process-wide object and opens web and store
 * addresses once they pass a check. Configure fills the state, NotifyPause and NotifyQuit change
 * the flags and raise the matching events, and ResetForShutdown drops the listeners. Both refused
 * and accepted addresses in OpenURL leave a log line and a record. The state has no lock, so calls
 * must not overlap between threads.
 */
#include "engine/platform/Application.h"

#include "engine/render/SdlApi.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/platform/StandInSupport.h"

namespace sc {

namespace {
// Until Configure runs, headless is true, so OpenURL records an address without handing it to the
// system.
struct AppState {
  Event<bool> pause, focus;
  Event<> quit;
  bool paused = false, quitting = false, development = true, headless = true;
  std::string dataDir, identifier, version, storePageUrl;
  NetworkReachability reach = NetworkReachability::ReachableViaLocalAreaNetwork;
};
// Built on first use, so a caller that subscribes during static initialisation already finds the
// events constructed.
AppState& S() {
  static AppState s;
  return s;
}
// Refused addresses are logged without their control characters (no forged log lines).
std::string Printable(const std::string& s) {
  // Cut to 200 bytes so that a huge refused address cannot fill the log.
  std::string out = s.substr(0, 200);
  for (char& c : out)
    if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
  return out;
}
const char* ReachName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "none";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
    default: return "wifi";
  }
}
}  // namespace

Event<bool>& Application::onPause() { return S().pause; }
Event<bool>& Application::onFocus() { return S().focus; }
Event<>& Application::onQuit() { return S().quit; }
bool Application::isPaused() { return S().paused; }
bool Application::isQuitting() { return S().quitting; }
std::string Application::persistentDataPath() { return S().dataDir; }
bool Application::isDevelopmentBuild() { return S().development; }
const std::string& Application::identifier() { return S().identifier; }
const std::string& Application::version() { return S().version; }

bool Application::IsOpenableUrl(const std::string& url) {
  std::string lower = url;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  size_t hostStart;
  if (lower.rfind("https://", 0) == 0) hostStart = 8;
  else if (lower.rfind("http://", 0) == 0) hostStart = 7;
  else return false;
  if (url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>') return false;
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  std::string host = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  return !host.empty() && host[0] != '@' && host[0] != ':';
}

bool Application::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning(Str("[Application] OpenURL refused (only http and https addresses are opened): ", Printable(url)));
    StandInRecord::Append("application", {{"call", "OpenURL"}, {"url", Printable(url)}, {"opened", false}});
    return false;
  }
  bool window = !S().headless && SDL_WasInit(SDL_INIT_VIDEO) != 0;
  Log::Info(Str("[Application] OpenURL ", url));
  StandInRecord::Append("application", {{"call", "OpenURL"}, {"url", url}, {"opened", true}, {"system", window}});
  // A failure here is only logged: the true below means the address was accepted, not that a
  // browser opened.
  if (window && SDL_OpenURL(url.c_str()) != 0) Log::Warning(Str("[Application] the system could not open ", url, ": ", SDL_GetError()));
  return true;
}

bool Application::OpenStorePage(const std::string& appId) {
  // Without slashes, question marks or hashes, an id cannot add a path, query or fragment to the
  // store address it is appended to.
  bool ok = !appId.empty() && appId.size() <= 200 &&
            std::all_of(appId.begin(), appId.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; });
  if (!ok) {
    Log::Warning(Str("[Application] OpenStorePage refused: \"", Printable(appId), "\" is not an application id"));
    return false;
  }
  // The joined address is checked again by OpenURL, so a configured store address that is not http
  // or https is refused there.
  return OpenURL(S().storePageUrl + appId);
}

NetworkReachability Application::internetReachability() { return S().reach; }

void Application::SetInternetReachability(NetworkReachability r) {
  // Setting the current state again leaves no log line and no record.
  if (S().reach == r) return;
  S().reach = r;
  Log::Info(Str("[Application] internet reachability: ", ReachName(r)));
  StandInRecord::Append("application", {{"call", "SetInternetReachability"}, {"reachability", ReachName(r)}});
}

void Application::Configure(const std::string& dataDir, bool development, bool headless, const std::string& identifier,
                            const std::string& version, const std::string& storePageUrl, NetworkReachability reach) {
  auto& s = S();
  s.dataDir = dataDir;
  s.development = development;
  s.headless = headless;
  s.identifier = identifier;
  s.version = version;
  s.storePageUrl = storePageUrl;
  s.reach = reach;
  // Clearing both flags lets a second engine run in the same process start afresh, and NotifyQuit
  // raise its event again. Listeners are left alone.
  s.paused = false;
  s.quitting = false;
}

void Application::NotifyPause(bool paused) {
  // Set before the events, so a listener that asks isPaused sees the new value. Repeated calls
  // with the same value raise the events again.
  S().paused = paused;
  S().pause.Raise(paused);
  S().focus.Raise(!paused);
}

void Application::NotifyQuit() {
  if (S().quitting) return;
  // Set before raising, so a listener that triggers NotifyQuit again returns at the check above.
  S().quitting = true;
  S().quit.Raise();
}

void Application::ResetForShutdown() {
  // Only the listeners go; the flags and settings stay readable until the next Configure.
  S().pause.Clear();
  S().focus.Clear();
  S().quit.Clear();
}

}  // namespace sc
