// SPDX-License-Identifier: MIT
#include "backend/backend.h"

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/coins.h"
#include "backend/game_config.h"
#include "backend/http_server.h"
#include "backend/partner.h"
#include "backend/rating.h"
#include "backend/store.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMaxBodyBytes = 1 << 20;
constexpr time_t kKeepAliveSeconds = 2;
constexpr time_t kSocketTimeoutSeconds = 5;

std::int64_t systemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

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

void writeReply(httplib::Response& res, const ApiReply& reply) {
    res.status = reply.httpStatus;
    res.set_content(replyText(reply.body), "application/json; charset=utf-8");
}

}  // namespace

Result<BackendConfig> BackendConfig::fromFile(const std::string& path) {
    auto doc = Settings::readFile(path);
    if (!doc) return doc.error();
    BackendConfig config;
    config.settings = std::move(doc).value();
    return config;
}

struct Backend::Impl {
    std::function<std::int64_t()> clock;
    std::function<void(std::string_view)> log;

    mutable std::mutex settingsMutex;
    std::shared_ptr<const Settings> settings;

    std::unique_ptr<Store> store;
    Router router;
    AccountService accounts;
    CoinService coins;
    GameConfigService gameConfig;
    PartnerService partner;
    RatingService rating;

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::string host;
    std::uint16_t port = 0;

    explicit Impl(std::unique_ptr<Store> s) : store(std::move(s)), accounts(*store), coins(*store) {}

    std::shared_ptr<const Settings> snapshot() const {
        std::lock_guard lock(settingsMutex);
        return settings;
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        ApiRequest request;
        request.method = req.method;
        request.path = req.path;
        request.nowMs = clock();
        request.settings = snapshot();
        const Settings& s = *request.settings;

        ApiReply reply = dispatch(req, request);
        writeReply(res, reply);
        if (s.server.logRequests) {
            auto code = reply.body.find("code");
            log(req.method + " " + req.path + " -> " + std::to_string(reply.httpStatus) +
                (code != reply.body.end() ? " code=" + code->dump() : std::string()));
        }
    }

