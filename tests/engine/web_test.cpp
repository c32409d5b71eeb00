// SPDX-License-Identifier: MIT
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/routine.h"
#include "engine/web.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// A loopback server on an ephemeral port, run on its own thread.
class LocalServer {
public:
    // All routes are registered before the thread starts, so the handlers do not change while
    // requests are being served.
    LocalServer() {
        // Joins what arrived with bars, so a test compares one string. A missing header reads as
        // empty: without X-Test the reply is "GET|".
        m_server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("GET|" + req.get_header_value("X-Test"), "text/plain");
        });
        // The order is method, X-Test, Content-Type, body. A request without a content type shows
        // two bars in a row, as in "POST|hello||raw".
        m_server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(
                "POST|" + req.get_header_value("X-Test") + "|" + req.get_header_value("Content-Type") + "|" + req.body,
                "text/plain");
        });
        // The client has to follow this and send X-Test again, otherwise the final reply would
        // lack the header's value.
        m_server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
        m_server.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        m_server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            // The length is given because the literal holds a zero byte. Without it the string
            // would end after "a".
            res.set_content(std::string("a\0b\xff", 4), "application/octet-stream");
        });
        // Sent with a Content-Length of 10000, so a client can tell from the headers alone that
        // its limit is exceeded.
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(10000, 'x'), "text/plain");
        });
        // Carries no total length, so a limit can only be applied by counting bytes as they
        // arrive.
        m_server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The offset grows with what was written: ten parts of 1000 bytes go out at
                // offsets 0 to 9000, and the call at 10000 ends the body.
                if (offset >= 10000) {
                    sink.done();
                    return true;
                }
                std::string part(1000, 'y');
                return sink.write(part.data(), part.size());
            });
        });
        // Answers only when released (or after 5 s), so a short client time-out fires first.
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_mutex);
            // Waiting gives the mutex up, so the destructor can take it. The predicate covers
            // early wake-ups and a release that came before the wait began.
            m_cv.wait_for(lock, std::chrono::seconds(5), [this] { return m_released; });
            res.set_content("late", "text/plain");
        });
        // Bound here and not on the thread, so the port is known by the time the constructor
        // returns and url() can be used.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() before the loop runs would be lost and the join below would hang.
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waiting handlers are released before the server stops. Otherwise shutting down could wait
    // for a /slow handler to run out its five seconds.
    ~LocalServer() {
        {
            // The flag changes under the lock, so a handler between testing it and going to sleep
            // cannot miss the notification.
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
        m_server.stop();
        // A std::thread destroyed while still joinable terminates the program, and the thread uses
        // m_server, so it must end before the members go.
        m_thread.join();
    }
    // The path has to bring its own leading slash.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
};

// A loopback port that is bound but not listening: connecting to it is refused.
class RefusingPort {
public:
    // The zeroed address leaves the port at 0, which lets the system choose a free one.
    // getsockname then reads back which it was.
    RefusingPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        // The address holds the port in network byte order, so it is converted before it goes into
        // a URL.
        m_port = ntohs(addr.sin_port);
    }
    // The socket stays open as long as the object lives, which keeps the port taken. Closed
    // earlier, another process could bind it and accept the connection.
    ~RefusingPort() { ::close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Adds nothing to Component. The routine tests only need something to start a coroutine on.
class Host : public Component {};

class WebTest : public EngineTest {
protected:
    // Built in the body, when the server is already accepting. It is an optional so that a test
    // can take the web system away halfway through.
    WebTest() { web.emplace(eng); }
    ~WebTest() override {
        web.reset();  // closes kept-alive connections before the server stops
    }

    // Runs frames until `done` holds; bounded, so a lost completion fails instead of hanging.
    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // The condition is tested before each frame, so nothing is ticked when it already holds,
        // and once more after the last frame.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            web->waitForActivity(2);
            // Set only around the tick, so a completion callback can tell whether it was called
            // from inside a frame.
            inTick = true;
            eng.tick(1.0f / 60);
            inTick = false;
            ++frames;
        }
        return done();
    }
    bool pump(const std::shared_ptr<WebRequest>& req) {
        return pumpUntil([&] { return req->isDone(); });
    }

    // Declared before the web system, so it is started first and destroyed last.
    LocalServer server;
    std::optional<WebSystem> web;
    bool inTick = false;
    // Counts the frames run by pumpUntil. Direct calls to tick are not included.
    int frames = 0;
};

}  // namespace

