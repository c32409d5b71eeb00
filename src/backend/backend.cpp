// SPDX-License-Identifier: MIT
#include "backend/backend.h"

#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/accounts.h"
#include "backend/achievement.h"
#include "backend/ad_rebate.h"
#include "backend/api.h"
#include "backend/assist.h"
#include "backend/bonus_pool.h"
#include "backend/campaign_rows.h"
#include "backend/coin_wall.h"
#include "backend/coins.h"
#include "backend/daily_bonus.h"
#include "backend/daily_task.h"
#include "backend/game_config.h"
#include "backend/game_rules.h"
#include "backend/games.h"
#include "backend/http_server.h"
#include "backend/invitation.h"
#include "backend/lucky_draw.h"
#include "backend/newcomer_task.h"
#include "backend/partner.h"
#include "backend/points_mall.h"
#include "backend/prize_campaigns.h"
#include "backend/rating.h"
#include "backend/store.h"
#include "backend/withdraw.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// 1,048,576 bytes. The limit is given to the HTTP library, so a longer body is refused before any
// handler sees it.
constexpr std::size_t kMaxBodyBytes = 1 << 20;
// An idle kept-alive connection holds its worker this long at most, and one
// connection serves at most this many requests before the server closes it.
constexpr time_t kKeepAliveSeconds = 2;
constexpr std::size_t kKeepAliveRequests = 1000;
// Used for reading and for writing alike, so a stalled client cannot hold a worker indefinitely on
// one socket operation.
constexpr time_t kSocketTimeoutSeconds = 5;
// Connection attempts the kernel queues before the server accepts them (the
// HTTP library's own is 5: a burst of new clients had its surplus dropped and
// retried a second later). The kernel caps it at net.core.somaxconn.
constexpr int kListenBacklog = 1024;

// The server's workers. The HTTP library serves a connection on one worker for
// as long as it stays kept alive, so with a fixed pool every client beyond the
// pool's size waits for another to go quiet. This pool keeps `min` workers and
// starts another (up to `max`) whenever a connection arrives while none is idle.
class ElasticPool final : public httplib::TaskQueue {
public:
    // A `max` below `min` is raised to `min`. The lock is held while the first workers start, so
    // none of them touches the shared state before the loop is done.
    ElasticPool(std::size_t min, std::size_t max) : m_max(std::max(min, max)) {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < min; ++i) startWorker();
    }
    // shutdown() must have run before this: destroying a thread that was not joined ends the
    // process.
    ~ElasticPool() override = default;

    // The new job is queued before idle workers are compared with waiting jobs. A worker that was
    // notified but has not woken yet still counts as idle, so comparing with the queue length is
    // what shows the shortage: one idle worker and two queued jobs start another. At `max` workers
    // the job just waits in the queue.
    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(fn));
            if (!m_stopping && m_idle < m_jobs.size() && m_threads.size() < m_max) startWorker();
        }
        m_wake.notify_one();
    }

    // Queued jobs are still served, because a worker leaves only when the queue is empty. The
    // joins happen outside the lock, which the workers need in order to finish.
    void shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        // Workers are only started under the lock, and not once stopping: the list is final.
        for (auto& t : m_threads) t.join();
    }

private:
    // Call with `m_mutex` held: it changes `m_threads`, whose size enqueue() reads. The new worker
    // blocks on the same mutex until the caller lets go.
    void startWorker() {
        m_threads.emplace_back([this] { work(); });
    }

    // The lock is held everywhere except while a job runs, so jobs run side by side while the
    // counter and the queue stay consistent. `m_idle` covers exactly the time spent in the wait.
    void work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            --m_idle;
            if (m_jobs.empty()) return;  // stopping, and nothing is left to serve
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // The job has already left the queue, so other workers can go on while this one serves
            // its connection.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t m_max;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

// The clock used when the configuration brings none. It follows the system clock, so it can jump
// when that is set.
std::int64_t systemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Escapes one member name for a JSON pointer: "a/b~c" becomes "a~1b~0c". Working character by
// character keeps the "~" of an added escape from being escaped again.
std::string pointerEscape(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// replyText() must write the body here, since it escapes the vertical bars that a plain dump would
// leave in.
void writeReply(httplib::Response& res, const ApiReply& reply) {
    res.status = reply.httpStatus;
    res.set_content(replyText(reply.body), "application/json; charset=utf-8");
}

}  // namespace