    ApiReply dispatch(const httplib::Request& req, ApiRequest& request) {
        const Route* route = router.find(req.method, req.path);
        if (!route) {
            return ApiReply::failure(
                fail(codes::kNotFound, "no endpoint " + req.method + " " + req.path.substr(0, 200)), 404);
        }
        const Settings& s = *request.settings;
        if (route->access == Access::Signed) {
            auto caller = verifyAuthorization(req.get_header_value("Authorization"), s.auth.signingKey,
                                              request.nowMs / 1000, s.auth.maxClockSkewSeconds);
            if (!caller) return ApiReply::failure(caller.error(), 401);
            request.caller = std::move(caller).value();
        }
        if (auto q = req.target.find('?'); q != std::string::npos) {
            request.query = parseQuery(std::string_view(req.target).substr(q + 1));
        }
        if (!req.body.empty()) {
            request.body = nlohmann::json::parse(req.body, nullptr, false);
            if (request.body.is_discarded() || !request.body.is_object()) {
                return ApiReply::failure(fail(codes::kBadRequest, "the body is not a JSON object"), 400);
            }
        }
        try {
            return route->handler(request);
        } catch (const std::exception& e) {
            log("backend: " + req.method + " " + req.path + " failed: " + e.what());
            return ApiReply::failure(fail(codes::kInternal, "internal error"), 500);
        }
    }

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

Backend::Backend(BackendConfig config) {
    auto parsed = Settings::fromJson(config.settings);
    if (!parsed) throw BackendError("back-end " + parsed.error().message);

    std::string dbPath;
    if (!config.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(config.dataDir, ec);
        if (ec) throw BackendError("cannot make the data folder " + config.dataDir + ": " + ec.message());
        dbPath = (std::filesystem::path(config.dataDir) / "backend.sqlite").string();
    }
    std::unique_ptr<Store> store;
    try {
        store = Store::open(dbPath);
        Store::Session session = store->session();
        AccountService::createSchema(session);
        CoinService::createSchema(session);
    } catch (const StoreError& e) {
        throw BackendError(e.what());
    }

    m = std::make_unique<Impl>(std::move(store));
    m->settings = std::move(parsed).value();
    m->clock = config.clock ? std::move(config.clock) : systemMillis;
    m->log = config.log ? std::move(config.log) : [](std::string_view line) { std::cerr << line << '\n'; };
    m->accounts.registerRoutes(m->router);
    m->coins.registerRoutes(m->router);
    m->gameConfig.registerRoutes(m->router);
    m->partner.registerRoutes(m->router);
    m->rating.registerRoutes(m->router);
}

Backend::~Backend() { stop(); }

Backend::Answer Backend::answer(std::string_view method, std::string_view target,
                                const std::vector<std::pair<std::string, std::string>>& headers, std::string body) {
    httplib::Request req;
    req.method = std::string(method);
    req.target = std::string(target);
    req.path = std::string(target.substr(0, target.find('?')));
    for (const auto& [name, value] : headers) req.headers.emplace(name, value);
    req.body = std::move(body);
    httplib::Response res;
    m->serve(req, res);
    return {res.status, std::move(res.body)};
}

std::uint16_t Backend::start(const std::string& host, std::uint16_t port) {
    if (m->server) throw BackendError("the back end is already running");
    auto server = std::make_unique<HttpServer>();
    const auto threads = static_cast<std::size_t>(m->snapshot()->server.threads);
    server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // The library's default adds SO_REUSEPORT, which would let a second server share
    // the port and split the requests; address reuse alone keeps restarts quick.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Replies are small; without this, Nagle's delay meets the client's delayed
    // acknowledgement on kept-alive connections and each request waits ~40 ms.
    server->set_tcp_nodelay(true);
    server->set_payload_max_length(kMaxBodyBytes);
    server->set_keep_alive_timeout(kKeepAliveSeconds);
    server->set_keep_alive_max_count(1000);
    server->set_read_timeout(kSocketTimeoutSeconds);
    server->set_write_timeout(kSocketTimeoutSeconds);
    Impl* impl = m.get();
    auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->serve(req, res); };
    server->Get(".*", handler);
    server->Post(".*", handler);
    // Every refusal closes its connection (HttpServer); replies the library makes itself
    // (unknown method, oversized body, a request line too long) get an envelope too.
    server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                      httplib::Response& res) {
        res.set_header("Connection", "close");
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const int code = res.status == 404 ? codes::kNotFound : codes::kBadRequest;
        writeReply(res, ApiReply::failure(fail(code, "request refused: " + req.method + " " + req.path.substr(0, 200)),
                                          res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    server->set_exception_handler([impl](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        impl->log("backend: " + req.method + " " + req.path + " failed");
        writeReply(res, ApiReply::failure(fail(codes::kInternal, "internal error"), 500));
    });

    int bound = -1;
    if (port == 0) {
        bound = server->bind_to_any_port(host);
    } else if (server->bind_to_port(host, port)) {
        bound = port;
    }
    if (bound <= 0) {
        throw BackendError("cannot listen on " + host + ":" + std::to_string(port));
    }

    httplib::Server* raw = server.get();
    m->thread = std::thread([raw] { raw->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; wait for it so that a
    // stop right after start cannot be lost.
    for (int i = 0; i < 5000 && !raw->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!raw->is_running()) {
        raw->stop();
        m->thread.join();
        throw BackendError("the server on " + host + ":" + std::to_string(bound) + " did not start");
    }
    m->server = std::move(server);
    m->host = host;
    m->port = static_cast<std::uint16_t>(bound);
    return m->port;
}

void Backend::stop() {
    if (!m || !m->server) return;
    m->server->stop();
    if (m->thread.joinable()) m->thread.join();
    m->server.reset();
    m->port = 0;
}

bool Backend::running() const { return m->server != nullptr; }

std::uint16_t Backend::port() const { return m->port; }

std::string Backend::baseUrl() const {
    if (!m->server) return {};
    const bool ipv6 = m->host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + m->host + "]" : m->host) + ":" + std::to_string(m->port);
}

Status Backend::setSwitch(std::string_view name, int value, std::string_view deviceId) {
    if (!switchIndex(name)) return fail(codes::kBadRequest, "unknown switch \"" + std::string(name) + "\"");
    std::string pointer = deviceId.empty() ? "/switches/" + std::string(name)
                                           : "/devices/" + pointerEscape(deviceId) + "/switches/" + std::string(name);
    return m->replaceSettings(pointer, value);
}

Status Backend::setConfig(std::string_view key, nlohmann::ordered_json value) {
    return m->replaceSettings(key, std::move(value));
}

Status Backend::applySetting(std::string_view key, std::string_view valueText) {
    Json value = Json::parse(valueText, nullptr, false);
    if (value.is_discarded()) value = std::string(valueText);
    if (switchIndex(key)) {
        if (!value.is_number_integer()) {
            return fail(codes::kBadRequest, "switch " + std::string(key) + " takes an integer");
        }
        if (value.get<std::int64_t>() < INT32_MIN || value.get<std::int64_t>() > INT32_MAX) {
            return fail(codes::kBadRequest, "switch " + std::string(key) + " must fit in 32 bits");
        }
        return setSwitch(key, static_cast<int>(value.get<std::int64_t>()));
    }
    return setConfig(key, std::move(value));
}

std::shared_ptr<const Settings> Backend::settings() const { return m->snapshot(); }

int runBackendMain(const BackendMainOptions& options, std::ostream& out, std::ostream& err) {
    auto config = BackendConfig::fromFile(options.configFile);
    if (!config) {
        err << "backend: " << config.error().message << '\n';
        return 2;
    }
    config->dataDir = options.dataDir;

    // Block the stop signals before any server thread exists, so that all of them
    // inherit the mask and only sigwait() below receives the signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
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
    Json line{{"backend", "listening"}, {"baseUrl", backend->baseUrl()}, {"port", backend->port()}};
    out << line.dump() << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    backend->stop();
    out << Json{{"backend", "stopped"}}.dump() << std::endl;
    return 0;
}

}  // namespace backend
