#pragma once
// WebClient: asynchronous HTTP GET and POST over libcurl's multi interface.
//
// Transfers progress only inside Poll(), which never waits on the network; the NetSystem calls
// Poll() on the main client once per frame, first thing in the frame (PollEvents). Every callback
// is called from Poll(), on the main thread, never from inside Get/Post/Cancel. Cancelled
// requests, and requests still in flight when their client is destroyed (engine shutdown), are
// dropped without calling their callback. Only http and https URLs are accepted; TLS peers and
// host names are always verified. Main thread only.
//
// libcurl is loaded on a thread of its own when the first client is made. Requests made before
// it is there wait in the client; the next Poll() waits for the load (a few milliseconds, once)
// and starts them. Without the library every request fails, with one log line.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sc {

struct WebResponse {
  bool ok = false;    // transfer completed with a 2xx status
  long status = 0;    // HTTP status; 0 when no answer arrived
  std::string body;   // response body (also kept for error statuses)
  std::string error;  // why it failed; empty when ok
};

using WebHeaders = std::vector<std::pair<std::string, std::string>>;
// Called once per request from Poll() on the main thread with the outcome.
using WebCallback = std::function<void(const WebResponse&)>;
using WebRequestId = uint64_t;

class WebClient {
 public:
  static constexpr long kDefaultConnectTimeoutMs = 10000;
  static constexpr long kDefaultTotalTimeoutMs = 30000;
  static constexpr size_t kMaxResponseBytes = size_t(16) << 20;

  WebClient();
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Start a request and return its id (never 0). A URL or header that cannot be sent still gets
  // an id; its failure is delivered by the next Poll().
  WebRequestId Get(const std::string& url, const WebHeaders& headers = {}, WebCallback callback = {});
  WebRequestId Post(const std::string& url, const std::string& body, const WebHeaders& headers = {},
                    WebCallback callback = {});
  // Drops a request; its callback will not be called. False if it is unknown or already delivered.
  bool Cancel(WebRequestId id);
  void CancelAll();
  // Advances transfers without waiting and calls the callbacks of finished requests.
  // Returns how many callbacks ran. A callback must not destroy the client.
  int Poll();
  // Requests started and not yet delivered or cancelled.
  size_t Pending() const;
  // Blocks until a transfer has something to do or `timeoutMs` has passed, whichever is first;
  // calls nothing (Poll() does). For a caller that has nothing else to do but wait, as at exit.
  void Wait(int timeoutMs);

  // Applies to requests started afterwards. Values <= 0 restore the defaults.
  void SetTimeouts(long connectMs, long totalMs);

  // Percent-encodes everything but unreserved characters (A-Z a-z 0-9 - . _ ~), byte by byte,
  // for use as a query value.
  static std::string Escape(std::string_view text);
  // Protocols a request to `url` may be redirected to: https only once it is https.
  static const char* RedirectProtocols(const std::string& url);

  // The client the NetSystem polls each frame (created on first use).
  static WebClient& Main();
  // Cancels everything in flight on the main client and releases it (engine shutdown).
  static void ReleaseMain();

  struct Request;  // one transfer; defined in WebClient.cpp

 private:
  struct Finished {
    WebRequestId id;
    WebCallback callback;
    WebResponse response;
  };
  // A request made while the library was still loading.
  struct Queued {
    WebRequestId id;
    const char* method;
    std::string url;
    bool hasBody;
    std::string body;
    WebHeaders headers;
    WebCallback callback;
  };

  WebRequestId Start(const char* method, const std::string& url, const std::string* body, const WebHeaders& headers,
                     WebCallback callback);
  void Launch(WebRequestId id, const char* method, const std::string& url, const std::string* body,
              const WebHeaders& headers, WebCallback callback);
  bool Ready();  // the library is loaded (or known to be missing) and the multi handle made
  void Reject(WebRequestId id, WebCallback callback, std::string error);
  void Finish(Request* request, int curlCode);
  void Release(Request* request);

  void* multi_ = nullptr;  // CURLM*
  std::unordered_map<WebRequestId, std::unique_ptr<Request>> active_;
  std::deque<Finished> finished_;
  std::deque<Queued> queued_;
  WebRequestId nextId_ = 1;
  long connectTimeoutMs_ = kDefaultConnectTimeoutMs;
  long totalTimeoutMs_ = kDefaultTotalTimeoutMs;
};

}  // namespace sc