// Only reads the document. Whether its values are valid settings is decided in the Backend
// constructor, and the other members keep their defaults.
Result<BackendConfig> BackendConfig::fromFile(const std::string& path) {
    auto doc = Settings::readFile(path);
    if (!doc) return doc.error();
    BackendConfig config;
    config.settings = std::move(doc).value();
    return config;
}

struct Backend::Impl {
    std::function<std::int64_t()> clock;
    // Takes a fresh snapshot. Code that already holds one should pass it to the overload below, so
    // that the time and the settings it uses belong together.
    std::int64_t now() const { return now(*snapshot()); }
    std::function<void(std::string_view)> log;

    // Guards the pointer, not the settings behind it: those are const and are replaced as a whole,
    // never edited.
    mutable std::mutex settingsMutex;
    std::shared_ptr<const Settings> settings;

    // Must stay above the services: members are built in declaration order and destroyed in
    // reverse, and the services are constructed from `*store`.
    std::unique_ptr<Store> store;
    Router router;
    // The partners' services, served on their own origin.
    Router partnerRouter;
    AccountService accounts;
    AssistService assist;
    CoinService coins;
    GameConfigService gameConfig;
    GameService games;
    // Built from `games`, so it has to be declared after it.
    AchievementService achievement;
    AdRebateService adRebate;
    PartnerService partner;
    RatingService rating;
    WithdrawService withdraw;
    LuckyDrawService luckyDraw;
    PrizeCampaignService prizes;
    BonusPoolService bonusPool;
    DailyBonusService dailyBonus;
    InvitationService invitation;
    PointsMallService pointsMall;
    CoinWallService coinWall;
    NewcomerTaskService newcomerTask;
    DailyTaskService dailyTask;
    // Each campaign service with per-account state adds its rows here.
    CampaignRows campaignRows;

    // One listening server: the makers' services, or the partners'.
    struct Listener {
        // Set only after the server has started, so a non-null pointer is the sign for "running"
        // that start(), running() and stopListening() rely on.
        std::unique_ptr<httplib::Server> server;
        std::thread thread;
        std::uint16_t port = 0;
    };
    Listener makers;
    Listener partners;
    std::string host;

    // Binds a server on `address`:`port` (0: a free one) that serves `routes` from
    // its own thread. Throws BackendError.
    void listen(Listener& listener, const Router& routes, const std::string& address, std::uint16_t port);
    static void stopListening(Listener& listener);

    // The initialisers use the member `store`, since the parameter `s` is already moved from by
    // then. Handlers are attached by business code, and some callbacks keep `this`, so the object
    // must not change its address afterwards.
    explicit Impl(std::unique_ptr<Store> s)
        : store(std::move(s)),
          accounts(*store),
          assist(*store),
          coins(*store),
          games(*store),
          achievement(games),
          adRebate(*store),
          withdraw(*store),
          luckyDraw(*store),
          prizes(*store),
          bonusPool(*store),
          dailyBonus(*store),
          invitation(*store),
          pointsMall(*store),
          coinWall(*store),
          newcomerTask(*store),
          dailyTask(*store) {
        // Withdrawals with the code "ad_rebate" are decided by the points mall service, not by
        // AdRebateService.
        withdraw.setHandler("ad_rebate", [](WithdrawCall& call) { return PointsMallService::apply(call); });
        withdraw.setHandler(std::string(CoinWallService::kBusinessCode), [](WithdrawCall& call) {
            return CoinWallService::applyCheck(call.session, call.account, *call.request.settings, call.stepId,
                                               call.amount);
        });
        campaignRows.add("pointsMall", [](Store::Session& session, const Account& account) {
            return PointsMallService::rows(session, account);
        });
        campaignRows.add("coin_wall", &CoinWallService::rows);
        withdraw.setHandler(NewcomerTaskService::kBusinessCode, &NewcomerTaskService::withdrawCheck);
        // This one needs the settings, and it takes the snapshot when it is called, so it sees
        // changes made after construction.
        campaignRows.add("newcomer_task", [this](Store::Session& session, const Account& account) {
            return NewcomerTaskService::rows(session, account, *snapshot());
        });
        campaignRows.add("daily_task", [](Store::Session& session, const Account& account) {
            return DailyTaskService::rows(session, account);
        });
    }

    // Copies the pointer under the lock. The caller's copy keeps its settings alive and unchanged
    // even if replaceSettings() puts new ones in place meanwhile.
    std::shared_ptr<const Settings> snapshot() const {
        std::lock_guard lock(settingsMutex);
        return settings;
    }

