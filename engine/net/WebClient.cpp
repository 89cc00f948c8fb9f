#include "engine/net/WebClient.h"

// The type-checking wrappers are macros of the function names, which the table below reuses.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cctype>
#include <future>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace sc {

namespace {

// libcurl and the thirty libraries it pulls in (TLS, Kerberos, LDAP, ...) are loaded on a thread
// of their own when the first client is made, not by the dynamic loader at start: a process that
// never goes on line does not pay for them, and one that does loads them beside its start-up.
#define SC_CURL_FUNCTIONS(X)                                                                    \
  X(curl_global_init) X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle)        \
  X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_info_read) \
  X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_cleanup)             \
  X(curl_easy_strerror) X(curl_slist_append) X(curl_slist_free_all) X(curl_url) X(curl_url_set) \
  X(curl_url_get) X(curl_url_cleanup) X(curl_free)

struct CurlApi {
#define SC_CURL_MEMBER(name) decltype(&::name) name = nullptr;
  SC_CURL_FUNCTIONS(SC_CURL_MEMBER)
#undef SC_CURL_MEMBER
};

// Null when the library or one of its functions is missing (logged once, by the main thread).
const CurlApi* LoadCurl(std::string& why) {
  constexpr const char* kLib = "libcurl.so.4";
  void* lib = shlib::Open(kLib, why);
  if (!lib) return nullptr;
  static CurlApi api;
#define SC_CURL_LOAD(name) \
  if (!shlib::Find(lib, kLib, #name, api.name, why)) return nullptr;
  SC_CURL_FUNCTIONS(SC_CURL_LOAD)
#undef SC_CURL_LOAD
  if (api.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    why = "libcurl could not be initialised";
    return nullptr;
  }
  return &api;
}

struct CurlLoad {
  const CurlApi* api = nullptr;
  std::string why;
};

// Never destroyed: a client destroyed during the program's exit (an engine held in a static)
// still waits on it.
std::shared_future<CurlLoad>& CurlFuture() {
  static auto* f = new std::shared_future<CurlLoad>(std::async(std::launch::async, [] {
                                                      CurlLoad l;
                                                      l.api = LoadCurl(l.why);
                                                      return l;
                                                    }).share());
  return *f;
}

const CurlApi* g_curl = nullptr;  // set on the main thread once the load is over
bool g_curlDone = false;
const CurlApi& C() { return *g_curl; }

// Starts the load (first call). True once it is over (g_curl is then the library, or null when
// it could not be loaded); `wait` blocks until then.
bool CurlLoaded(bool wait) {
  if (g_curlDone) return true;
  auto& f = CurlFuture();
  if (!wait && f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  const CurlLoad& l = f.get();
  g_curlDone = true;
  g_curl = l.api;
  if (!g_curl) Log::Error("net: the web library could not be loaded (" + l.why + "); every web request fails");
  return true;
}

}  // namespace

struct WebClient::Request {
  WebRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string method;
  std::string safeUrl;  // for log lines: no query, no user name or password
  std::string body;     // POST data; must outlive the transfer
  std::string response;
  bool tooLarge = false;
  WebCallback callback;
  char error[CURL_ERROR_SIZE] = {};
};

namespace {

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<WebClient::Request*>(user);
  const size_t n = size * count;
  if (r->response.size() + n > WebClient::kMaxResponseBytes) {
    r->tooLarge = true;
    return 0;  // aborts the transfer
  }
  r->response.append(data, n);
  return n;
}

// Checks scheme and host; on success `safe` is the URL as it may appear in logs.
bool CheckUrl(const std::string& url, std::string& safe, std::string& error) {
  CURLU* u = C().curl_url();
  bool ok = false;
  if (C().curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    error = "malformed URL";
  } else {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    char* path = nullptr;
    C().curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    C().curl_url_get(u, CURLUPART_HOST, &host, 0);
    C().curl_url_get(u, CURLUPART_PORT, &port, 0);
    C().curl_url_get(u, CURLUPART_PATH, &path, 0);
    const std::string s = scheme ? scheme : "";
    if (s != "http" && s != "https") {
      error = "only http and https URLs are accepted";
    } else if (!host || !*host) {
      error = "URL without a host";
    } else {
      safe = s + "://" + host + (port ? std::string(":") + port : "") + (path ? path : "");
      ok = true;
    }
    C().curl_free(scheme);
    C().curl_free(host);
    C().curl_free(port);
    C().curl_free(path);
  }
  C().curl_url_cleanup(u);
  return ok;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

bool SameHeaderName(const std::string& a, const char* b) {
  if (a.size() != std::char_traits<char>::length(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::unique_ptr<WebClient> g_main;

}  // namespace

WebClient::WebClient() { Ready(); }

WebClient::~WebClient() {
  // The library may still be loading on its thread: the process must not reach its exit
  // handlers (TLS clean-up among them) while that thread is inside the library's set-up.
  CurlLoaded(true);
  CancelAll();
  if (multi_) C().curl_multi_cleanup(Multi(multi_));
}

bool WebClient::Ready() {
  if (!CurlLoaded(false)) return false;
  if (!multi_ && g_curl) multi_ = C().curl_multi_init();
  return true;
}

WebRequestId WebClient::Get(const std::string& url, const WebHeaders& headers, WebCallback callback) {
  return Start("GET", url, nullptr, headers, std::move(callback));
}

WebRequestId WebClient::Post(const std::string& url, const std::string& body, const WebHeaders& headers,
                             WebCallback callback) {
  return Start("POST", url, &body, headers, std::move(callback));
}

WebRequestId WebClient::Start(const char* method, const std::string& url, const std::string* body,
                              const WebHeaders& headers, WebCallback callback) {
  const WebRequestId id = nextId_++;
  if (!Ready()) {
    queued_.push_back({id, method, url, body != nullptr, body ? *body : std::string(), headers, std::move(callback)});
    return id;
  }
  Launch(id, method, url, body, headers, std::move(callback));
  return id;
}

void WebClient::Launch(WebRequestId id, const char* method, const std::string& url, const std::string* body,
                       const WebHeaders& headers, WebCallback callback) {
  if (!multi_) {
    Reject(id, std::move(callback), Str(method, " failed: no web library"));
    return;
  }
  std::string safe, error;
  if (!CheckUrl(url, safe, error)) {
    Reject(id, std::move(callback), Str(method, " refused: ", error));
    return;
  }
  auto r = std::make_unique<Request>();
  r->id = id;
  r->method = method;
  r->safeUrl = safe;
  r->callback = std::move(callback);
  bool hasExpect = false;
  for (auto& [name, value] : headers) {
    if (name.empty() || name.find(':') != std::string::npos || HasLineBreak(name) || HasLineBreak(value)) {
      C().curl_slist_free_all(r->headers);
      Reject(id, std::move(r->callback), Str(method, " ", safe, " refused: malformed header"));
      return;
    }
    if (SameHeaderName(name, "Expect")) hasExpect = true;
    // "Name;" is curl's way to send a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    r->headers = C().curl_slist_append(r->headers, line.c_str());
  }
  // No "100-continue" round trip before a body.
  if (body && !hasExpect) r->headers = C().curl_slist_append(r->headers, "Expect:");

  CURL* e = C().curl_easy_init();
  r->easy = e;
  C().curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  C().curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
  C().curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->error);
  C().curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
  C().curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  C().curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  C().curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  C().curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(url));
  C().curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  // A redirected POST stays a POST with its body (curl would send a GET after 301, 302, 303).
  C().curl_easy_setopt(e, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_ALL));
  C().curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  C().curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  C().curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  C().curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_);
  C().curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, totalTimeoutMs_);
  C().curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // whatever this libcurl can decode
  C().curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  C().curl_easy_setopt(e, CURLOPT_USERAGENT, "Sealcast");
  if (r->headers) C().curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headers);
  if (body) {
    r->body = *body;
    C().curl_easy_setopt(e, CURLOPT_POST, 1L);
    C().curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r->body.size()));
    C().curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->body.data());
  }
  if (C().curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) {
    WebCallback cb = std::move(r->callback);
    Release(r.get());
    Reject(id, std::move(cb), Str(method, " ", safe, " could not be started"));
    return;
  }
  active_.emplace(id, std::move(r));
  return;
}

