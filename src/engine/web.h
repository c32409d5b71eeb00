// SPDX-License-Identifier: MIT
// Web requests: GET and POST over libcurl's multi interface, driven by the frame loop.
//
//   auto req = engine::WebRequest::Post(url, body);
//   req->setRequestHeader("Content-Type", "application/json");
//   req->setTimeout(20);
//   co_await req->send();                 // inside a routine
//   if (req->result() == engine::WebResult::Success) use(req->text());
//
// A WebSystem, made next to the Engine, owns the transfers. It serves them once per
// frame at FrameStage::Completions through libcurl's socket interface: one poll of
// the transfers' sockets that never waits, then libcurl acts on the sockets that
// are ready, so a slow server costs a frame nothing and idle transfers cost it
// almost nothing. Completions run on the main thread inside that frame: the
// request's fields are filled, `completed` is called, and routines waiting on it
// resume at their next routine step. Certificate checks stay on.
//
// The work of one frame is bounded (WebFrameLimits): sends are queued and at most
// `startsPerFrame` transfers are set up per frame; ready sockets are served in
// turn until `budget` of wall time is spent, the others stay ready for the next
// frame. Every frame serves at least one socket and starts at least one queued
// transfer, so a burst of requests spreads over a few frames instead of making one
// long frame, and nothing starves. A queued request counts as in flight; its
// time-out runs from the moment its transfer is set up.
//
// Results follow the usual four kinds: Success, ConnectionError (transport
// failures: bad address, refused, time-out, TLS, aborted), ProtocolError (the
// server answered with a status of 400 or more; the body is still readable) and
// DataProcessingError (the reply broke the body size limit). WebError names the
// precise cause.
//
// Lifetime: requests are shared. The system keeps a request alive while it is in
// flight, so a fire-and-forget request still completes. A routine stopped while it
// awaits a request aborts that request: the transfer ends at once and nothing of it
// runs later. abort() never calls `completed` (the caller already knows).
//
// Every finished transfer leaves a WebTransferRecord (method, address, status,
// duration, sizes) in a ring of recent records and is passed to the listeners; the
// host's `http` command reads them. Headers and bodies are never recorded.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/routine.h"

struct Curl_multi;
struct Curl_easy;

namespace engine {

class WebSystem;

enum class HttpMethod { Get, Post };

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

enum class WebError {
    None,
    BadUrl,         // malformed address or a scheme other than http, https and file
    CannotResolve,  // host name did not resolve
    CannotConnect,  // refused, unreachable, or a local file that cannot be read
    Timeout,
    Tls,           // handshake or certificate check failed
    Transfer,      // any other transport failure (connection dropped, bad reply)
    HttpStatus,    // status >= 400: a ProtocolError
    BodyTooLarge,  // the reply exceeded the body size limit
    Cancelled,     // abort(), a stopped routine, or the system shutting down
    NoTransport,   // sent while no WebSystem exists, or libcurl could not start it
};

std::string_view toString(HttpMethod method);
std::string_view toString(WebResult result);
std::string_view toString(WebError error);

class WebRequest;

// Awaitable returned by WebRequest::send(). Keeps the request alive while a routine
// waits; when the routine is destroyed mid-wait, the request is aborted.
class WebSendOperation {
public:
    explicit WebSendOperation(std::shared_ptr<WebRequest> request) : m_request(std::move(request)) {}
    WebSendOperation(WebSendOperation&& other) noexcept
        : m_request(std::move(other.m_request)), m_waiting(std::exchange(other.m_waiting, false)) {}
    WebSendOperation& operator=(WebSendOperation&&) = delete;
    WebSendOperation(const WebSendOperation&) = delete;
    ~WebSendOperation();

    bool await_ready() const;
    void await_suspend(Routine::Handle h);
    WebRequest& await_resume();