    // The server's time: the clock moved by the settings' offset and the host's shift.
    std::int64_t now(const Settings& s) const { return clock() + s.server.clockOffsetSeconds * 1000; }

    // The common path of both listeners and of Backend::answer(). One snapshot is taken at the
    // start and travels in the request, so a settings change in the middle of a request cannot mix
    // old and new values.
    void serve(const Router& routes, const httplib::Request& req, httplib::Response& res) {
        ApiRequest request;
        request.method = req.method;
        request.path = req.path;
        request.settings = snapshot();
        const Settings& s = *request.settings;
        request.nowMs = now(s);

        // A fault set for the endpoint answers in its place, as a broken server would.
        if (auto fault = s.faults.find(req.path); fault != s.faults.end()) {
            res.status = fault->second.status;
            // The body is sent exactly as configured. Parsing it only decides which content type
            // to announce.
            const bool json = !nlohmann::json::parse(fault->second.body, nullptr, false).is_discarded();
            res.set_content(fault->second.body, json ? "application/json; charset=utf-8" : "text/plain; charset=utf-8");
            if (s.server.logRequests)
                log(req.method + " " + req.path + " -> " + std::to_string(res.status) + " (fault)");
            return;
        }
        // The two routers are told apart by address: only the partners' own router takes the path
        // with the extra header check.
        ApiReply reply = &routes == &partnerRouter ? dispatchPartner(req, request) : dispatch(routes, req, request);
        writeReply(res, reply);
        if (s.server.logRequests) {
            // Replies made with ApiReply::raw() need not have a "code" member, so the log line
            // adds it only when present. The value is written as JSON, so a text code appears in
            // quotes.
            auto code = reply.body.find("code");
            log(req.method + " " + req.path + " -> " + std::to_string(reply.httpStatus) +
                (code != reply.body.end() ? " code=" + code->dump() : std::string()));
        }
    }

    // The partners do not know the makers' key: a request that carries the
    // makers' Authorization header is refused before it reaches them.
    ApiReply dispatchPartner(const httplib::Request& req, ApiRequest& request) {
        if (req.has_header("Authorization")) {
            Json body;
            body["code"] = "Forbidden";
            body["type"] = "ISV";
            body["message"] = "this service does not take an Authorization header";
            // Each refusal carries a new random id, so two of them can be told apart.
            body["request_id"] = randomHex(8);
            return ApiReply::raw(std::move(body), 403);
        }
        return dispatch(partnerRouter, req, request);
    }

    // Works in the order route, signature, query, body, handler. An unknown path therefore answers
    // 404 even without a signature, and a signed endpoint reads neither query nor body until the
    // caller is verified.
    ApiReply dispatch(const Router& routes, const httplib::Request& req, ApiRequest& request) {
        const Route* route = routes.find(req.method, req.path);
        if (!route) {
            return ApiReply::failure(
                fail(codes::kNotFound, "no endpoint " + req.method + " " + req.path.substr(0, 200)), 404);
        }
        const Settings& s = *request.settings;
        if (route->access == Access::Signed) {
            // The request time is in milliseconds and the check works in seconds. It already
            // includes the clock offset, so moving the server's clock also moves the window for
            // accepted time stamps.
            auto caller = verifyAuthorization(req.get_header_value("Authorization"), s.auth.signingKey,
                                              request.nowMs / 1000, s.auth.maxClockSkewSeconds);
            if (!caller) return ApiReply::failure(caller.error(), 401);
            request.caller = std::move(caller).value();
        }
        // Taken from the raw target, because parseQuery() has to split before decoding and keep a
        // "+" as it is.
        if (auto q = req.target.find('?'); q != std::string::npos) {
            request.query = parseQuery(std::string_view(req.target).substr(q + 1));
        }
        // An empty body leaves the default empty object in place, so handlers can search `body`
        // without checking its type first.
        if (!req.body.empty()) {
            request.body = nlohmann::json::parse(req.body, nullptr, false);
            if (request.body.is_discarded() || !request.body.is_object()) {
                return ApiReply::failure(fail(codes::kBadRequest, "the body is not a JSON object"), 400);
            }
        }
        try {
            return route->handler(request);
        } catch (const std::exception& e) {
            // The exception text goes to the log only; the client gets a fixed message, so
            // internal details do not leave the server.
            log("backend: " + req.method + " " + req.path + " failed: " + e.what());
            return ApiReply::failure(fail(codes::kInternal, "internal error"), 500);
        }
    }

