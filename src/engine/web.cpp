// SPDX-License-Identifier: MIT
#include "engine/web.h"

// Typed handles (CURLM is Curl_multi, as web.h declares it) instead of void*.
#define CURL_STRICTER
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <mutex>

#include "engine/log.h"

namespace engine {

namespace {

// Live systems, newest last; the newest is current.
std::vector<WebSystem*>& liveSystems() {
    // A local static is built on first use, so it is ready even for a system made during static
    // initialisation. No lock guards the list: systems must be made, looked up and destroyed on
    // one thread.
    static std::vector<WebSystem*> live;
    return live;
}

// Runs a request's completion once. The callback is dropped first, so one that
// holds its own request does not keep it alive forever.
void runCompleted(WebRequest& req, std::function<void(WebRequest&)> callback) {
    if (!callback) return;
    // Exceptions stop here, so that one failing callback does not keep the other finished requests
    // of the frame from completing.
    try {
        callback(req);
    } catch (const std::exception& ex) {
        Log::write(LogKind::Exception, "web request completion of " + req.url() + ": " + ex.what());
    } catch (...) {
        Log::write(LogKind::Exception, "web request completion of " + req.url() + ": unknown exception");
    }
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes are compared first, because this form of std::equal reads as many characters from b as
    // a has. The casts matter: std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// RFC 9110 token characters.
bool isHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) continue;
        // "X-Id" passes, while "X Id" and "X:Id" fail, since neither space nor colon is in the
        // set.
        if (std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
    }
    return true;
}

bool isHeaderValue(std::string_view value) {
    // The length 3 is given because a plain C string would end at the NUL. A line break would
    // start another header line, and a NUL would cut the C string that setUp builds.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Line ends are stripped only at the back: "HTTP/1.1 404 Not Found\r\n" loses its last two
    // characters.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

void initCurlOnce() {
    // libcurl's global set-up is wanted once per process, however many systems are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Failure {
    WebResult result;
    WebError error;
    // Points to a string literal in classify, so nobody has to free it.
    const char* text;
};

Failure classify(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return {WebResult::ConnectionError, WebError::BadUrl, "Malformed URL"};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {WebResult::ConnectionError, WebError::CannotResolve, "Cannot resolve destination host"};
    case CURLE_COULDNT_CONNECT:
    // A file URL that cannot be read is reported like a host that cannot be reached.
    case CURLE_FILE_COULDNT_READ_FILE:
        return {WebResult::ConnectionError, WebError::CannotConnect, "Cannot connect to destination host"};
    case CURLE_OPERATION_TIMEDOUT: return {WebResult::ConnectionError, WebError::Timeout, "Request timeout"};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return {WebResult::ConnectionError, WebError::Tls, "Unable to complete SSL connection"};
    // Raised by libcurl's own size check. A body stopped by onBody ends as a write error instead,
    // which collectFinished recognises by overLimit before it gets to classify.
    case CURLE_FILESIZE_EXCEEDED:
        return {WebResult::DataProcessingError, WebError::BodyTooLarge, "Response body exceeds the size limit"};
    default: return {WebResult::ConnectionError, WebError::Transfer, "Data transfer failed"};
    }
}

}  // namespace

std::string_view toString(HttpMethod method) { return method == HttpMethod::Post ? "POST" : "GET"; }

std::string_view toString(WebResult result) {
    switch (result) {
    case WebResult::InProgress: return "InProgress";
    case WebResult::Success: return "Success";
    case WebResult::ConnectionError: return "ConnectionError";
    case WebResult::ProtocolError: return "ProtocolError";
    case WebResult::DataProcessingError: return "DataProcessingError";
    }
    return "InProgress";
}

std::string_view toString(WebError error) {
    switch (error) {
    case WebError::None: return "None";
    case WebError::BadUrl: return "BadUrl";
    case WebError::CannotResolve: return "CannotResolve";
    case WebError::CannotConnect: return "CannotConnect";
    case WebError::Timeout: return "Timeout";
    case WebError::Tls: return "Tls";
    case WebError::Transfer: return "Transfer";
    case WebError::HttpStatus: return "HttpStatus";
    case WebError::BodyTooLarge: return "BodyTooLarge";
    case WebError::Cancelled: return "Cancelled";
    case WebError::NoTransport: return "NoTransport";
    }
    return "None";
}

// ---- transfer state (alive while the request is in flight) ----