const char* WebClient::RedirectProtocols(const std::string& url) {
  // An encrypted request is never followed onto plain http (its body and identity would leak).
  const bool secure = url.size() >= 8 && SameHeaderName(url.substr(0, 8), "https://");
  return secure ? "https" : "http,https";
}

void WebClient::Reject(WebRequestId id, WebCallback callback, std::string error) {
  // The receiver of the answer reports it; only an answer nobody waits for is logged here.
  if (!callback) Log::Warning("net: " + error);
  WebResponse res;
  res.error = std::move(error);
  finished_.push_back({id, std::move(callback), std::move(res)});
}

void WebClient::Release(Request* r) {
  if (r->easy) {
    C().curl_multi_remove_handle(Multi(multi_), r->easy);
    C().curl_easy_cleanup(r->easy);
    r->easy = nullptr;
  }
  C().curl_slist_free_all(r->headers);
  r->headers = nullptr;
}

void WebClient::Finish(Request* r, int code) {
  WebResponse res;
  C().curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &res.status);
  res.body = std::move(r->response);
  if (code != CURLE_OK) {
    if (!r->tooLarge) res.status = 0;  // no complete answer
    res.error = r->tooLarge ? Str("response larger than ", kMaxResponseBytes, " bytes")
                            : (r->error[0] ? std::string(r->error) : C().curl_easy_strerror(CURLcode(code)));
    res.body.clear();
  } else if (res.status < 200 || res.status > 299) {
    res.error = Str("HTTP status ", res.status);
  } else {
    res.ok = true;
  }
  if (!res.ok && !r->callback) Log::Warning(Str("net: ", r->method, " ", r->safeUrl, " failed: ", res.error));
  const WebRequestId id = r->id;
  WebCallback cb = std::move(r->callback);
  Release(r);
  active_.erase(id);  // destroys r
  finished_.push_back({id, std::move(cb), std::move(res)});
}