    // The lock spans reading the old document through storing the new settings. If it were
    // released between, two simultaneous changes could start from the same document and one would
    // be lost. The whole new document is parsed before the swap, so a refused change leaves the
    // current settings in force.
    Status replaceSettings(std::string_view key, Json value) {
        std::lock_guard lock(settingsMutex);
        auto doc = Settings::withValue(settings->document, key, std::move(value));
        if (!doc) return doc.error();
        auto parsed = Settings::fromJson(*doc);
        if (!parsed) return parsed.error();
        settings = std::move(parsed).value();
        return Done{};
    }
};

// Settings are parsed first, so an invalid configuration fails before a folder or database is
// made. The tables come next, then the services, and the routes last. Every route must be in place
// before start(), because the routers are read by the workers without a lock.
Backend::Backend(BackendConfig config) {
    auto parsed = Settings::fromJson(config.settings);
    if (!parsed) throw BackendError("back-end " + parsed.error().message);

    std::string dbPath;
    if (!config.dataDir.empty()) {
        std::error_code ec;
        // The error_code form reports a failure without throwing, so it can be turned into a
        // BackendError naming the folder. A folder that already exists is no error.
        std::filesystem::create_directories(config.dataDir, ec);
        if (ec) throw BackendError("cannot make the data folder " + config.dataDir + ": " + ec.message());
        dbPath = (std::filesystem::path(config.dataDir) / "backend.sqlite").string();
    }
    std::unique_ptr<Store> store;
    try {
        store = Store::open(dbPath);
        // The session ends with the try block, before the store is handed over to Impl.
        Store::Session session = store->session();
        AccountService::createSchema(session);
        AssistService::createSchema(session);
        CoinService::createSchema(session);
        WithdrawService::createSchema(session);
        GameService::createSchema(session);
        GameRules::createSchema(session);
        AdRebateService::createSchema(session);
        LuckyDrawService::createSchema(session);
        PrizeCampaignService::createSchema(session);
        DailyBonusService::createSchema(session);
        InvitationService::createSchema(session);
        PointsMallService::createSchema(session);
        CoinWallService::createSchema(session);
        NewcomerTaskService::createSchema(session);
        DailyTaskService::createSchema(session);
    } catch (const StoreError& e) {
        // Callers such as runBackendMain() catch BackendError only, so the store's own error type
        // is converted here.
        throw BackendError(e.what());
    }

    // Held by pointer, so its address stays the same for the callbacks below that keep a raw
    // pointer to it.
    m = std::make_unique<Impl>(std::move(store));
    // Set before anything can call snapshot(), whose result is dereferenced without a null check.
    m->settings = std::move(parsed).value();
    m->clock = config.clock ? std::move(config.clock) : systemMillis;
    m->log = config.log ? std::move(config.log) : [](std::string_view line) { std::cerr << line << '\n'; };
    m->accounts.registerRoutes(m->router);
    m->assist.registerRoutes(m->router);
    m->coins.registerRoutes(m->router);
    m->gameConfig.registerRoutes(m->router);
    // Goes into the partners' router, so these paths answer on the partners' port and are unknown
    // on the makers'.
    m->partner.registerRoutes(m->partnerRouter);
    m->games.registerRoutes(m->router);
    GameRules::registerWith(m->games);
    m->achievement.registerRoutes(m->router);
    m->adRebate.registerRoutes(m->router);
    m->rating.registerRoutes(m->router);
    m->withdraw.registerRoutes(m->router);
    m->luckyDraw.registerRoutes(m->router);
    // This service has endpoints on both servers: its own on the line above, the partners' side
    // here.
    m->luckyDraw.registerPartnerRoutes(m->partnerRouter);
    m->campaignRows.add("luckyDraw", [](Store::Session& session, const Account& account) {
        return Json{{"partnerCompletions", LuckyDrawService::rows(session, account)}};
    });
    m->prizes.registerRoutes(m->router);
    m->prizes.connect(m->adRebate, m->withdraw, m->campaignRows);
    m->dailyBonus.setEnvelope(&PrizeCampaignService::envelopeState);
    // Gives the campaigns functions rather than values, so each call reads the current time and
    // settings. The raw pointer is valid as long as `m` lives, and the services holding these
    // functions are members of the same Impl.
    const BonusPoolService::HostView host{[impl = m.get()] { return impl->now(); },
                                          [impl = m.get()] { return impl->snapshot(); }};
    m->bonusPool.registerRoutes(m->router, m->withdraw, m->campaignRows, host);
    m->dailyBonus.registerRoutes(m->router, m->withdraw, m->campaignRows, host);
    m->invitation.registerRoutes(m->router);
    m->accounts.onCreated(&InvitationService::bindAtCreation);
    m->invitation.registerWithdrawRules(m->withdraw);
    // Keeps the Backend itself, not the Impl, so it depends on this object staying where it was
    // built. Time and settings are read at each call.
    m->campaignRows.add("invitation", [this](Store::Session& session, const Account& account) {
        return m->invitation.describe(session, account, *m->snapshot(), m->now());
    });
    m->pointsMall.registerRoutes(m->router);
    m->coinWall.registerRoutes(m->router);
    m->newcomerTask.registerRoutes(m->router);
    m->dailyTask.registerRoutes(m->router, m->withdraw);
}

