// SPDX-License-Identifier: MIT
// A fresh engine with web requests, a data folder of its own, the reward host
// object, and a loopback server whose answers a test sets by path and which
// records every request it got.
#pragma once

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/files.h"
#include "engine/prefs.h"
#include "engine/web.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/lazada_utils.h"
#include "platform/net/load_utils.h"
#include "reward/core/frame_const.h"

namespace nettest {

// Client code under test sends real HTTP to a loopback server in the same process, which listens
// on its own thread while the test body ticks the engine. The handler records each request as a
// Seen, then looks up a Reply by path; one mutex guards both, since the test thread adds replies
// and reads the record meanwhile. NetTest points both service hosts at that server and installs
// preferences, files and service settings as process-wide state. Its destructor drops the web
// system first, then the folder and the current pointers.
struct Seen {
    std::string method;
    std::string path;
    std::string target;                         // path and raw query as sent
    std::map<std::string, std::string> params;  // decoded query
    // Kept beside the text because a missing header also reads as an empty string.
    bool hasAuthorization = false;
    std::string authorization;
    std::string contentType;
    std::string body;
    // True only when a Content-Length header is present and is not "0".
    bool hasBody = false;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int delayMs = 0;
};

class TestServer {
public:
    TestServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            // Aggregate initialisation follows the field order of Seen, so reordering its fields
            // breaks this; the empty braces stand for params, filled below.
            Seen seen{req.method,
                      req.path,
                      req.target,
                      {},
                      req.has_header("Authorization"),
                      req.get_header_value("Authorization"),
                      req.get_header_value("Content-Type"),
                      req.body,
                      req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0"};
            for (const auto& [k, v] : req.params) seen.params[k] = v;
            std::optional<Reply> reply;
            {
                // Recording comes before the route lookup, so requests that end in 404 are seen
                // too. The reply is copied out, so the delay below runs without the lock and does
                // not block answer() or seen().
                std::lock_guard lock(m_mutex);
                m_seen.push_back(seen);
                if (auto it = m_replies.find(req.path); it != m_replies.end()) reply = it->second;
            }
            if (!reply) {
                res.status = 404;
                res.set_content("{\"code\":404,\"msg\":\"no route\"}", "application/json");
                return;
            }
            if (reply->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply->delayMs));
            res.status = reply->status;
            res.set_content(reply->body, reply->contentType.c_str());
        };
        m_server.Get(".*", handler);
        m_server.Post(".*", handler);
        // One request per connection, so stopping never waits for an idle kept-alive client.
        m_server.set_keep_alive_max_count(1);
        // Binding happens before the thread starts, so m_port is already set when base() is first
        // called.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits up to 5000 sleeps of 1 ms for the listen loop, so that a very short test does not
        // reach stop() before the server runs.
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() {
        // Stopping makes listen_after_bind return; without it the join would wait forever.
        m_server.stop();
        m_thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string url(const std::string& path) const { return base() + path; }
    void answer(const std::string& path, Reply reply) {
        std::lock_guard lock(m_mutex);
        m_replies[path] = std::move(reply);
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    int count(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        // Compares the path without its query, so "/g?a=1" counts under "/g".
        for (const auto& s : m_seen) n += s.path == path;
        return n;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::vector<Seen> m_seen;
};

inline constexpr const char* kHeader = R"({"prdId":"40726","deviceId":"dev-1","timestamp":"1","signature":"x"})";

class NetTest : public enginetest::EngineTest {
protected:
    NetTest() {
        prefs = engine::Prefs::inMemory();
        engine::Prefs::setCurrent(prefs.get());
        // The process id separates parallel test processes and the counter separates tests within
        // one: the first fixture of process 4321 gets "catmerge-net-4321-1".
        folder = std::filesystem::temp_directory_path() /
                 ("catmerge-net-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()));
        // Clears what an earlier process with the same id may have left.
        std::filesystem::remove_all(folder);
        files = std::make_unique<engine::Files>(folder);
        engine::Files::setCurrent(files.get());
        web.emplace(eng);
        catmerge::ServiceSettings settings;
        settings.productionHost = server.base();
        settings.testHost = server.base();
        catmerge::FrameConst::SetServiceSettings(settings);
        host = catmerge::SDKGaming::Create(eng);
    }
    ~NetTest() override {
        // The web system goes first, while the files, preferences and server it may still use
        // exist.
        web.reset();
        engine::Files::setCurrent(nullptr);
        files.reset();
        std::filesystem::remove_all(folder);
        engine::Prefs::setCurrent(nullptr);
    }

    void login() {
        catmerge::FrameConst::loginInfo = std::make_shared<catmerge::LoginInfo>();
        catmerge::FrameConst::AdHeader = kHeader;
    }
    // Runs frames until `done` holds; bounded, so a lost answer fails instead of hanging.
    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 4000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            web->waitForActivity(2);
            eng.tick(1.0f / 60);
        }
        // Checks once more, because the last tick may have brought the answer.
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            web->waitForActivity(1);
            eng.tick(1.0f / 60);
        }
    }
    int logsContaining(const std::string& text) const {
        int n = 0;
        for (const auto& m : logs) n += m.message.find(text) != std::string::npos;
        return n;
    }
    static int& counter() {
        static int n = 0;
        return n;
    }

    // Declared before the other members, so it is destroyed after them.
    TestServer server;
    std::unique_ptr<engine::Prefs> prefs;
    std::filesystem::path folder;
    std::unique_ptr<engine::Files> files;
    std::optional<engine::WebSystem> web;
    catmerge::SDKGaming* host = nullptr;
};

}  // namespace nettest
