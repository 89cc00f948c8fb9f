/*
 * Checks what the game sends over HTTP: the session record, the identity carried in request URLs,
 * and how the services behave when the server fails. A local server, a closed port or a socket
 * that stays silent plays the other side. Tests run some frames, then pause or destroy the engine,
 * which ends the session and posts its record, and parse the body that arrived. Coming back from
 * the background opens a new session, so values to compare must be read before the pause. The base
 * URLs and DEV_MODE are static in RequestManager and can be changed after launch.
 */
#include "Services2Fixture.h"

#include <SDL.h>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Window.h"
#include "services/ABTestingManager.h"

namespace Oxvale::Brisklib::test {

class SessionTest : public Services2Test {
 protected:
  void LaunchOnApi() {
    LaunchWith([this](KXConfig& c) { c.ApiUrlProd = api.Base(); });
  }
  // Counts from 1: n is the number of posts that must have arrived, and the body of the nth is
  // returned. If the wait runs out, the failure is recorded and a null document comes back, so the
  // list is not read past its end.
  OrderedJson WaitForSession(size_t n) {
    EXPECT_TRUE(FramesUntil([&] { return api.sessions().size() >= n; }));
    auto s = api.sessions();
    return s.size() >= n ? OrderedJson::parse(s[n - 1]) : OrderedJson();
  }
  // Keys come out in document order, which lets a test pin the order of the fields and not just
  // their presence.
  static std::vector<std::string> Keys(const OrderedJson& j) {
    std::vector<std::string> k;
    for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
    return k;
  }
  FakeApi api;
};

TEST_F(SessionTest, RecordPostedOnBackgroundFieldByField) {
  LaunchOnApi();
  // Three games cover the three states a record can hold: level 3 lost after 2 s, level 4 won
  // after 1 s and level 5 still open after 0.5 s.
  kx()->OnGameStarted(3);
  Seconds(2);
  kx()->OnGameFinished(false);
  kx()->OnGameStarted(4);
  Seconds(1);
  kx()->OnGameFinished(true);
  kx()->OnGameStarted(5);  // still open when the application leaves
  Seconds(0.5);
  // Going to the background is what closes the session and posts it.
  engine_->SetApplicationPaused(true);
  OrderedJson app = WaitForSession(1);
  EXPECT_EQ(api.contentTypes()[0], "application/json");
  // No white space between tokens: the body is its own compact form.
  EXPECT_EQ(OrderedJson::parse(api.sessions()[0]).dump(), api.sessions()[0]);

  EXPECT_EQ(Keys(app), (std::vector<std::string>{"device_key", "device_platform", "device_advertising_id", "device_model",
                                                 "device_os_version", "device_memory_size", "device_processor_count",
                                                 "device_processor_frequency", "device_processor_type", "game_key",
                                                 "game_version", "game_ab_testing", "sdk_version", "session"}));
  EXPECT_EQ(app["device_key"], kx()->kxConfig->deviceKey());
  EXPECT_EQ(app["device_platform"], 2);
  EXPECT_EQ(app["device_advertising_id"], data()->GetAdvertisingId());
  EXPECT_FALSE(data()->GetAdvertisingId().empty());
  EXPECT_TRUE(app["device_memory_size"].is_number_integer());
  EXPECT_EQ(app["game_key"], "sealcast");
  EXPECT_EQ(app["game_ab_testing"], kx()->abTestingManager->GetPlayerSample());
  EXPECT_EQ(app["sdk_version"], "2.1.0");

  const OrderedJson& s = app["session"];
  EXPECT_EQ(Keys(s), (std::vector<std::string>{"key", "is_first", "is_consent_flow_shown", "consent_flow_status", "nb_start", "nb_win",
                                               "nb_lose", "playtime", "time_load", "time_no_ads", "time_ads", "fps", "fps_no_ads",
                                               "fps_ads", "app_tracking_status", "push_notif_status", "attribution", "bundleID",
                                               "mmp", "mediation", "installerName", "events", "games", "ads_interstitial",
                                               "ads_rewarded", "ads_banner", "ads_inapp"}));
  const std::string key = s["key"];
  // 36 characters of lower-case hexadecimal digits and hyphens, the length of a UUID in text form.
  EXPECT_EQ(key.size(), 36u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef-"), std::string::npos);
  EXPECT_EQ(s["is_first"], true);
  // Three games were started but the count is 1: it covers the game still open, while the finished
  // ones are counted as a win and a loss.
  EXPECT_EQ(s["nb_start"], 1);
  EXPECT_EQ(s["nb_win"], 1);
  EXPECT_EQ(s["nb_lose"], 1);
  // 2000 + 1000 + 500 ms of play, with some room because time advances in whole frames.
  EXPECT_NEAR(s["playtime"].get<int>(), 3500, 60) << "game milliseconds since the session opened";
  EXPECT_EQ(s["time_load"], 0);  // ten frames of 1/60 s
  EXPECT_NEAR(s["fps"].get<int>(), 60, 1);
  // No ad was shown, so there is no ad time to average over and the rate is 0.
  EXPECT_EQ(s["fps_ads"], 0);
  EXPECT_EQ(s["mmp"], "ATTRIBUTION");
  EXPECT_EQ(s["mediation"], "ADS");
  EXPECT_TRUE(s["attribution"].is_object());
  EXPECT_EQ(s["bundleID"], sc::Application::identifier());
  EXPECT_TRUE(s["ads_inapp"].empty());

  const OrderedJson& games = s["games"];
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(Keys(games[0]), (std::vector<std::string>{"level", "score", "status", "playtime"}));
  EXPECT_EQ(games[0]["level"], 3);
  EXPECT_EQ(games[0]["status"], "LOSE");
  EXPECT_NEAR(games[0]["playtime"].get<int>(), 2000, 20);  // game milliseconds
  EXPECT_EQ(games[1]["status"], "WIN");
  EXPECT_NEAR(games[1]["playtime"].get<int>(), 1000, 20);
  EXPECT_EQ(games[2]["status"], "START");
  EXPECT_NEAR(games[2]["playtime"].get<int>(), 500, 20);  // its playtime so far

  // The open game was forgotten: finishing it after the return records nothing.
  engine_->SetApplicationPaused(false);
  kx()->OnGameFinished(true);
  EXPECT_EQ(analytics()->GetSession().nb_win, 0);
  EXPECT_TRUE(analytics()->GetSession().games.empty());
  // A new key shows that the return opened a new session instead of continuing the posted one.
  EXPECT_NE(analytics()->GetSession().key, key);
}

TEST_F(SessionTest, PlaytimeIsGameTimeAndSkipsAFullScreenAd) {
  LaunchOnApi();
  Seconds(1);
  kx()->OnGameStarted(1);
  Seconds(1);
  sc::Time::SetTimeScale(0);  // as under an ad
  Seconds(2);
  sc::Time::SetTimeScale(1);
  kx()->OnGameFinished(true);
  // Only the second at normal scale counts: 1000 ms, not 3000. The second before the game started
  // is left out too.
  EXPECT_NEAR(analytics()->GetSession().games[0]->playtime, 1000, 20);
}

TEST_F(SessionTest, RecordPostedAtQuit) {
  LaunchOnApi();
  kx()->OnGameStarted(7);
  Seconds(1);
  engine_.reset();  // the application quits
  // No engine is left to run frames, so the post must have been delivered before the reset
  // returned.
  auto sessions = api.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  OrderedJson s = OrderedJson::parse(sessions[0])["session"];
  EXPECT_EQ(s["games"][0]["level"], 7);
  EXPECT_EQ(s["games"][0]["status"], "START");
  EXPECT_EQ(s["nb_start"], 1);
}

TEST_F(SessionTest, ATripToTheBackgroundDoesNotCountAsPlayingTime) {
  // The clock is moved by hand, so the service sees an absence of 30 s without the test waiting
  // for it.
  int64_t now = 1'800'000'000;
  sc::LocalNotifications::SetClock([&] { return now; });
  LaunchOnApi();
  Seconds(1);
  const float before = analytics()->fpsNoAdsTime();
  const int frames = analytics()->fpsNoAdsNb();
  engine_->SetApplicationPaused(true);
  now += 30;
  engine_->SetApplicationPaused(false);
  // This frame lasts 30 s and the absence was 30 s, so nothing remains to be added: the measured
  // time stays put and the frame is not counted.
  engine_->RunFrame(30.0f);  // the frame that spans the pause
  EXPECT_NEAR(analytics()->fpsNoAdsTime(), before, 1e-3);
  EXPECT_EQ(analytics()->fpsNoAdsNb(), frames);

  // Measured longer than the frame (a headless frame after a pause): never below zero.
  engine_->SetApplicationPaused(true);
  now += 30;
  engine_->SetApplicationPaused(false);
  // Here the frame is a normal short one while the clock says 30 s went by. Subtracting blindly
  // would take almost 30 s off the total.
  Frame();
  EXPECT_GE(analytics()->fpsNoAdsTime(), before);
  Frame(60);
  // After 60 ordinary frames the average is back at 60, so neither trip has skewed it.
  EXPECT_NEAR(analytics()->GetFpsNoAds(), 60, 1);
}

TEST_F(SessionTest, FrameCountsAndRoundingOfTheRecord) {
  // Ties go to the even neighbour: 30.5 gives 30 and 31.5 gives 32, where rounding half up would
  // give 31 and 32.
  EXPECT_EQ(AnalyticsManager::RoundEven(30.5), 30);
  EXPECT_EQ(AnalyticsManager::RoundEven(31.5), 32);
  EXPECT_EQ(AnalyticsManager::RoundEven(2.49), 2);
  LaunchOnApi();
  sc::LogCapture logs;
  // 63 is the highest id accepted. 64 and -1 are each refused with a log line and leave no entry
  // behind, so the session holds a single event.
  analytics()->AddCustomEvent(63);
  analytics()->AddCustomEvent(64);
  analytics()->AddCustomEvent(-1);
  EXPECT_EQ(analytics()->GetSession().events.at("custom_event_63"), 1);
  EXPECT_EQ(analytics()->GetSession().events.size(), 1u);
  EXPECT_EQ(logs.Count("The custom event ID  you are trying to send is out of bounds"), 2);
}

TEST_F(SessionTest, ServerDownOrGarbageLosesNothingElse) {
  LaunchWith([](KXConfig& c) { c.ApiUrlProd = DeadBase(); });
  const int launches = data()->GetPlayerLaunchCount();
  RequestManager* rm = kx()->requestManager.get();
  // The optional tells a failed request, which has no value, from one that was answered, whatever
  // its body.
  std::vector<std::optional<std::string>> answers;
  sc::LogCapture logs;
  rm->SendGet(rm->GetUrl("ads/request"), [&](const std::optional<std::string>& a) { answers.push_back(a); });
  engine_->SetApplicationPaused(true);  // the session post fails too, without a callback
  engine_->SetApplicationPaused(false);
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  EXPECT_FALSE(answers[0].has_value());
  EXPECT_TRUE(logs.Contains("[Brisklib - Request] "));
  EXPECT_EQ(data()->GetPlayerLaunchCount(), launches);
  kx()->OnGameStarted(2);  // the service carries on
  EXPECT_EQ(analytics()->GetSession().nb_start, 1);

  // Garbage and an error status, answered one per frame, in start order.
  RequestManager::URL_PROD = api.Base();
  api.mode = FakeApi::Mode::Garbage;
  answers.clear();
  rm->SendGet(rm->GetUrl("a"), [&](const std::optional<std::string>& a) { answers.push_back(a); });
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 1; }));
  // The body is handed over byte for byte; judging its content is left to the caller.
  EXPECT_EQ(*answers[0], "\x01\xff<<not json");
  api.mode = FakeApi::Mode::Error;
  rm->SendGet(rm->GetUrl("b"), [&](const std::optional<std::string>& a) { answers.push_back(a); });
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
  // An error status looks to the caller just like an unreachable server.
  EXPECT_FALSE(answers[1].has_value());
  // Failed requests leave the queue as well as answered ones.
  EXPECT_EQ(rm->pendingRequests(), 0u);
}

