// WebClient against a loopback server, driven by the engine's frames.
#include <chrono>
#include <optional>
#include <thread>

#include "EngineFixture.h"
#include "LoopbackServer.h"
#include "engine/net/WebClient.h"

namespace sc::test {

// Exercises the shared WebClient over real sockets against an in-process HTTP server, with a
// headless engine whose frames poll the client and run its callbacks. Most tests queue requests,
// run frames until the answers have landed in local optionals, then check status, body and error
// text. Frame() raises a flag for the length of each engine frame, which the recording callbacks
// read to prove where they run. The engine has to go before the shared client is released. The
// last tests need no engine: they check Escape directly, or drive a client of their own through
// Poll and Wait.
class WebClientEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>(HeadlessConfig());
    engine_->Init();
    mainThread_ = std::this_thread::get_id();
  }
  // The engine goes first because its frames use the shared client. Releasing that client
  // afterwards keeps requests and timeouts set by one test from reaching the next. A test may
  // already have reset the engine itself; resetting an empty pointer does nothing.
  void TearDown() override {
    engine_.reset();
    WebClient::ReleaseMain();
  }

  void Frame() {
    inFrame_ = true;
    engine_->RunFrame(Engine::kHeadlessFrame);
    inFrame_ = false;
  }
  // Runs frames (with a short real pause each) until `done` or a generous real-time limit.
  int FramesUntil(const std::function<bool()>& done) {
    // Twice the 10 s for which /slow can hold its answer. Running out of time is not reported
    // here, so callers assert on their result afterwards.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int frames = 0;
    while (!done() && std::chrono::steady_clock::now() < limit) {
      Frame();
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
  }

  // A callback that records the response and checks where it runs.
  WebCallback Into(std::optional<WebResponse>& out) {
    // The callback holds a reference to `out`, so the optional must stay alive until the answer is
    // delivered or the request is cancelled.
    return [this, &out](const WebResponse& r) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread_);
      EXPECT_TRUE(inFrame_) << "callbacks run inside a frame";
      EXPECT_FALSE(out.has_value()) << "called once";
      out = r;
    };
  }

  LoopbackServer server_;  // outlives the engine's connections
  std::unique_ptr<Engine> engine_;
  std::thread::id mainThread_;
  bool inFrame_ = false;
};

TEST_F(WebClientEngine, GetDeliversStatusBodyAndSendsHeaders) {
  std::optional<WebResponse> res;
  WebRequestId id = WebClient::Main().Get(server_.Url("/hello"), {{"X-Token", "abc"}}, Into(res));
  EXPECT_NE(id, 0u);
  EXPECT_FALSE(res) << "never delivered from inside Get";
  FramesUntil([&] { return res.has_value(); });
  ASSERT_TRUE(res);
  EXPECT_TRUE(res->ok) << res->error;
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "h\xC3\xA9llo abc");
  EXPECT_EQ(res->error, "");
  EXPECT_EQ(WebClient::Main().Pending(), 0u);
  EXPECT_FALSE(WebClient::Main().Cancel(id)) << "already delivered";
}

TEST_F(WebClientEngine, PostSendsUtf8BodyAndContentType) {
  const std::string json = R"({"name":"caf\u00e9","raw":"caf)" "\xC3\xA9 \xF0\x9F\x90\xB1" R"("})";
  std::optional<WebResponse> res, empty;
  WebClient::Main().Post(server_.Url("/echo"), json, {{"Content-Type", "application/json"}}, Into(res));
  WebClient::Main().Post(server_.Url("/echo"), "", {{"Content-Type", "text/plain"}}, Into(empty));
  FramesUntil([&] { return res && empty; });
  ASSERT_TRUE(res && empty);
  EXPECT_TRUE(res->ok) << res->error;
  EXPECT_EQ(res->status, 201);
  EXPECT_EQ(res->body, "application/json|" + json);
  EXPECT_TRUE(empty->ok) << empty->error;
  EXPECT_EQ(empty->body, "text/plain|");
}

TEST_F(WebClientEngine, ErrorStatusesFailButKeepTheBody) {
  // The transfer itself succeeds in these cases, so status and body are filled in although ok is
  // false. The error text must contain the number, such as "404".
  for (int status : {400, 404, 500, 503}) {
    SCOPED_TRACE(status);
    std::optional<WebResponse> res;
    WebClient::Main().Get(server_.Url("/status/" + std::to_string(status)), {}, Into(res));
    FramesUntil([&] { return res.has_value(); });
    ASSERT_TRUE(res);
    EXPECT_FALSE(res->ok);
    EXPECT_EQ(res->status, status);
    EXPECT_EQ(res->body, "status body");
    EXPECT_NE(res->error.find(std::to_string(status)), std::string::npos) << res->error;
  }
}

