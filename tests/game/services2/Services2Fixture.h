#pragma once
// The services fixture with short, certain stand-in ads, an analytics event recorder that keeps
// parameters, taps on the ad overlay and a loopback web API that records what it receives.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "../services/ServicesFixture.h"
#include "engine/data/Resources.h"
#include "engine/input/Pointer.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/StandInAds.h"
#include "engine/render/Screen.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/RequestManager.h"

namespace Oxvale::Brisklib::test {

struct LoggedEvent {
  std::string name;
  std::vector<sc::AnalyticsParameter> parameters;
};

class ParamRecorder : public sc::AnalyticsEvents {
 public:
  std::vector<LoggedEvent> logged;
  const char* serviceName() const override { return "recording analytics"; }
  void CheckAndFixDependencies(std::function<void(bool)> done) override {
    if (done) done(true);
  }
  void SetCollectionEnabled(bool on) override { enabled = on; }
  bool collectionEnabled() const override { return enabled; }
  void LogEvent(const std::string& name, const std::vector<sc::AnalyticsParameter>& p) override { logged.push_back({name, p}); }
  bool enabled = false;
};

// A loopback web API: records every body posted to /v6/analytics/session and answers GETs
// according to `mode`.
class FakeApi {
 public:
  enum class Mode { Ok, Garbage, Error };
  FakeApi() {
    server_.Post("/v6/analytics/session", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // Handlers run on the server's threads while the test reads from its own; the inner block
        // frees the lock before the answer is written.
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_.push_back(req.body);
        contentTypes_.push_back(req.get_header_value("Content-Type"));
      }
      res.set_content("{}", "application/json");
    });
    server_.Get(R"(/v6/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queries_.push_back(req.target);
      }
      switch (mode.load()) {
        case Mode::Ok: res.set_content("{\"ok\":true}", "application/json"); break;
        case Mode::Garbage: res.set_content("\x01\xff<<not json", "application/json"); break;
        case Mode::Error: res.status = 500; res.set_content("boom", "text/plain"); break;
      }
    });
    server_.set_keep_alive_timeout(1);
    // Binding first makes the port known before the blocking listen moves to its own thread, and
    // the loop below waits until the server is running.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeApi() {
    // The thread sits inside the listen call until the server is stopped, so joining first would
    // hang.
    server_.stop();
    thread_.join();
  }
  // Ends at the bare /v because the caller adds the version: with 6 appended it meets the /v6
  // routes above.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v"; }
  std::vector<std::string> sessions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_;
  }
  std::vector<std::string> contentTypes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return contentTypes_;
  }
  std::vector<std::string> queries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queries_;
  }
  std::atomic<Mode> mode{Mode::Ok};

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> sessions_, contentTypes_, queries_;
  int port_ = -1;
};

// A loopback port with nothing listening: bound without listening, then closed, so a connection
// is refused at once.
inline std::string DeadBase() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/v";
}

class Services2Test : public ServicesTest {
 protected:
  void TearDown() override {
    ServicesTest::TearDown();
    // The URL, the mode and the clock are static and outlive the fixture, so they are put back for
    // the next test.
    RequestManager::URL_PROD = "https://api.oxvale.invalid/v";
    RequestManager::DEV_MODE = false;
    sc::LocalNotifications::SetClock(nullptr);
  }
  // Starts the engine, lets `tune` change the configuration and the stand-ins, then starts the
  // service root and runs the first frame.
  void LaunchWith(const std::function<void(KXConfig&)>& tune = {}, bool development = true) {
    StartEngine(development);
    auto rec = std::make_unique<ParamRecorder>();
    // The raw pointer is taken before ownership moves away; each launch installs a new recorder,
    // so the log starts empty again.
    recorder = rec.get();
    sc::AnalyticsEvents::Set(std::move(rec));
    ads = dynamic_cast<sc::StandInAdMediation*>(sc::AdMediation::Get());
    ASSERT_NE(ads, nullptr);
    auto& s = ads->settings();
    s.initDelay = 0.1;
    s.loadDelay = 0.2;
    s.fillRate = 1;
    s.displayFailureRate = 0;
    s.interstitialLength = 2;
    s.rewardedLength = 3;
    KXConfig* cfg = sc::Resources::Load<KXConfig>("KXConfigData");
    ASSERT_NE(cfg, nullptr);
    // No test talks to the real API.
    cfg->ApiUrlProd = DeadBase();
    // Runs after the defaults, so a test can override them, such as the dead API address.
    if (tune) tune(*cfg);
    KXBootstrapper::ExecuteKXManager();
    Frame();
  }
  // At 60 frames a second, rounded to the nearest: 0.1 s gives int(6.5), which is 6 frames.
  void Seconds(double s) { Frame(int(s * 60.0 + 0.5)); }
  void Tap(sc::Vec2 p) {
    // Down and up go in separate frames so the press is seen before its release.
    sc::Input::Queue({0, sc::PointerPhase::Down, p});
    Frame();
    sc::Input::Queue({0, sc::PointerPhase::Up, p});
    Frame();
  }
  void CloseAd() {
    const sc::Vec4 r = sc::StandInAdMediation::LayoutAd(sc::Screen::width(), sc::Screen::height()).closeButton;
    Tap({r.x + r.z * 0.5f, r.y + r.w * 0.5f});
  }
  // Runs frames until `done` holds or `seconds` of wall-clock time passed (loopback answers).
  bool FramesUntil(const std::function<bool()>& done, double seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested first, so one that already holds runs no frame; the short sleep
    // leaves the server threads time to answer.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  AdsManager* adsManager() const { return kx() ? kx()->adsManager.get() : nullptr; }
  AnalyticsManager* analytics() const { return kx() ? dynamic_cast<AnalyticsManager*>(kx()->analyticsManager.get()) : nullptr; }
  std::vector<std::string> Logged(const std::string& name) const {
    std::vector<std::string> out;
    // One entry per matching event, so the size is the number of times it was logged.
    for (auto& e : recorder->logged)
      if (e.name == name) out.push_back(e.name);
    return out;
  }

  ParamRecorder* recorder = nullptr;
  sc::StandInAdMediation* ads = nullptr;
};

}  // namespace Oxvale::Brisklib::test