// The servers must be down before `m` is destroyed, since their threads use the routers and
// services inside it.
Backend::~Backend() { stop(); }

// Answers a request without a socket, through the same serve() as the makers' listener. Faults,
// signature checks and logging apply as usual, while the listener's own body limit and error
// handler do not. Partner paths are not reachable this way.
Backend::Answer Backend::answer(std::string_view method, std::string_view target,
                                const std::vector<std::pair<std::string, std::string>>& headers, std::string body) {
    httplib::Request req;
    req.method = std::string(method);
    req.target = std::string(target);
    // The target keeps its query for dispatch(), the path loses it: "/a?b=1" gives "/a". Without a
    // "?" the whole target is the path.
    req.path = std::string(target.substr(0, target.find('?')));
    for (const auto& [name, value] : headers) req.headers.emplace(name, value);
    req.body = std::move(body);
    httplib::Response res;
    m->serve(m->router, req, res);
    return {res.status, std::move(res.body)};
}

// Configures the server, binds it, then runs it on its own thread. `listener` receives the server
// and port only at the end, so a failure on the way leaves it marked as not running.
void Backend::Impl::listen(Listener& listener, const Router& routes, const std::string& address, std::uint16_t port) {
    auto server = std::make_unique<HttpServer>();
    const auto settingsNow = snapshot();
    // Read once here, so later changes to the thread settings take effect at the next start only.
    const auto threads = static_cast<std::size_t>(settingsNow->server.threads);
    const auto maxThreads = static_cast<std::size_t>(settingsNow->server.maxThreads);
    // The HTTP library takes ownership of the returned pool and calls its shutdown() when it stops
    // listening.
    server->new_task_queue = [threads, maxThreads] { return new ElasticPool(threads, maxThreads); };
    // The library's default adds SO_REUSEPORT, which would let a second server share
    // the port and split the requests; address reuse alone keeps restarts quick.
    // Only the listening socket passes through here; it is kept to deepen its queue.
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    // The library stores this callback, so the socket is shared through a shared_ptr that both the
    // callback and this function hold.
    server->set_socket_options([listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = sock;
    });
    // Replies are small; without this, Nagle's delay meets the client's delayed
    // acknowledgement on kept-alive connections and each request waits ~40 ms.
    server->set_tcp_nodelay(true);
    server->set_payload_max_length(kMaxBodyBytes);
    server->set_keep_alive_timeout(kKeepAliveSeconds);
    server->set_keep_alive_max_count(kKeepAliveRequests);
    server->set_read_timeout(kSocketTimeoutSeconds);
    server->set_write_timeout(kSocketTimeoutSeconds);
    // The handlers keep plain pointers to the Impl and the router, so both must outlive the
    // server. Stopping the listeners before Impl goes away ensures that.
    Impl* self = this;
    const Router* served = &routes;
    auto handler = [self, served](const httplib::Request& req, httplib::Response& res) {
        self->serve(*served, req, res);
    };
    // One pattern catches every path, because routing belongs to the Router. Methods without a
    // handler here end in the error handler below.
    server->Get(".*", handler);
    server->Post(".*", handler);
    // Every refusal closes its connection (HttpServer); replies the library makes itself
    // (unknown method, oversized body, a request line too long) get an envelope too.
    server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                      httplib::Response& res) {
        res.set_header("Connection", "close");
        // A body already written, such as an envelope or a configured fault, is left alone; only
        // the closing header above is added to it.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // The envelope knows just two codes here, not found and bad request, while the HTTP status
        // keeps the exact cause.
        const int code = res.status == 404 ? codes::kNotFound : codes::kBadRequest;
        writeReply(res, ApiReply::failure(fail(code, "request refused: " + req.method + " " + req.path.substr(0, 200)),
                                          res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    // The last resort for what escapes serve(). dispatch() already turns a handler's
    // std::exception into a reply, so this covers failures outside that block.
    server->set_exception_handler([self](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        self->log("backend: " + req.method + " " + req.path + " failed");
        writeReply(res, ApiReply::failure(fail(codes::kInternal, "internal error"), 500));
    });

    // Stays -1 unless binding works. Port 0 asks the system for a free port and returns the one
    // chosen.
    int bound = -1;
    if (port == 0) {
        bound = server->bind_to_any_port(address);
    } else if (server->bind_to_port(address, port)) {
        bound = port;
    }
    // Leaving here destroys the server that never ran; no thread has been started yet.
    if (bound <= 0) {
        throw BackendError("cannot listen on " + address + ":" + std::to_string(port));
    }
    // Listening again on a listening socket only changes the length of its queue.
    if (*listening == INVALID_SOCKET || ::listen(*listening, kListenBacklog) != 0)
        log("backend: cannot deepen the listen queue; new connections beyond 5 at once may wait");

    // The thread gets a raw pointer because this function still owns the server. The object does
    // not move when ownership passes to `listener` below.
    httplib::Server* raw = server.get();
    listener.thread = std::thread([raw] { raw->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; wait for it so that a
    // stop right after start cannot be lost.
    for (int i = 0; i < 5000 && !raw->is_running(); ++i) {
        // At most 5000 pauses of one millisecond each, so a server that never comes up is given up
        // after roughly five seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!raw->is_running()) {
        raw->stop();
        // The join is needed before throwing: the local server is destroyed on the way out while
        // the thread would still use it, and `listener.thread` must be free for a later start.
        listener.thread.join();
        throw BackendError("the server on " + address + ":" + std::to_string(bound) + " did not start");
    }
    listener.server = std::move(server);
    listener.port = static_cast<std::uint16_t>(bound);
}

// Does nothing for a listener that is not running, so it can be called repeatedly. The order is
// fixed: stop ends the accept loop, the join waits for the thread, and only then may the server it
// was using be destroyed.
void Backend::Impl::stopListening(Listener& listener) {
    if (!listener.server) return;
    listener.server->stop();
    if (listener.thread.joinable()) listener.thread.join();
    listener.server.reset();
    listener.port = 0;
}

namespace {

std::string urlOf(const std::string& host, std::uint16_t port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

// Starts both servers or neither, and returns the makers' port, which differs from `port` when
// that is 0. The partners' server is always bound to a free port, to be read from partnerPort().
std::uint16_t Backend::start(const std::string& host, std::uint16_t port) {
    if (m->makers.server) throw BackendError("the back end is already running");
    m->listen(m->makers, m->router, host, port);
    try {
        m->listen(m->partners, m->partnerRouter, host, 0);
    } catch (const BackendError&) {
        // Takes the first server down again, so a failed start leaves nothing running and start()
        // can be tried anew.
        Impl::stopListening(m->makers);
        throw;
    }
    m->host = host;
    return m->makers.port;
}

// May be called when nothing runs, and again after an earlier stop; the destructor relies on that.
void Backend::stop() {
    if (!m) return;
    Impl::stopListening(m->makers);
    Impl::stopListening(m->partners);
}

bool Backend::running() const { return m->makers.server != nullptr; }

// 0 while the server is not running, as stopListening() resets it.
std::uint16_t Backend::port() const { return m->makers.port; }

std::string Backend::baseUrl() const { return m->makers.server ? urlOf(m->host, m->makers.port) : std::string(); }

std::uint16_t Backend::partnerPort() const { return m->partners.port; }

std::string Backend::partnerBaseUrl() const {
    return m->partners.server ? urlOf(m->host, m->partners.port) : std::string();
}

// An empty `deviceId` changes the switch for everyone, otherwise only that device's entry is
// written. The device id is escaped because it becomes one step of the pointer: device "a/b" leads
// to "/devices/a~1b/switches/" plus the name.
Status Backend::setSwitch(std::string_view name, int value, std::string_view deviceId) {
    if (!switchIndex(name)) return fail(codes::kBadRequest, "unknown switch \"" + std::string(name) + "\"");
    std::string pointer = deviceId.empty() ? "/switches/" + std::string(name)
                                           : "/devices/" + pointerEscape(deviceId) + "/switches/" + std::string(name);
    return m->replaceSettings(pointer, value);
}

// The key is passed on as given. The document with the new value must parse as settings, otherwise
// the error is returned and nothing changes.
Status Backend::setConfig(std::string_view key, nlohmann::ordered_json value) {
    return m->replaceSettings(key, std::move(value));
}

// Takes a value typed as text. `5` becomes a number and `true` a boolean, while `abc`, not being
// JSON, is kept as a string; to set the string 5, the text must include the quotes. A key that
// names a switch goes to setSwitch() for all devices, any other to setConfig().
Status Backend::applySetting(std::string_view key, std::string_view valueText) {
    Json value = Json::parse(valueText, nullptr, false);
    if (value.is_discarded()) value = std::string(valueText);
    if (switchIndex(key)) {
        if (!value.is_number_integer()) {
            return fail(codes::kBadRequest, "switch " + std::string(key) + " takes an integer");
        }
        // Checked before the cast to int, which would otherwise change the value silently:
        // 2147483648 is refused, 2147483647 passes.
        if (value.get<std::int64_t>() < INT32_MIN || value.get<std::int64_t>() > INT32_MAX) {
            return fail(codes::kBadRequest, "switch " + std::string(key) + " must fit in 32 bits");
        }
        return setSwitch(key, static_cast<int>(value.get<std::int64_t>()));
    }
    return setConfig(key, std::move(value));
}

std::shared_ptr<const Settings> Backend::settings() const { return m->snapshot(); }

Result<nlohmann::ordered_json> Backend::withdrawApplications(std::string_view deviceId,
                                                             const std::vector<std::string>& businessCodes) {
    return m->withdraw.applications(deviceId, businessCodes);
}

Result<nlohmann::ordered_json> Backend::withdrawAccounts(std::string_view deviceId) {
    return m->withdraw.boundAccounts(deviceId);
}

// The change is stamped with the server's shifted time, not the system's.
Status Backend::setTransferStatus(std::int64_t applicationId, int status) {
    return m->withdraw.setTransferStatus(applicationId, status, m->now(*m->snapshot()));
}

nlohmann::ordered_json Backend::adRebateState(std::string_view deviceId) const {
    // One snapshot supplies both the rules and the clock offset, so the description is consistent
    // in itself.
    auto settings = m->snapshot();
    return m->adRebate.describe(deviceId, *settings, m->now(*settings));
}

nlohmann::ordered_json Backend::gameState(std::string_view deviceId) const {
    auto settings = m->snapshot();
    Store::Session session = m->store->session();
    return GameRules::describe(session, deviceId, m->now(*settings));
}

nlohmann::ordered_json Backend::attributionUploads(std::string_view deviceId) const {
    Store::Session session = m->store->session();
    return AssistService::uploads(session, deviceId);
}

std::int64_t Backend::nowMs() const { return m->now(); }

// Collects the rows through the registry that the constructors filled, so a campaign shows up here
// only if it was added there. An unknown user id is an error, not an empty result.
Result<nlohmann::ordered_json> Backend::campaignRows(std::int64_t userId) const {
    Store::Session session = m->store->session();
    auto account = AccountService::findByUserId(session, userId);
    if (!account) return fail(codes::kNoAccount, "no account with user id " + std::to_string(userId));
    return m->campaignRows.of(session, *account);
}

Status Backend::recordPartnerCompletion(std::int64_t userId) {
    Store::Session session = m->store->session();
    auto account = AccountService::findByUserId(session, userId);
    if (!account) return fail(codes::kNoAccount, "no account with user id " + std::to_string(userId));
    // Stored by the lucky draw service, whose rows also appear in campaignRows() under
    // "luckyDraw".
    m->luckyDraw.recordCompletion(session, *account, m->now());
    return Done{};
}

// Makes a new account that joins through the inviter's code by sending a real login through the
// account service, then gives it `ads` watched ads. The login and the ads are separate steps, so
// an error in the second leaves the friend's account in place.
Result<nlohmann::ordered_json> Backend::addFriend(std::string_view deviceId, int ads) {
    if (ads < 0 || ads > 100000) return fail(codes::kBadRequest, "ads must be from 0 to 100000");
    std::string inviteCode;
    std::string prdId;
    std::string friendDevice;
    {
        Store::Session session = m->store->session();
        auto inviter = AccountService::require(session, deviceId);
        if (!inviter) return inviter.error();
        inviteCode = inviter->inviteCode;
        prdId = inviter->prdId;
        // Starts after the friends already bound and skips device names in use: user 1001 with two
        // friends tries "friend-1001-3", then "friend-1001-4" if that is taken. This session
        // closes with the block, before the login, and the three texts carry over what is needed.
        for (std::int64_t n = InvitationService::friendsBound(session, inviter->id) + 1;; ++n) {
            friendDevice = "friend-" + std::to_string(inviter->userId) + "-" + std::to_string(n);
            if (!AccountService::find(session, friendDevice)) break;
        }
    }
    // The friend's first login, as its app would send it after the invitation link.
    ApiRequest login;
    login.method = "POST";
    login.path = "/api/account/login";
    login.body = {{"data", {{"bindCode", inviteCode}}}};
    // Filled in directly, because the call goes to the service and not through dispatch(), where
    // the signature would be checked.
    login.caller = {prdId, friendDevice};
    login.nowMs = m->now();
    login.settings = m->snapshot();
    ApiReply reply = m->accounts.login(login);
    // The outcome is read from the envelope. A reply without a "code" counts as -1 and so as a
    // failure.
    if (reply.body.value("code", -1) != 0) return fail(codes::kInternal, "the friend's login failed");
    Store::Session session = m->store->session();
    Store::Transaction tx(session);
    auto made = AccountService::find(session, friendDevice);
    if (!made) return fail(codes::kInternal, "the friend's account is missing");
    // Uses the login's time, so the account and its ads belong to the same moment.
    InvitationService::addFriendAds(session, made->id, ads, login.nowMs);
    tx.commit();
    return nlohmann::ordered_json{{"userId", made->userId}, {"deviceId", friendDevice}, {"ads", ads}};
}

Result<nlohmann::ordered_json> Backend::friends(std::string_view deviceId) const {
    Store::Session session = m->store->session();
    auto account = AccountService::require(session, deviceId);
    if (!account) return account.error();
    // The same call as the "invitation" entry of the campaign rows, so both show the same record.
    return m->invitation.describe(session, *account, *m->snapshot(), m->now());
}

Result<nlohmann::ordered_json> Backend::coinWallProgress(std::int64_t userId, std::string_view prdId,
                                                         std::int64_t taskId, std::int64_t level) {
    // The temporary pointer from settings() lives until the call returns, which keeps the
    // referenced settings valid throughout it.
    return m->coinWall.setProgress(userId, *settings(), prdId, taskId, level);
}

// Returns 2 when the configuration or the setup fails, 1 when the servers cannot start, and 0
// after a stop signal. Errors go to `err`, the two status lines to `out`.
int runBackendMain(const BackendMainOptions& options, std::ostream& out, std::ostream& err) {
    auto config = BackendConfig::fromFile(options.configFile);
    if (!config) {
        err << "backend: " << config.error().message << '\n';
        return 2;
    }
    // The file supplies the settings only; the data folder comes from the options.
    config->dataDir = options.dataDir;

    // Block the stop signals before any server thread exists, so that all of them
    // inherit the mask and only sigwait() below receives the signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    // Restores the caller's signal mask on every way out. It is declared before `backend`, so it
    // is destroyed after it, when the server threads are gone.
    struct RestoreMask {
        sigset_t mask;
        ~RestoreMask() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previous};

    std::unique_ptr<Backend> backend;
    try {
        backend = std::make_unique<Backend>(std::move(config).value());
    } catch (const BackendError& e) {
        err << e.what() << '\n';
        return 2;
    }
    try {
        backend->start(options.host, options.port);
    } catch (const BackendError& e) {
        err << "backend: " << e.what() << '\n';
        return 1;
    }
    Json line{{"backend", "listening"},
              {"baseUrl", backend->baseUrl()},
              {"port", backend->port()},
              {"partnerUrl", backend->partnerBaseUrl()}};
    // One line of JSON tells whoever started the process the actual addresses, which matters when
    // port 0 was asked for. endl flushes it, so a reader on a pipe gets it at once.
    out << line.dump() << std::endl;

    int signal = 0;
    // Waits until one of the two signals is pending. One that came during startup was held back by
    // the mask and is taken here at once, so it is not lost.
    sigwait(&stopSignals, &signal);
    // Stopped explicitly, so that the "stopped" line appears only after both servers are down.
    backend->stop();
    out << Json{{"backend", "stopped"}}.dump() << std::endl;
    return 0;
}

}  // namespace backend