TEST_F(SessionTest, UrlsCarryTheIdentityEscapedInOrder) {
  LaunchOnApi();
  RequestManager* rm = kx()->requestManager.get();
  // A space, an ampersand and an equals sign would each break the query if sent raw. They become
  // %20, %26 and %3D, so the value stays one parameter.
  data()->SetAdvertisingId("a b&c=d");
  // The extra part is appended after the identity as it stands, so the caller brings its own
  // leading ampersand.
  const std::string url = rm->GetUrl("ads/request", "&x=1");
  const std::string expected = api.Base() + "6/ads/request?&game_key=sealcast&game_version=" + sc::Application::version() +
                               "&game_ab_testing=" + sc::WebClient::Escape(kx()->abTestingManager->GetPlayerSample()) +
                               "&device_platform=2&device_key=" + kx()->kxConfig->deviceKey() +
                               "&device_advertising_id=a%20b%26c%3Dd&x=1";
  EXPECT_EQ(url, expected);
  // The server reads back the one value, intact.
  rm->SendGet(url);
  ASSERT_TRUE(FramesUntil([&] { return !api.queries().empty(); }));
  EXPECT_NE(api.queries()[0].find("device_advertising_id=a%20b%26c%3Dd&x=1"), std::string::npos);

  // The flag forces the production base. It makes no difference outside dev mode, and in dev mode
  // it is the only way to get production.
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("p", false), RequestManager::GetUrlEmptyStatic("p", true));
  RequestManager::DEV_MODE = true;
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("p", false), RequestManager::URL_DEV + "6/p");
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("p", true), api.Base() + "6/p");
}