// Runs each kind of request through the echo route and checks the reply, the callback and the
// entry in the log.
TEST_F(WebTest, GetAndPostCarryHeadersAndBodyAndCompleteInsideAFrame) {
    struct Case {
        const char* name;
        // A factory and not a finished request, so each one is created inside its own pass of the
        // loop.
        std::function<std::shared_ptr<WebRequest>()> make;
        std::string expected;
    };
    const Case cases[] = {
        {"get", [&] { return WebRequest::Get(server.url("/echo")); }, "GET|hello"},
        {"post", [&] { return WebRequest::Post(server.url("/echo"), "{\"a\":1}"); },
         "POST|hello|application/json|{\"a\":1}"},
        {"post without content type", [&] { return WebRequest::Post(server.url("/echo"), "raw"); }, "POST|hello||raw"},
        {"redirect", [&] { return WebRequest::Get(server.url("/moved")); }, "GET|hello"},
    };
    const auto mainThread = std::this_thread::get_id();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto req = c.make();
        req->setRequestHeader("X-Test", "hello");
        // Set for one of the two posts only. The other proves that no content type is added when
        // the caller gives none.
        if (std::string(c.name) == "post") req->setRequestHeader("Content-Type", "application/json");
        req->setTimeout(5);
        int calls = 0;
        // Captures locals of this pass by reference, which holds because the pump below finishes
        // the request before they go out of scope.
        req->completed = [&](WebRequest& r) {
            ++calls;
            EXPECT_TRUE(inTick);
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            EXPECT_EQ(&r, req.get());
        };
        (void)req->send();
        ASSERT_TRUE(pump(req));
        EXPECT_EQ(req->result(), WebResult::Success);
        EXPECT_EQ(req->errorKind(), WebError::None);
        EXPECT_EQ(req->responseCode(), 200);
        EXPECT_EQ(req->text(), c.expected);
        // Asked for in lower case although the server writes "Content-Type", so the lookup must
        // ignore case.
        EXPECT_EQ(req->responseHeader("content-type"), "text/plain");
        EXPECT_EQ(calls, 1);

        ASSERT_FALSE(web->recent().empty());
        const auto& rec = web->recent().back();
        EXPECT_EQ(rec.url, req->url());
        EXPECT_EQ(rec.method, req->method());
        EXPECT_EQ(rec.status, 200);
        EXPECT_EQ(rec.requestBytes, req->body().size());
        // Counts body bytes without headers: "GET|hello" is 9.
        EXPECT_EQ(rec.responseBytes, c.expected.size());
    }
    EXPECT_EQ(web->inFlight(), 0u);
}