    const std::shared_ptr<WebRequest>& request() const { return m_request; }

private:
    std::shared_ptr<WebRequest> m_request;
    bool m_waiting = false;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    // Use Get or Post.
    struct Token {
        explicit Token() = default;
    };
    WebRequest(Token, HttpMethod method, std::string url, std::string body);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    static std::shared_ptr<WebRequest> Get(std::string url);
    // The body is sent as raw bytes; an empty body sends a POST without content.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body = {});

    HttpMethod method() const { return m_method; }
    const std::string& url() const { return m_url; }
    const std::string& body() const { return m_body; }

    // ---- before send() ----
    // A name that is not an HTTP token or a value with a line break is refused with
    // an error line (it would forge headers). Setting a name again replaces it.
    bool setRequestHeader(std::string_view name, std::string_view value);
    std::string requestHeader(std::string_view name) const;
    // Seconds of the whole transfer; 0 (the default) waits without limit.
    void setTimeout(double seconds);
    double timeout() const { return m_timeout; }
    // Bytes of reply body accepted; 0 (the default) is unlimited.
    void setBodySizeLimit(std::size_t bytes);
    std::size_t bodySizeLimit() const { return m_bodyLimit; }

    // Called once on the main thread when the transfer finishes (not after abort()),
    // then dropped: it may hold a reference to its own request.
    std::function<void(WebRequest&)> completed;

    // Starts the transfer. With no WebSystem the request finishes at once with a
    // ConnectionError (its `completed` runs with the engine's posted work). Sending
    // again logs an error and only waits for the first transfer.
    WebSendOperation send();
    // Ends the transfer now with WebError::Cancelled (before send: it will never be
    // sent); does nothing once done.
    void abort();

    // ---- results ----
    bool isSent() const { return m_sent; }
    bool isDone() const { return m_done; }
    WebResult result() const { return m_result; }
    WebError errorKind() const { return m_error; }
    // Short text of the failure ("Cannot connect to destination host", "HTTP/1.1 500
    // Internal Server Error"); empty on success.
    const std::string& error() const { return m_errorText; }
    // libcurl's own words about a transport failure, for developer logs.
    const std::string& errorDetail() const { return m_errorDetail; }
    long responseCode() const { return m_status; }
    const std::string& text() const { return m_response; }
    std::span<const std::uint8_t> data() const {
        return {reinterpret_cast<const std::uint8_t*>(m_response.data()), m_response.size()};
    }
    // Case-insensitive; the headers of the final reply after redirects.
    std::string responseHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return m_responseHeaders; }
    // Wall-clock seconds from send() to completion.
    double duration() const { return m_duration; }

private:
    friend class WebSystem;
    friend class WebSendOperation;
    struct Transfer;

    void finish(WebResult result, WebError error, std::string text);

    HttpMethod m_method;
    std::string m_url;
    std::string m_body;
    std::vector<std::pair<std::string, std::string>> m_headers;
    double m_timeout = 0;
    std::size_t m_bodyLimit = 0;

    bool m_sent = false;
    bool m_done = false;
    WebResult m_result = WebResult::InProgress;
    WebError m_error = WebError::None;
    std::string m_errorText;
    std::string m_errorDetail;
    long m_status = 0;
    std::string m_response;
    std::vector<std::pair<std::string, std::string>> m_responseHeaders;
    double m_duration = 0;
    std::chrono::steady_clock::time_point m_started{};
    std::uint64_t m_startOrder = 0;

    WebSystem* m_system = nullptr;  // set while in flight; the system clears it
    std::unique_ptr<Transfer> m_transfer;
};

struct WebTransferRecord {
    std::uint64_t id = 0;          // in the order the transfers finished
    std::uint64_t startOrder = 0;  // in the order they were started
    HttpMethod method = HttpMethod::Get;
    std::string url;
    long status = 0;
    WebResult result = WebResult::InProgress;
    WebError error = WebError::None;
    double durationSeconds = 0;
    std::size_t requestBytes = 0;
    std::size_t responseBytes = 0;
    // As set with setRequestHeader, in that order; values unmasked (a reader that
    // shows them masks the secrets).
    std::vector<std::pair<std::string, std::string>> requestHeaders;
};