TEST_F(Services2Test, StoreBuildsNeverUseAnUnencryptedBase) {
  RequestManager::DEV_MODE = true;
  sc::LogCapture logs;
  // Two things could lead away from https here, the plain configured base and the dev mode set
  // above. A store build ignores both and uses the https base instead. That base ends in "/v", and
  // the "6/" put after it completes the version.
  LaunchWith([](KXConfig& c) { c.ApiUrlProd = "http://plain.example/v"; }, /*development=*/false);
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("analytics/session"), "https://api.oxvale.invalid/v6/analytics/session");
  EXPECT_TRUE(logs.Contains("ApiUrlProd is not https"));
}

// The window minimised, then restored, through its SDL events: the program goes to the
// background like a phone app (one session post, the save committed, game time stopped) and
// comes back.
TEST_F(SessionTest, MinimisedWindowPausesTheGameAndRestoringResumesIt) {
  LaunchOnApi();
  kx()->OnGameStarted(2);
  Seconds(1);
  // Leaves one unsaved value behind, so that a pending count of zero later shows a real commit.
  sc::PlayerPrefs::SetInt("BeforeMinimise", 7);
  const float before = sc::Time::time();
  sc::Window::HandleWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  Frame();
  EXPECT_TRUE(engine_->inBackground());
  EXPECT_TRUE(sc::Application::isPaused());
  EXPECT_EQ(sc::PlayerPrefs::PendingCount(), 0u) << "the save is committed on the way out";
  // Waits until the first post has arrived; the counts below then show that no second one follows
  // it.
  WaitForSession(1);
  // Losing the focus as well changes nothing more; no time passes in the background.
  sc::Window::HandleWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Seconds(1);
  EXPECT_EQ(api.sessions().size(), 1u);
  EXPECT_FLOAT_EQ(sc::Time::time(), before);

  sc::Window::HandleWindowEvent(SDL_WINDOWEVENT_RESTORED);
  Frame();
  // Being minimised and lacking the focus each keep the game in the background, so it resumes only
  // when both are over.
  EXPECT_TRUE(engine_->inBackground()) << "still without focus";
  sc::Window::HandleWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frame();
  EXPECT_FALSE(engine_->inBackground());
  EXPECT_FALSE(sc::Application::isPaused());
  Seconds(0.5);
  // Only the half second after the return is added; the time spent in the background is not made
  // up.
  EXPECT_NEAR(sc::Time::time() - before, 0.5f, 0.05f);
  EXPECT_EQ(api.sessions().size(), 1u);
}

}  // namespace Oxvale::Brisklib::test