TEST_F(WebTest, FailuresHaveTheirResultKind) {
    RefusingPort refusing;
    struct Case {
        const char* name;
        std::string url;
        double timeout;
        std::size_t limit;
        WebResult result;
        WebError error;
        long status;
    };
    // A limit of 0 does not cut anything: the four bytes of "boom" are reported as a status error,
    // not as too large. Both oversized bodies still carry status 200, as the reply itself was fine
    // until its size was judged.
    const Case cases[] = {
        {"status 500", server.url("/fail"), 5, 0, WebResult::ProtocolError, WebError::HttpStatus, 500},
        {"time-out", server.url("/slow"), 0.2, 0, WebResult::ConnectionError, WebError::Timeout, 0},
        {"refused", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/", 5, 0, WebResult::ConnectionError,
         WebError::CannotConnect, 0},
        {"unsupported scheme", "ftp://127.0.0.1/x", 5, 0, WebResult::ConnectionError, WebError::BadUrl, 0},
        {"announced body over the limit", server.url("/big"), 5, 100, WebResult::DataProcessingError,
         WebError::BodyTooLarge, 200},
        {"chunked body over the limit", server.url("/big-chunked"), 5, 100, WebResult::DataProcessingError,
         WebError::BodyTooLarge, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto req = WebRequest::Get(c.url);
        req->setTimeout(c.timeout);
        req->setBodySizeLimit(c.limit);
        bool completed = false;
        req->completed = [&](WebRequest&) { completed = true; };
        (void)req->send();
        ASSERT_TRUE(pump(req));
        EXPECT_TRUE(completed);
        EXPECT_EQ(req->result(), c.result);
        EXPECT_EQ(req->errorKind(), c.error);
        EXPECT_FALSE(req->error().empty());
        // A status of 0 in the table means that no reply is expected, so the code is not compared.
        if (c.status) {
            EXPECT_EQ(req->responseCode(), c.status);
        }
        if (c.limit) {
            // Whatever part of the body is kept must stay within the limit, even if more had
            // already arrived.
            EXPECT_LE(req->text().size(), c.limit);
        }
        EXPECT_EQ(web->recent().back().error, c.error);
    }
}

TEST_F(WebTest, ProtocolErrorKeepsTheReplyBody) {
    auto req = WebRequest::Get(server.url("/fail"));
    (void)req->send();
    ASSERT_TRUE(pump(req));
    EXPECT_EQ(req->text(), "boom");
    EXPECT_NE(req->error().find("500"), std::string::npos);
}

// The time-out of 0.2 seconds falls well before the server's answer, so the request stays open
// over several frames.
TEST_F(WebTest, ASlowServerDoesNotHoldFramesBack) {
    auto req = WebRequest::Get(server.url("/slow"));
    req->setTimeout(0.2);
    (void)req->send();
    ASSERT_TRUE(pump(req));
    // Blocking on the transfer would have finished it within the first frame.
    EXPECT_GT(frames, 5);
}

// The slow request is sent first but ends by time-out, after the quick one has its reply. Ids
// follow the finishing order and startOrder the sending order, so the two compare in opposite
// directions.
TEST_F(WebTest, TheLogKeepsTheFinishingOrderAndTheStartingOrder) {
    auto slow = WebRequest::Get(server.url("/slow"));
    slow->setTimeout(0.2);
    (void)slow->send();
    auto quick = WebRequest::Get(server.url("/echo"));
    (void)quick->send();
    ASSERT_TRUE(pumpUntil([&] { return slow->isDone() && quick->isDone(); }));
    ASSERT_EQ(web->recent().size(), 2u);
    EXPECT_EQ(web->recent()[0].url, server.url("/echo"));
    EXPECT_LT(web->recent()[0].id, web->recent()[1].id);
    EXPECT_GT(web->recent()[0].startOrder, web->recent()[1].startOrder);
}

TEST_F(WebTest, BinaryBodyIsKeptByteForByte) {
    auto req = WebRequest::Get(server.url("/bytes"));
    (void)req->send();
    ASSERT_TRUE(pump(req));
    // Four bytes means the zero at index 1 did not end the body early. The last byte must read as
    // 255, which a signed char would turn negative.
    ASSERT_EQ(req->data().size(), 4u);
    EXPECT_EQ(req->data()[1], 0u);
    EXPECT_EQ(req->data()[3], 0xffu);
}

TEST_F(WebTest, HeadersThatWouldForgeOthersAreRefused) {
    auto req = WebRequest::Get(server.url("/echo"));
    // The line break would end this header and let the rest pass as a second one.
    EXPECT_FALSE(req->setRequestHeader("X-Test", "a\r\nX-Evil: 1"));
    // A header name may not contain a space.
    EXPECT_FALSE(req->setRequestHeader("Bad Name", "v"));
    EXPECT_TRUE(req->setRequestHeader("X-Test", "first"));
    EXPECT_TRUE(req->setRequestHeader("x-test", "second"));  // replaces, whatever the case
    // Counted before the late call below, so it covers the two refusals above and nothing else.
    EXPECT_EQ(logCount(LogKind::Error), 2);
    (void)req->send();
    // Once the request is sent its headers are fixed, so even a valid one is turned down.
    EXPECT_FALSE(req->setRequestHeader("X-Late", "v"));
    ASSERT_TRUE(pump(req));
    EXPECT_EQ(req->text(), "GET|second");
}

TEST_F(WebTest, RoutineAwaitsTheRequest) {
    auto* host = eng.createObject("host")->AddComponent<Host>();
    std::string seen;
    long status = 0;
    // The captures live in the lambda object and not in the coroutine, so this named local has to
    // outlive the running routine.
    auto routine = [&]() -> Routine {
        auto req = WebRequest::Post(server.url("/echo"), "body");
        req->setRequestHeader("X-Test", "r");
        // The awaited value is a reference. The local req keeps the request alive while its text
        // and code are read.
        WebRequest& done = co_await req->send();
        seen = done.text();
        // Written last, because the pump waits for a non-zero status and then expects the text to
        // be there as well.
        status = done.responseCode();
    };
    host->StartCoroutine(routine());
    ASSERT_TRUE(pumpUntil([&] { return status != 0; }));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(seen, "POST|r||body");
}

// The coroutine holds the only strong pointer to the request, so destroying its object must end
// the transfer and free the request together.
TEST_F(WebTest, StoppingTheAwaitingRoutineAbortsTheRequest) {
    auto* obj = eng.createObject("host");
    auto* host = obj->AddComponent<Host>();
    std::weak_ptr<WebRequest> weak;
    bool resumed = false;
    bool completed = false;
    auto routine = [&]() -> Routine {
        auto req = WebRequest::Get(server.url("/slow"));
        req->completed = [&](WebRequest&) { completed = true; };
        weak = req;
        co_await req->send();
        resumed = true;
    };
    host->StartCoroutine(routine());
    // This frame gets the request going, so the abort hits a transfer that is under way.
    eng.tick(0.1f);
    ASSERT_EQ(web->inFlight(), 1u);
    Destroy(obj);
    eng.tick(0.1f);
    EXPECT_EQ(web->inFlight(), 0u);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(web->recent().back().error, WebError::Cancelled);
    // Further frames give a late callback or resumption the chance to appear before both flags are
    // checked.
    for (int i = 0; i < 5; ++i) eng.tick(0.1f);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(completed);
}

TEST_F(WebTest, FireAndForgetRequestCompletesAndAbortSkipsTheCallback) {
    bool forgotten = false;
    std::weak_ptr<WebRequest> weak;
    {
        auto req = WebRequest::Get(server.url("/echo"));
        // The callback stores a strong pointer to its own request, which is a cycle. The weak
        // pointer expires only if the callback is dropped after it has run.
        weak = req;
        // Holding its own request must not keep it alive once it has run.
        req->completed = [&forgotten, req](WebRequest& r) { forgotten = r.result() == WebResult::Success; };
        (void)req->send();
    }
    auto aborted = WebRequest::Get(server.url("/slow"));
    bool abortedCalled = false;
    aborted->completed = [&](WebRequest&) { abortedCalled = true; };
    (void)aborted->send();
    aborted->abort();
    // The abort takes effect within the call: the request is done with no frame in between, and
    // its callback is never called.
    EXPECT_TRUE(aborted->isDone());
    EXPECT_EQ(aborted->errorKind(), WebError::Cancelled);
    ASSERT_TRUE(pumpUntil([&] { return forgotten; }));
    EXPECT_FALSE(abortedCalled);
    EXPECT_EQ(web->inFlight(), 0u);
    EXPECT_TRUE(weak.expired());
}

TEST_F(WebTest, WithoutAWebSystemTheRequestFailsInTheNextFrame) {
    web.reset();
    auto req = WebRequest::Get(server.url("/echo"));
    bool called = false;
    req->completed = [&](WebRequest&) { called = true; };
    (void)req->send();
    // The error kind is set as soon as send returns, but the callback waits for the next tick, so
    // callers see completion inside a frame here too.
    EXPECT_EQ(req->errorKind(), WebError::NoTransport);
    EXPECT_FALSE(called);
    eng.tick(0.1f);
    EXPECT_TRUE(called);
}

TEST_F(WebTest, ShuttingDownCancelsTransfersInFlight) {
    auto req = WebRequest::Get(server.url("/slow"));
    (void)req->send();
    eng.tick(0.1f);
    // Must finish the request at once, since no later frame could do it without a web system.
    web.reset();
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->errorKind(), WebError::Cancelled);
}