TEST_F(WebClientEngine, RedirectsAreFollowedAndEscapedQueriesArrive) {
  std::optional<WebResponse> moved, query;
  // Unescaped, the & would end the parameter after "a b" and the + would be read as a space, so
  // equality at the end proves that Escape and the server's decoding are inverses.
  const std::string value = "a b&c=d/\xC3\xA9?+%";
  // /hello echoes X-Token, so the "r" in the final body shows that the header was sent again after
  // the redirect.
  WebClient::Main().Get(server_.Url("/moved"), {{"X-Token", "r"}}, Into(moved));
  WebClient::Main().Get(server_.Url("/query?v=" + WebClient::Escape(value)), {}, Into(query));
  FramesUntil([&] { return moved && query; });
  ASSERT_TRUE(moved && query);
  EXPECT_EQ(moved->status, 200);
  EXPECT_EQ(moved->body, "h\xC3\xA9llo r");
  EXPECT_EQ(query->body, value);
}

TEST_F(WebClientEngine, DeadPortFailsWithoutBlockingTheFrame) {
  // Stays in scope for the whole test, because the bound socket keeps another process from taking
  // the port and answering.
  DeadPort dead;
  LogCapture log;
  std::optional<WebResponse> res;
  WebClient::Main().Get(dead.Url("/hello?device_key=secret"), {}, Into(res));
  FramesUntil([&] { return res.has_value(); });
  ASSERT_TRUE(res);
  EXPECT_FALSE(res->ok);
  EXPECT_EQ(res->status, 0);
  EXPECT_EQ(res->body, "");
  EXPECT_FALSE(res->error.empty());
  EXPECT_EQ(log.Count("failed"), 0) << "the receiver of the answer reports it, not the client too";

  // An answer nobody receives is reported by the client, once, without the query.
  WebClient::Main().Get(dead.Url("/hello?device_key=secret"));
  // Without a callback there is no result to watch, so an empty pending count is the sign that the
  // request has ended.
  FramesUntil([&] { return WebClient::Main().Pending() == 0; });
  // The capture spans both requests, so a count of one also confirms that the first, which had a
  // callback, was never logged.
  EXPECT_EQ(log.Count("failed"), 1);
  EXPECT_FALSE(log.Contains("secret")) << "query values are not logged";
}

TEST_F(WebClientEngine, RedirectedPostStaysAPostAndHttpsNeverFallsBackToHttp) {
  std::optional<WebResponse> res;
  // The server answers 302, after which many clients switch to GET. /echo is registered for POST
  // only, so the 201 and the echoed body show that the method, body and content type all survived.
  WebClient::Main().Post(server_.Url("/moved-post"), "{\"a\":1}", {{"Content-Type", "application/json"}}, Into(res));
  FramesUntil([&] { return res.has_value(); });
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 201) << res->error;
  EXPECT_EQ(res->body, "application/json|{\"a\":1}") << "the body reached the new address as a POST";
  // curl follows a redirect only onto these protocols.
  for (auto [url, allowed] : {std::pair{"https://api.example/v1", "https"}, {"HTTPS://api.example/", "https"},
                              {"http://api.example/", "http,https"}})
    EXPECT_STREQ(WebClient::RedirectProtocols(url), allowed) << url;
}

TEST_F(WebClientEngine, TimeoutFailsWhileFramesKeepRunning) {
  // /slow would answer successfully after 10 s, inside the limit of FramesUntil, so only these
  // shorter timeouts can produce the failure expected below.
  WebClient::Main().SetTimeouts(2000, 300);
  std::optional<WebResponse> res;
  bool otherDone = false;
  WebClient::Main().Get(server_.Url("/slow"), {}, Into(res));
  Frame();
  EXPECT_FALSE(res) << "the frame returned before the answer";
  // Other requests complete while the slow one waits.
  WebClient::Main().Get(server_.Url("/hello"), {}, [&](const WebResponse& r) { otherDone = r.ok; });
  int frames = FramesUntil([&] { return res.has_value(); });
  ASSERT_TRUE(res);
  EXPECT_TRUE(otherDone);
  EXPECT_FALSE(res->ok);
  EXPECT_EQ(res->status, 0);
  EXPECT_NE(res->error.find("imed out"), std::string::npos) << res->error;
  EXPECT_GT(frames, 10) << "frames went on while the request waited";
}

TEST_F(WebClientEngine, CancelledRequestsAreNeverDelivered) {
  std::optional<WebResponse> slow, fast, cancelledInCallback;
  WebClient& web = WebClient::Main();
  WebRequestId slowId = web.Get(server_.Url("/slow"), {}, Into(slow));
  WebRequestId badId = web.Get("ftp://127.0.0.1/x", {}, Into(fast));  // fails at the next poll
  EXPECT_TRUE(web.Cancel(badId));
  EXPECT_TRUE(web.Cancel(slowId));
  EXPECT_FALSE(web.Cancel(slowId));
  EXPECT_FALSE(web.Cancel(987654));

  // A callback can cancel a request that finished in the same poll.
  WebRequestId second = 0;
  bool firstCalled = false;
  web.Get("gopher://x/", {}, [&](const WebResponse&) {
    firstCalled = true;
    EXPECT_TRUE(web.Cancel(second));
  });
  second = web.Get("gopher://y/", {}, Into(cancelledInCallback));
  FramesUntil([&] { return firstCalled; });
  // One more frame gives a wrongly kept second request the chance to be delivered before the
  // check.
  Frame();
  EXPECT_TRUE(firstCalled);
  EXPECT_FALSE(slow || fast || cancelledInCallback);
  EXPECT_EQ(web.Pending(), 0u);
}

