// SPDX-License-Identifier: MIT
// A fresh engine per test, log lines captured, and a component that records its hooks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        engine::Log::setEcho(false);
        m_logId = engine::Log::subscribe([this](const engine::LogMessage& m) { logs.push_back(m); });
    }
    ~EngineTest() override { engine::Log::unsubscribe(m_logId); }

    int logCount(engine::LogKind kind) const {
        int n = 0;
        for (auto& m : logs) n += m.kind == kind;
        return n;
    }

    engine::Engine eng;
    std::vector<engine::LogMessage> logs;

private:
    engine::Log::ListenerId m_logId;
};

// Appends "<object>.<hook>" to a shared journal for each life-cycle hook.
class Recorder : public engine::Component {
public:
    static inline std::vector<std::string>* journal = nullptr;

    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void FixedUpdate() override { note("FixedUpdate"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnApplicationFocus(bool f) override { note(f ? "Focus1" : "Focus0"); }
    void OnApplicationPause(bool p) override { note(p ? "Pause1" : "Pause0"); }
    void OnApplicationQuit() override { note("Quit"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }

protected:
    void note(const char* hook) {
        if (journal) journal->push_back(gameObject().name() + tagSuffix() + "." + hook);
    }
    virtual std::string tagSuffix() const { return {}; }
};

// A second recorder type, to tell two components of one object apart.
class RecorderB : public Recorder {
protected:
    std::string tagSuffix() const override { return "#B"; }
};

}  // namespace enginetest