struct WebRequest::Transfer {
    CURL* easy = nullptr;
    // libcurl does not copy this list, so it must live as long as the easy handle uses it.
    curl_slist* headers = nullptr;
    // libcurl writes here during the transfer. The Transfer stays at one heap address while its
    // owning pointer is moved, so the address given to libcurl remains valid.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    bool overLimit = false;

    ~Transfer() {
        // The handle goes first, since it still refers to the list and the error buffer. By then
        // it must have been taken out of the multi handle.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* req = static_cast<WebRequest*>(user);
        std::size_t n = size * count;
        // Zero means no limit. The test comes before the append, so the stored body never passes
        // the limit: with a limit of 100 and 90 bytes held, a chunk of 20 is refused whole and 90
        // remain.
        if (req->m_bodyLimit && req->m_response.size() + n > req->m_bodyLimit) {
            req->m_transfer->overLimit = true;
            return 0;  // makes libcurl fail the transfer with a write error
        }
        req->m_response.append(data, n);
        return n;
    }

    // Only the status line, for the reason text of a failure: the headers
    // themselves are libcurl's to parse (readHeaders).
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* req = static_cast<WebRequest*>(user);
        std::size_t n = size * count;
        std::string_view line(data, n);
        // Each reply of a redirect chain overwrites the line, so the last one remains.
        if (line.starts_with("HTTP/")) req->m_transfer->statusLine = std::string(trim(line));
        return n;
    }

    // The headers of the last reply (after redirects and interim replies), as
    // libcurl parsed them, in the order they came.
    void readHeaders(std::vector<std::pair<std::string, std::string>>& out) const {
        out.clear();
        curl_header* previous = nullptr;
        // Request -1 selects the last one of the chain. Names and values belong to the easy
        // handle, so they are copied, and this must run before the handle is released.
        while (curl_header* h = curl_easy_nextheader(easy, CURLH_HEADER, -1, previous)) {
            out.emplace_back(h->name, h->value);
            previous = h;
        }
    }
};

// ---- WebSendOperation ----

WebSendOperation::~WebSendOperation() {
    // Only a routine destroyed mid-wait gets here with m_waiting set.
    if (m_waiting && m_request && !m_request->isDone()) m_request->abort();
}

// A request that already ended, for example one that failed inside send, lets the routine go on
// without suspending.
bool WebSendOperation::await_ready() const { return !m_request || m_request->isDone(); }

void WebSendOperation::await_suspend(Routine::Handle h) {
    // The condition holds the request weakly, so a stored wait does not keep it alive; if the
    // request is gone, the wait counts as over.
    std::weak_ptr<WebRequest> weak = m_request;
    auto done = [weak] {
        auto r = weak.lock();
        return !r || r->isDone();
    };
    // The wait looks only at the done flag, so an abort or a failure ends it just as success does.
    h.promise().wait = WaitSpec{WaitSpec::Kind::Until, 0, std::move(done), {}};
    m_waiting = true;
}

WebRequest& WebSendOperation::await_resume() {
    // Cleared so that destroying the operation after a normal resume does not count as a
    // broken-off wait.
    m_waiting = false;
    return *m_request;
}

// ---- WebRequest ----

WebRequest::WebRequest(Token, HttpMethod method, std::string url, std::string body)
    : m_method(method), m_url(std::move(url)), m_body(std::move(body)) {}

// Defined here because Transfer is a complete type only in this file, and the owning pointer needs
// that to delete it.
WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // Made as a shared pointer because send and abort call shared_from_this.
    return std::make_shared<WebRequest>(Token{}, HttpMethod::Get, std::move(url), std::string());
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body) {
    return std::make_shared<WebRequest>(Token{}, HttpMethod::Post, std::move(url), std::move(body));
}

bool WebRequest::setRequestHeader(std::string_view name, std::string_view value) {
    if (m_sent) {
        Log::error("web request: header '" + std::string(name) + "' set after send, ignored");
        return false;
    }
    if (!isHeaderName(name)) {
        Log::error("web request: invalid header name '" + std::string(name) + "'");
        return false;
    }
    if (!isHeaderValue(value)) {
        Log::error("web request: header '" + std::string(name) + "' has a line break in its value, ignored");
        return false;
    }
    for (auto& [n, v] : m_headers) {
        // Setting a name again replaces its value and keeps the first spelling: "content-type"
        // after "Content-Type" leaves one header, "Content-Type".
        if (equalsIgnoreCase(n, name)) {
            v = std::string(value);
            return true;
        }
    }
    m_headers.emplace_back(std::string(name), std::string(value));
    return true;
}