struct WebFrameLimits {
    // Wall time a frame spends on sockets and set-ups before it leaves the rest
    // for the next frame. Completion callbacks run outside it.
    std::chrono::microseconds budget{500};
    std::size_t startsPerFrame = 8;
};

// Owns the libcurl multi handle and the transfers in flight. One per engine, made by
// the host (or a test) after the Engine and destroyed before it; the newest live one
// is current and serves WebRequest::send().
class WebSystem final : public FrameSystem {
public:
    explicit WebSystem(Engine& engine);
    ~WebSystem() override;
    WebSystem(const WebSystem&) = delete;
    WebSystem& operator=(const WebSystem&) = delete;

    static WebSystem* current();

    // Idle connections kept for reuse; more are closed when their transfer ends.
    static constexpr std::size_t kMaxKeptConnections = 16;

    void onFrame(Engine& engine) override;

    // Queued and running transfers.
    std::size_t inFlight() const { return m_active.size() + m_queued.size(); }
    std::size_t queued() const { return m_queued.size(); }

    const WebFrameLimits& limits() const { return m_limits; }
    // A zero budget or start count still does one of each per frame.
    void setLimits(WebFrameLimits limits) { m_limits = limits; }

    // Waits up to `maxMs` for socket activity of the transfers in flight (or until
    // libcurl's next time-out), returning early when there is some and at once when
    // a transfer waits to be set up. For a real-time loop between frames (and
    // tests) — never call it inside a frame.
    void waitForActivity(int maxMs);

    // ---- transport log ----
    using Listener = std::function<void(const WebTransferRecord&)>;
    using ListenerId = std::uint64_t;
    ListenerId subscribe(Listener listener);
    void unsubscribe(ListenerId id);
    // Oldest first; at most recentCapacity() records.
    const std::deque<WebTransferRecord>& recent() const { return m_recent; }
    static constexpr std::size_t recentCapacity() { return 200; }
    void clearRecent() { m_recent.clear(); }

private:
    friend class WebRequest;
    struct ReadySocket {
        int fd;
        int curlEvents;
    };

    void start(const std::shared_ptr<WebRequest>& request);
    // Makes the transfer of a queued request and hands it to libcurl.
    void setUp(const std::shared_ptr<WebRequest>& request);
    void cancel(WebRequest& request);
    void collectFinished();
    void complete(const std::shared_ptr<WebRequest>& request);
    void record(const WebRequest& request);
    // libcurl's socket and timer callbacks.
    static int onSocket(Curl_easy* easy, int fd, int what, void* self, void* socketData);
    static int onTimer(Curl_multi* multi, long timeoutMs, void* self);
    bool timerDue(std::chrono::steady_clock::time_point now) const;

    Engine& m_engine;
    Curl_multi* m_multi = nullptr;
    WebFrameLimits m_limits;
    std::vector<std::shared_ptr<WebRequest>> m_active;
    std::deque<std::shared_ptr<WebRequest>> m_queued;
    // The sockets libcurl asked to watch, and libcurl's next time-out.
    std::vector<pollfd> m_watch;
    bool m_timerSet = false;
    std::chrono::steady_clock::time_point m_timerAt{};
    // Scratch kept between frames, so a frame allocates nothing for itself.
    std::vector<pollfd> m_pollScratch;
    std::vector<ReadySocket> m_ready;
    std::vector<std::pair<std::shared_ptr<WebRequest>, int>> m_finished;
    std::size_t m_turn = 0;
    std::deque<WebTransferRecord> m_recent;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextListener = 1;
    std::uint64_t m_nextRecord = 1;
    std::uint64_t m_nextStart = 1;
};

}  // namespace engine