TEST_F(WebClientEngine, RequestsInFlightAtShutdownAreDroppedCleanly) {
  bool called = false;
  WebClient::Main().Get(server_.Url("/slow"), {}, [&](const WebResponse&) { called = true; });
  WebClient::Main().Post(server_.Url("/echo"), "x", {}, [&](const WebResponse&) { called = true; });
  Frame();
  // Destroys the engine while /slow is still holding its answer; the server releases it only in
  // its own destructor, after the test body.
  engine_.reset();
  EXPECT_FALSE(called);
  EXPECT_EQ(WebClient::Main().Pending(), 0u) << "a fresh client after shutdown";
}

TEST_F(WebClientEngine, RefusedUrlsAndHeadersFailAtTheNextFrame) {
  struct Case {
    std::string url;
    WebHeaders headers;
  };
  const std::vector<Case> cases = {
      {"ftp://127.0.0.1/file", {}},
      {"file:///etc/passwd", {}},
      {"gopher://127.0.0.1/", {}},
      {"", {}},
      {"not a url", {}},
      {"http://", {}},
      {"//127.0.0.1/hello", {}},
      {server_.Url("/hello"), {{"X-Bad", "a\r\nInjected: 1"}}},
      {server_.Url("/hello"), {{"Bad:Name", "v"}}},
      {server_.Url("/hello"), {{"", "v"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<WebResponse> res;
    WebClient::Main().Get(c.url, c.headers, Into(res));
    EXPECT_FALSE(res);
    // Exactly one frame, not FramesUntil: a refusal that needed a second frame would fail the
    // assertion.
    Frame();
    ASSERT_TRUE(res) << "refusals are delivered at once, without a network round trip";
    EXPECT_FALSE(res->ok);
    EXPECT_EQ(res->status, 0);
    EXPECT_NE(res->error.find("refused"), std::string::npos) << res->error;
  }
  // Scheme case does not matter.
  std::optional<WebResponse> upper;
  // Built by hand because Url() writes the scheme in lower case.
  WebClient::Main().Get("HTTP://127.0.0.1:" + std::to_string(server_.port()) + "/hello", {}, Into(upper));
  FramesUntil([&] { return upper.has_value(); });
  ASSERT_TRUE(upper);
  EXPECT_TRUE(upper->ok) << upper->error;
}

TEST(WebClientEscape, PercentEncodesAllButUnreserved) {
  // The last case passes a length because a plain C string would end at the NUL. Its 0xFF byte is
  // negative where char is signed, and must still come out as two hex digits.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"a+b=c&d", "a%2Bb%3Dc%26d"},
      {"/?#[]@!$'()*,;:%", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A%25"},
      {"\xC3\xA9", "%C3%A9"},
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(WebClient::Escape(in), out) << in;
}

// Without an engine, a client owned by the caller is polled by hand.
TEST(WebClientStandalone, OwnClientPolledByHand) {
  LoopbackServer server;
  std::optional<WebResponse> res;
  {
    // The inner block destroys the client while /slow is in flight and the server is still up, so
    // a callback made during destruction would be caught.
    WebClient web;
    web.Get(server.Url("/hello"), {{"X-Token", "own"}}, [&](const WebResponse& r) { res = r; });
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!res && std::chrono::steady_clock::now() < limit) {
      web.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    web.Get(server.Url("/slow"), {}, [&](const WebResponse&) { ADD_FAILURE() << "destroyed clients call nothing"; });
    web.Poll();
  }
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "h\xC3\xA9llo own");
}

// Wait() is for a caller with nothing else to do: it returns when a transfer moves, not when its
// time is up, and at once when nothing is in flight.
TEST(WebClientStandalone, WaitWakesOnTheTransferAndNeverWithoutOne) {
  using Clock = std::chrono::steady_clock;
  LoopbackServer server;
  WebClient web;
  auto start = Clock::now();
  web.Wait(20000);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "nothing in flight: no wait";
  std::optional<WebResponse> res;
  web.Get(server.Url("/hello"), {{"X-Token", "w"}}, [&](const WebResponse& r) { res = r; });
  // Restarted so that the bound below covers only the transfer.
  start = Clock::now();
  // Poll delivers the answer, and Wait only sleeps until there is something to poll for. A wake-up
  // may bring just part of the transfer, hence the loop; the cap of 100 turns ends it if Wait
  // keeps returning without an answer.
  for (int i = 0; i < 100 && !res; ++i) {
    web.Poll();
    if (!res) web.Wait(20000);
  }
  ASSERT_TRUE(res);
  EXPECT_TRUE(res->ok) << res->error;
  EXPECT_EQ(res->body, "h\xC3\xA9llo w");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "woken by the answer, not by the time limit";
}

}  // namespace sc::test