std::string WebRequest::requestHeader(std::string_view name) const {
    for (auto& [n, v] : m_headers)
        if (equalsIgnoreCase(n, name)) return v;
    // An absent header and one with an empty value give the same result.
    return {};
}

void WebRequest::setTimeout(double seconds) {
    // Written as a negated comparison so that NaN is rejected along with negative numbers. Zero
    // means no time-out.
    if (!(seconds >= 0) || std::isinf(seconds)) {
        Log::error("web request: invalid time-out, none used");
        seconds = 0;
    }
    m_timeout = seconds;
}

// Zero means no limit. setUp passes the value to libcurl, and onBody reads it again for every
// chunk.
void WebRequest::setBodySizeLimit(std::size_t bytes) { m_bodyLimit = bytes; }

std::string WebRequest::responseHeader(std::string_view name) const {
    // If the reply repeats a header, the first one is returned.
    for (auto& [n, v] : m_responseHeaders)
        if (equalsIgnoreCase(n, name)) return v;
    return {};
}

void WebRequest::finish(WebResult result, WebError error, std::string text) {
    // Only stores the outcome; releasing the transfer and running or dropping the callback is up
    // to the caller. m_started must be set by then, since the duration counts from it and so
    // includes time spent in the queue.
    m_result = result;
    m_error = error;
    m_errorText = std::move(text);
    m_done = true;
    m_duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

WebSendOperation WebRequest::send() {
    auto self = shared_from_this();
    // A request can be used once. A second send waits for the first transfer, and one aborted
    // before sending is already done, so awaiting it returns at once.
    if (m_sent || m_done) {
        Log::error("web request: " + m_url +
                   (m_sent ? " sent twice; waiting for the first transfer" : " aborted before it was sent; not sent"));
        return WebSendOperation(self);
    }
    m_sent = true;
    m_started = std::chrono::steady_clock::now();
    if (auto* system = WebSystem::current()) {
        // This only queues the request; the transfer is set up in a later onFrame.
        system->start(self);
    } else {
        finish(WebResult::ConnectionError, WebError::NoTransport, "No web transport");
        if (auto* e = Engine::current()) {
            // The callback is posted, not called, so it does not run inside send before the caller
            // has its operation. The captured pointer keeps the request alive until then.
            e->post([self, callback = std::exchange(completed, nullptr)]() mutable {
                runCompleted(*self, std::move(callback));
            });
        } else {
            // No engine is there to run the callback. Dropping it also frees a request that its
            // own callback holds.
            completed = nullptr;
        }
    }
    return WebSendOperation(self);
}

void WebRequest::abort() {
    if (m_done) return;
    // cancel removes the system's pointer to this request, which may be the last one, and members
    // are still used afterwards.
    auto keep = shared_from_this();
    // Copied because cancel clears m_system, and the record below still needs it.
    WebSystem* system = m_system;
    if (system) system->cancel(*this);
    // An unsent request has no start time yet; setting it now makes the duration about zero.
    if (!m_sent) m_started = std::chrono::steady_clock::now();
    // An aborted request does not run its completion.
    completed = nullptr;
    finish(WebResult::ConnectionError, WebError::Cancelled, "Request aborted");
    if (system) system->record(*this);
}

// ---- WebSystem ----

WebSystem::WebSystem(Engine& engine) : m_engine(engine) {
    initCurlOnce();
    m_multi = curl_multi_init();
    if (!m_multi) {
        Log::error("web: libcurl multi handle could not be made; requests will fail");
    } else {
        // libcurl reports through these callbacks which sockets to watch and when to be called
        // again; onFrame does the polling. They hold this object's address, so it must not move
        // while the multi handle lives.
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &WebSystem::onSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &WebSystem::onTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
        // libcurl checks every kept connection for liveness (a poll each) when
        // it looks for one to reuse after a pause: the cache's size is a frame's cost.
        curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, static_cast<long>(kMaxKeptConnections));
    }
    liveSystems().push_back(this);
    m_engine.addSystem(FrameStage::Completions, this);
}