namespace Oxvale::Brisklib::test {

TEST_F(SessionTest, AStoredSampleThatIsNotUtf8StillLeavesInTheRecordAtQuit) {
  LaunchWith([this](KXConfig& c) {
    c.ApiUrlProd = api.Base();
    // The byte 0xFF cannot occur in valid UTF-8. Writing the record has to replace it, since
    // failing on it would lose the whole session.
    ADataManager::SetString(KXDataManager::AB_PLAYER_SAMPLE, "1-very\xff" "hard");
  });
  Seconds(0.5f);
  engine_.reset();  // the application quits: the record is serialised and posted
  auto sessions = api.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  OrderedJson record = OrderedJson::parse(sessions[0]);
  EXPECT_EQ(record["game_ab_testing"], "1-very\xEF\xBF\xBDhard") << "the bad byte became U+FFFD";
}

// A loopback port that accepts connections and never answers.
class HangingServer {
 public:
  HangingServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The address is zeroed, so the port is 0 and the system picks a free one; getsockname reads
    // back which. The listen queue is enough for a client to connect and send its request. As
    // accept is not called and nothing is written, the client waits for an answer in vain.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // The socket address holds the port in network byte order.
    port_ = ntohs(addr.sin_port);
  }
  ~HangingServer() { ::close(fd_); }
  // Ends in "/v" like the other bases, because the request code puts the version number right
  // after it.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(SessionTest, AFailedPostAndOneDroppedAtQuitGetOneLineEach) {
  LaunchWith([](KXConfig& c) { c.ApiUrlProd = DeadBase(); });
  sc::LogCapture logs;
  engine_->SetApplicationPaused(true);  // the session record goes to a closed port
  engine_->SetApplicationPaused(false);
  ASSERT_TRUE(FramesUntil([&] { return logs.Contains("analytics/session failed"); }));
  // Further frames give a repeated report of the same failure the chance to show up before the
  // lines are counted.
  Frame(10);
  EXPECT_EQ(logs.Count("failed"), 1) << "one line for one failure";

  HangingServer hang;
  RequestManager::URL_PROD = hang.Base();
  // Drops the lines of the first failure, so the counts below belong to the quit alone.
  logs.Clear();
  // The engine waits a limited time for the record and then gives up, so a silent server cannot
  // keep the program from closing. The drop has its own line and is not reported as a failure on
  // top.
  engine_.reset();  // quit while the server sits on the record
  EXPECT_EQ(logs.Count("got no answer within 2 s of quitting; it is dropped"), 1);
  EXPECT_TRUE(logs.Contains("POST http://127.0.0.1:")) << "the line names the request";
  EXPECT_EQ(logs.Count("failed"), 0);
}

}  // namespace Oxvale::Brisklib::test
