// SPDX-License-Identifier: MIT
// A fresh engine, a back end on a free loopback port with in-memory storage and
// a test key, a shell pointed at it, and an "SDKGaming" object that records the
// messages the shell sends, as the game's host object would receive them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/java.h"
#include "engine/log.h"
#include "engine/object.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "support/temp_dir.h"

namespace shelltest {

inline constexpr char kKey[] = "ShellTestKey0123";

using testsupport::TempDir;

struct Message {
    std::string method;
    std::string text;
    std::uint64_t frame;
    double time;
};

// The game's host object, reduced to a recorder.
class HostObject : public engine::Component {
public:
    std::vector<Message> got;
    HostObject() {
        for (const char* method : {"SDKCallBack", "OnOkSpinReady"}) {
            exposeMessage(method, [this, method](const std::string& text) {
                got.push_back({method, text, engine().time().frameCount, engine().time().unscaledTime});
            });
        }
    }
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        engine::Log::setEcho(false);
        m_logId = engine::Log::subscribe([this](const engine::LogMessage& m) { logs.push_back(m); });
        engine::JavaRuntime::reset();
        backend::BackendConfig config;
        config.settings = {{"auth", {{"signingKey", kKey}}},
                           {"partner", {{"appSecret", "PartnerSecretForShellTests0000"}}}};
        config.log = [](std::string_view) {};
        server = std::make_unique<backend::Backend>(std::move(config));
        server->start();
        host = eng.createObject("SDKGaming")->AddComponent<HostObject>();
    }
    ~ShellTest() override {
        shellPtr.reset();
        server->stop();
        engine::JavaRuntime::reset();
        engine::Log::unsubscribe(m_logId);
    }

    // Settings over the defaults: this back end, the test key, no delays unless a test sets them.
    shell::Json overrides(shell::Json more = shell::Json::object()) const {
        shell::Json o = {{"backend", {{"url", server->baseUrl()}}},
                         {"auth", {{"signingKey", kKey}}},
                         {"login", {{"delay", 0}}},
                         {"coins", {{"delay", 0}}}};
        o.merge_patch(more);
        return o;
    }

    shell::Shell& start(shell::Json more = shell::Json::object()) {
        auto settings = shell::Settings::fromJson(overrides(std::move(more)));
        if (!settings) throw std::runtime_error(settings.error());
        shell::ShellOptions options;
        options.dataDir = dir.path() / "shell";
        options.waitForReplies = true;
        shellPtr = std::make_unique<shell::Shell>(eng, std::move(settings).value(), options);
        return *shellPtr;
    }

    engine::JavaClass helper() const { return engine::JavaClass(shellPtr->settings().classes.helper); }
    engine::JavaObject activity() const {
        return engine::JavaClass(shellPtr->settings().classes.activityHolder)
            .GetStatic<engine::JavaObject>("currentActivity");
    }

    // Frames of 1/60 s until `n` more messages came, at most `maxFrames` (the watchdog).
    bool pumpMessages(std::size_t n, int maxFrames = 600) {
        const std::size_t want = host->got.size() + n;
        for (int i = 0; i < maxFrames && host->got.size() < want; ++i) eng.tick(1.0f / 60);
        return host->got.size() >= want;
    }

    // The payload of the next answer to callback `id`: "<id>|" stripped.
    std::string answerTo(const std::string& id, int maxFrames = 600) {
        const std::size_t from = host->got.size();
        for (int i = 0; i < maxFrames; ++i) {
            for (std::size_t k = from; k < host->got.size(); ++k) {
                const auto& m = host->got[k];
                if (m.method == "SDKCallBack" && m.text.rfind(id + "|", 0) == 0) return m.text.substr(id.size() + 1);
            }
            eng.tick(1.0f / 60);
        }
        ADD_FAILURE() << "no answer to callback " << id << " within " << maxFrames << " frames";
        return "<none>";
    }

    std::string login(const std::string& id = "1") {
        helper().CallStatic("sdkInit", R"({"prdid":"40726","channel":"store-x","isDebug":false})", id);
        return answerTo(id);
    }

    TempDir dir;
    std::vector<engine::LogMessage> logs;
    engine::Engine eng;
    std::unique_ptr<backend::Backend> server;
    HostObject* host = nullptr;
    std::unique_ptr<shell::Shell> shellPtr;

private:
    engine::Log::ListenerId m_logId;
};

// Splits an answer at "|".
inline std::vector<std::string> parts(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto bar = text.find('|', start);
        out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

}  // namespace shelltest