WebSystem::~WebSystem() {
    // Leaves the engine first, so that no frame runs on a system being taken apart.
    m_engine.removeSystem(this);
    auto active = std::move(m_active);
    m_active.clear();
    for (auto& req : m_queued) active.push_back(std::move(req));
    m_queued.clear();
    for (auto& req : active) {
        // Each easy handle must leave the multi handle before it is freed, and all must be gone
        // before curl_multi_cleanup. These calls may still reach onSocket and onTimer, whose
        // members are alive until this body ends.
        if (req->m_transfer && req->m_transfer->easy && m_multi)
            curl_multi_remove_handle(m_multi, req->m_transfer->easy);
        req->m_transfer.reset();
        // The request may outlive the system; without this a later abort would call into a
        // destroyed object.
        req->m_system = nullptr;
        // Shutdown ends requests as cancelled without running their completions.
        req->completed = nullptr;
        if (!req->m_done) req->finish(WebResult::ConnectionError, WebError::Cancelled, "Request aborted");
    }
    if (m_multi) curl_multi_cleanup(m_multi);
    std::erase(liveSystems(), this);
}

WebSystem* WebSystem::current() {
    auto& live = liveSystems();
    return live.empty() ? nullptr : live.back();
}

void WebSystem::start(const std::shared_ptr<WebRequest>& req) {
    req->m_system = this;
    // Numbers follow the order of send calls.
    req->m_startOrder = m_nextStart++;
    m_queued.push_back(req);
}

void WebSystem::setUp(const std::shared_ptr<WebRequest>& req) {
    // Shared end for the failures during set-up. The callback is posted, as in send, and the
    // result is recorded before it can run.
    auto fail = [&](const char* why) {
        req->m_system = nullptr;
        req->finish(WebResult::ConnectionError, WebError::NoTransport, why);
        record(*req);
        m_engine.post([req, callback = std::exchange(req->completed, nullptr)]() mutable {
            runCompleted(*req, std::move(callback));
        });
    };
    if (!m_multi) return fail("No web transport");

    auto t = std::make_unique<WebRequest::Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return fail("No web transport");
    CURL* e = t->easy;

    curl_easy_setopt(e, CURLOPT_URL, req->m_url.c_str());
    // Lets collectFinished find the request that belongs to a finished handle. The pointer is raw;
    // the entry in m_active keeps the request alive.
    curl_easy_setopt(e, CURLOPT_PRIVATE, req.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Keeps libcurl from using signals for time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the line above: a redirect from a server cannot lead to a local file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequest::Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, req.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebRequest::Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, req.get());
    // Certificate checks (CURLOPT_SSL_VERIFYPEER / VERIFYHOST) keep libcurl's defaults: on.
    if (req->m_timeout > 0) {
        // Rounded up and at least 1, because libcurl reads 0 as no time-out: 0.0004 s is 0.4 ms
        // and becomes 1 ms. The cap of 1e9 seconds bounds the value before it is converted to an
        // integer.
        auto ms = static_cast<long>(std::ceil(std::min(req->m_timeout, 1e9) * 1000.0));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(ms, 1L));
    }
    // Lets libcurl refuse a reply whose announced length is too large; onBody counts the bytes
    // that really arrive.
    if (req->m_bodyLimit) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req->m_bodyLimit));
    if (req->m_method == HttpMethod::Post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // With the size given, libcurl does not look for a terminating NUL, so a body may contain
        // zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->m_body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, req->m_body.data());  // not copied: the request owns the body
    }

    bool hasContentType = false;
    for (auto& [name, value] : req->m_headers) {
        // libcurl sends "Name;" as a header with an empty value, whereas "Name:" would remove the
        // header.
        std::string line = name + (value.empty() ? ";" : ": " + value);
        t->headers = curl_slist_append(t->headers, line.c_str());
        if (equalsIgnoreCase(name, "Content-Type")) hasContentType = true;
    }
    // libcurl would otherwise label a raw body as a form and hold it back for a 100-continue.
    if (req->m_method == HttpMethod::Post && !hasContentType)
        t->headers = curl_slist_append(t->headers, "Content-Type:");
    // A name with nothing after the colon tells libcurl to leave that header out.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    // Registered before the hand-over: adding the handle may already call back.
    req->m_transfer = std::move(t);
    m_active.push_back(req);
    if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
        // Undoes the hand-over: the request was the last one pushed, and the reset frees the easy
        // handle, so e must not be used afterwards.
        m_active.pop_back();
        req->m_transfer.reset();
        return fail("No web transport");
    }
}