// Limits how many queued requests one frame may start, and checks that the rest still finish in
// later frames.
TEST_F(WebTest, ABurstSpreadsOverFramesAndEveryRequestCompletes) {
    struct Case {
        const char* name;
        WebFrameLimits limits;
        std::size_t startedInFirstFrame;
    };
    // With five requests, the first case leaves 5 - 2 = 3 queued after one frame. The second, with
    // both limits at zero, still starts one and leaves 4, since a queue that never moves would
    // hang its callers.
    const Case cases[] = {
        {"two a frame", {std::chrono::seconds(1), 2}, 2},
        {"no budget still makes progress", {std::chrono::microseconds(0), 0}, 1},
    };
    // Small: the test server's listen queue holds only a few connections at once.
    constexpr std::size_t kBurst = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web->setLimits(c.limits);
        std::vector<std::shared_ptr<WebRequest>> burst;
        int completed = 0;
        for (std::size_t i = 0; i < kBurst; ++i) {
            auto req = WebRequest::Get(server.url("/echo"));
            req->completed = [&](WebRequest&) { ++completed; };
            (void)req->send();
            burst.push_back(req);
        }
        // Sending only queues. inFlight counts waiting requests as well, so both numbers are 5
        // before the first frame.
        EXPECT_EQ(web->inFlight(), kBurst);
        EXPECT_EQ(web->queued(), kBurst);
        eng.tick(1.0f / 60);
        EXPECT_EQ(web->queued(), kBurst - c.startedInFirstFrame);
        // A fast reply may already complete within that same frame, so the finished ones are
        // subtracted instead of expecting a fixed number.
        EXPECT_EQ(web->inFlight(), kBurst - static_cast<std::size_t>(completed));

        ASSERT_TRUE(pumpUntil([&] { return completed == static_cast<int>(kBurst); }));
        for (const auto& req : burst) {
            EXPECT_EQ(req->result(), WebResult::Success);
            // These requests set no X-Test header, so nothing follows the bar.
            EXPECT_EQ(req->text(), "GET|");
        }
        EXPECT_EQ(web->inFlight(), 0u);
    }
}

TEST_F(WebTest, QueuedRequestsAbortAndShutDownLikeRunningOnes) {
    // One start per frame keeps the requests in different states: of three, the second is aborted
    // while queued, the first is started by the tick, and the third is still waiting at shutdown.
    web->setLimits({std::chrono::microseconds(500), 1});
    std::vector<std::shared_ptr<WebRequest>> reqs;
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        auto req = WebRequest::Get(server.url("/slow"));
        req->completed = [&](WebRequest&) { ++calls; };
        (void)req->send();
        reqs.push_back(req);
    }
    reqs[1]->abort();
    EXPECT_EQ(reqs[1]->errorKind(), WebError::Cancelled);
    EXPECT_EQ(web->inFlight(), 2u);
    eng.tick(1.0f / 60);
    EXPECT_EQ(web->queued(), 1u);  // the third waits behind the first
    web.reset();
    for (const auto& req : reqs) {
        EXPECT_TRUE(req->isDone());
        EXPECT_EQ(req->errorKind(), WebError::Cancelled);
    }
    // One more frame after shutdown, to catch callbacks that were merely postponed. Cancelled
    // requests must not call back at all.
    eng.tick(1.0f / 60);
    EXPECT_EQ(calls, 0);
}