int WebClient::Poll() {
  if (!queued_.empty()) {
    CurlLoaded(true);
    Ready();
    for (auto q = std::move(queued_); !q.empty(); q.pop_front()) {
      Queued& r = q.front();
      Launch(r.id, r.method, r.url, r.hasBody ? &r.body : nullptr, r.headers, std::move(r.callback));
    }
  }
  if (multi_) {
    int running = 0;
    C().curl_multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* m = C().curl_multi_info_read(Multi(multi_), &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      Request* r = nullptr;
      C().curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &r);
      if (r) Finish(r, m->data.result);
    }
  }
  // Only what finished so far: callbacks that start requests do not extend this loop.
  int delivered = 0;
  for (size_t n = finished_.size(); n > 0 && !finished_.empty(); --n) {
    Finished f = std::move(finished_.front());
    finished_.pop_front();
    if (f.callback) {
      f.callback(f.response);
      ++delivered;
    }
  }
  return delivered;
}

bool WebClient::Cancel(WebRequestId id) {
  auto it = active_.find(id);
  if (it != active_.end()) {
    Release(it->second.get());
    active_.erase(it);
    return true;
  }
  for (auto f = finished_.begin(); f != finished_.end(); ++f)
    if (f->id == id) {
      finished_.erase(f);
      return true;
    }
  for (auto q = queued_.begin(); q != queued_.end(); ++q)
    if (q->id == id) {
      queued_.erase(q);
      return true;
    }
  return false;
}

void WebClient::CancelAll() {
  for (auto& [id, r] : active_) Release(r.get());
  active_.clear();
  finished_.clear();
  queued_.clear();
}

size_t WebClient::Pending() const { return active_.size() + finished_.size() + queued_.size(); }

void WebClient::Wait(int timeoutMs) {
  if (timeoutMs <= 0 || !finished_.empty()) return;
  if (!queued_.empty()) {
    // Queued requests start only in Poll(): all there is to wait for is the library.
    CurlLoaded(true);
    return;
  }
  if (!multi_ || active_.empty()) return;
  int events = 0;
  C().curl_multi_poll(Multi(multi_), nullptr, 0, timeoutMs, &events);
}

void WebClient::SetTimeouts(long connectMs, long totalMs) {
  connectTimeoutMs_ = connectMs > 0 ? connectMs : kDefaultConnectTimeoutMs;
  totalTimeoutMs_ = totalMs > 0 ? totalMs : kDefaultTotalTimeoutMs;
}

std::string WebClient::Escape(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

WebClient& WebClient::Main() {
  if (!g_main) g_main = std::make_unique<WebClient>();
  return *g_main;
}

void WebClient::ReleaseMain() { g_main.reset(); }

}  // namespace sc