void WebSystem::cancel(WebRequest& req) {
    // Removal from the multi handle has to come before the reset that frees the easy handle.
    if (req.m_transfer && req.m_transfer->easy && m_multi) curl_multi_remove_handle(m_multi, req.m_transfer->easy);
    req.m_transfer.reset();
    req.m_system = nullptr;
    auto same = [&](const auto& p) { return p.get() == &req; };
    // A request sits in either the active or the queued list. Erasing may drop the last pointer to
    // it, so callers hold one of their own.
    if (std::erase_if(m_active, same) == 0) std::erase_if(m_queued, same);
}

int WebSystem::onSocket(Curl_easy*, int fd, int what, void* self, void*) {
    auto& watch = static_cast<WebSystem*>(self)->m_watch;
    // The list holds one entry per descriptor; a repeated call for a known one replaces its
    // events.
    auto it = std::find_if(watch.begin(), watch.end(), [fd](const pollfd& p) { return p.fd == fd; });
    if (what == CURL_POLL_REMOVE) {
        if (it != watch.end()) watch.erase(it);
        return 0;
    }
    short events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= POLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= POLLOUT;
    if (it == watch.end())
        watch.push_back(pollfd{fd, events, 0});
    else
        it->events = events;
    return 0;
}

int WebSystem::onTimer(Curl_multi*, long timeoutMs, void* self) {
    auto* system = static_cast<WebSystem*>(self);
    // A negative time-out means libcurl wants no timer; zero is due at once.
    system->m_timerSet = timeoutMs >= 0;
    if (system->m_timerSet) system->m_timerAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
}

bool WebSystem::timerDue(std::chrono::steady_clock::time_point now) const { return m_timerSet && m_timerAt <= now; }

void WebSystem::onFrame(Engine&) {
    if (!m_multi || (m_active.empty() && m_queued.empty())) return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + m_limits.budget;
    int running = 0;

    // Sockets first: their transfers have waited longest. One poll that never
    // waits; the ready ones are served in turn (a different one leads each
    // frame) until the budget is spent, and stay ready for the next frame.
    m_pollScratch.assign(m_watch.begin(), m_watch.end());
    if (!m_pollScratch.empty() && ::poll(m_pollScratch.data(), m_pollScratch.size(), 0) > 0) {
        m_ready.clear();
        for (const pollfd& p : m_pollScratch) {
            int events = 0;
            // A hang-up counts as readable, so that libcurl reads on and notices the end of the
            // connection.
            if (p.revents & (POLLIN | POLLHUP)) events |= CURL_CSELECT_IN;
            if (p.revents & POLLOUT) events |= CURL_CSELECT_OUT;
            if (p.revents & (POLLERR | POLLNVAL)) events |= CURL_CSELECT_ERR;
            if (events) m_ready.push_back({p.fd, events});
        }
        const std::size_t count = m_ready.size();
        // With three ready sockets and m_turn at 4, first is 4 % 3 = 1 and the order is 1, 2, 0.
        // The lead moves on each time, so a short budget does not starve the later ones.
        const std::size_t first = count ? m_turn++ % count : 0;
        for (std::size_t i = 0; i < count; ++i) {
            const ReadySocket& ready = m_ready[(first + i) % count];
            // This call may enter onSocket and change m_watch, which is why the loop runs over the
            // separate m_ready list.
            curl_multi_socket_action(m_multi, ready.fd, ready.curlEvents, &running);
            // Tested after the call, so at least one ready socket is served even when the budget
            // is already spent.
            if (Clock::now() >= deadline) break;
        }
    }

    // libcurl's own clock: time-outs fire, and a transfer just handed over
    // begins (its connection, its request) when libcurl's timer runs. The timer
    // is one-shot: libcurl sets it again, from inside the call, when it needs one.
    auto runTimers = [&] {
        if (!timerDue(Clock::now())) return;
        // Cleared before the call: libcurl may set a new timer through onTimer while inside it,
        // and clearing afterwards would lose that one.
        m_timerSet = false;
        curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    };
    runTimers();

    // Then new transfers, at least one per frame, each begun at once so that its
    // connection counts against the budget.
    for (std::size_t started = 0; !m_queued.empty(); ++started) {
        // The first start skips both tests, so the queue moves on even in a frame whose budget is
        // gone.
        if (started > 0 && (started >= m_limits.startsPerFrame || Clock::now() >= deadline)) break;
        auto req = std::move(m_queued.front());
        m_queued.pop_front();
        setUp(req);
        // Adding a handle makes libcurl ask for an immediate timer, and running it here begins the
        // transfer in this frame.
        runTimers();
    }

    collectFinished();
}

void WebSystem::collectFinished() {
    // Collect first: a completion callback may abort or start other requests.
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        WebRequest* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        auto it = std::find_if(m_active.begin(), m_active.end(), [&](const auto& p) { return p.get() == raw; });
        // The message belongs to libcurl and does not outlast later calls, so the result is
        // copied. The shared pointer keeps the request alive through the loop below.
        if (it != m_active.end()) m_finished.emplace_back(*it, static_cast<int>(msg->data.result));
    }
    // Completions may abort or start requests; neither touches this list.
    for (auto& [req, result] : m_finished) {
        const auto code = static_cast<CURLcode>(result);
        if (req->m_done || req->m_system != this) continue;  // aborted by an earlier callback
        auto& t = *req->m_transfer;
        // Everything wanted from the handle, including the status line and the flag, is read
        // before cancel destroys the Transfer that t refers to.
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        req->m_status = status;
        t.readHeaders(req->m_responseHeaders);
        std::string statusLine = t.statusLine;
        bool overLimit = t.overLimit;
        // The buffer usually says more than the generic text, but it may be empty.
        if (code != CURLE_OK) req->m_errorDetail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        cancel(*req);  // releases the easy handle

        if (code == CURLE_OK) {
            // libcurl counts a 404 reply as a good transfer, so the status is judged here. A file
            // URL has status 0 and ends as Success.
            if (status >= 400) {
                req->finish(WebResult::ProtocolError, WebError::HttpStatus,
                            statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine);
            } else {
                req->finish(WebResult::Success, WebError::None, {});
            }
        } else if (overLimit) {
            req->finish(WebResult::DataProcessingError, WebError::BodyTooLarge, "Response body exceeds the size limit");
        } else {
            auto f = classify(code);
            req->finish(f.result, f.error, f.text);
        }
        // Comes last, so the callback sees the final result on a request that has already left the
        // system.
        complete(req);
    }
    m_finished.clear();
}

void WebSystem::complete(const std::shared_ptr<WebRequest>& req) {
    // Listeners hear of the transfer before its completion runs. The exchange empties the member,
    // so the callback cannot run twice.
    record(*req);
    runCompleted(*req, std::exchange(req->completed, nullptr));
}

void WebSystem::record(const WebRequest& req) {
    WebTransferRecord r;
    r.id = m_nextRecord++;
    r.startOrder = req.m_startOrder;
    r.method = req.m_method;
    r.url = req.m_url;
    r.status = req.m_status;
    r.result = req.m_result;
    r.error = req.m_error;
    r.durationSeconds = req.m_duration;
    r.requestBytes = req.m_body.size();
    // Counts what was stored, which for a failed transfer may be part of a body.
    r.responseBytes = req.m_response.size();
    r.requestHeaders = req.m_headers;
    m_recent.push_back(r);
    while (m_recent.size() > recentCapacity()) m_recent.pop_front();
    auto listeners = m_listeners;  // a listener may unsubscribe
    // A listener removed by an earlier one in this round is still called, since the loop runs over
    // the copy.
    for (auto& [id, l] : listeners) l(r);
}

void WebSystem::waitForActivity(int maxMs) {
    // Queued requests need onFrame to start them, so there is no sleeping while any are waiting.
    if (!m_multi || maxMs <= 0 || !m_queued.empty()) return;
    int wait = maxMs;
    if (m_timerSet) {
        // Rounded up: with 0.3 ms left the wait is 1 ms, where rounding down would give 0 and
        // return before the timer is due. An overdue timer comes out negative and is clamped to 0.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(m_timerAt - std::chrono::steady_clock::now()).count();
        wait = static_cast<int>(std::clamp<long long>(left, 0, maxMs));
    }
    if (wait == 0) return;
    // Only the waking matters here; the poll results are not used, and onFrame polls again. With
    // no sockets to watch this is a plain sleep.
    m_pollScratch.assign(m_watch.begin(), m_watch.end());
    ::poll(m_pollScratch.data(), m_pollScratch.size(), wait);
}

WebSystem::ListenerId WebSystem::subscribe(Listener listener) {
    // The counter only goes up, so an old id does not come to mean a newer listener.
    auto id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void WebSystem::unsubscribe(ListenerId id) {
    std::erase_if(m_listeners, [id](const auto& p) { return p.first == id; });
}

}  // namespace engine
