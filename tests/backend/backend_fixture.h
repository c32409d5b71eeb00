// SPDX-License-Identifier: MIT
// A back end on 127.0.0.1 with a free port, in-memory storage, a hand-set clock
// and test secrets, plus an HTTP client that signs its header as the game does.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/signing.h"

namespace backend::test {

// Runs a real back end inside the test process and talks to it over loopback HTTP, so a test
// covers signing, routing, storage and the JSON envelope at once. SetUp calls startBackend, which
// ties the clock and log callbacks to fixture members, starts the Backend and makes a client for
// each of its two ports. Requests go through post or postWith, which put the payload under "data",
// and toReply turns the result into an HttpReply. The back end's time stands still until a test
// writes nowMs. A test that needs an account calls login first.
inline constexpr char kTestKey[] = "TestKey123456789";
inline constexpr char kTestPartnerSecret[] = "PartnerSecretForTests0123456789A";
inline constexpr char kPrdId[] = "40726";
// The same instant as the default header timestamp, 1700000000 s, so a default header has an age
// of zero until a test moves the clock.
inline constexpr std::int64_t kStartMs = 1700000000000;

inline nlohmann::ordered_json testSettings() {
    return {{"auth", {{"signingKey", kTestKey}}}, {"partner", {{"appSecret", kTestPartnerSecret}}}};
}

// The header the shell builds and the game re-signs.
inline std::string signedHeader(const std::string& deviceId, const std::string& key = kTestKey,
                                const std::string& timestamp = "1700000000") {
    // ordered_json dumps members in the order they are set here, not alphabetically.
    nlohmann::ordered_json h;
    h["prdId"] = kPrdId;
    h["deviceId"] = deviceId;
    h["timestamp"] = timestamp;
    h["signature"] = headerSignature(kPrdId, deviceId, timestamp, key);
    return h.dump();
}

// After a transport error status stays 0 and body stays null; if the text is not JSON, body is a
// discarded value, for which is_object() is false.
struct HttpReply {
    int status = 0;
    std::string text;
    nlohmann::json body;
};

class BackendTest : public ::testing::Test {
protected:
    void SetUp() override { startBackend(testSettings()); }

    void startBackend(nlohmann::ordered_json settings, std::string dataDir = {}) {
        // May run again within a test. The clients hold the old ports, so they go first, and the
        // old back end is gone before its successor is built.
        client.reset();
        partnerClient.reset();
        backend.reset();
        BackendConfig config;
        config.settings = std::move(settings);
        config.dataDir = std::move(dataDir);
        // Server threads can call this while the test body moves the time, hence the atomic load.
        config.clock = [this] { return nowMs.load(); };
        config.log = [this](std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        };
        backend = std::make_unique<Backend>(std::move(config));
        const std::uint16_t port = backend->start();
        client = makeClient(port);
        partnerClient = makeClient(backend->partnerPort());
    }

    std::unique_ptr<httplib::Client> makeClient(std::uint16_t port) const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
        c->set_connection_timeout(5);
        c->set_read_timeout(10);
        return c;
    }

    static HttpReply toReply(const httplib::Result& result) {
        HttpReply reply;
        if (!result) {
            ADD_FAILURE() << "transport error " << httplib::to_string(result.error());
            return reply;
        }
        reply.status = result->status;
        reply.text = result->body;
        // With exceptions off, bad JSON gives a discarded value, so a test can still report the
        // raw text.
        reply.body = nlohmann::json::parse(result->body, nullptr, false);
        return reply;
    }

    HttpReply postWith(httplib::Client& c, const std::string& path, const nlohmann::json& data,
                       const std::string& authorization) {
        httplib::Headers headers;
        if (!authorization.empty()) headers.emplace("Authorization", authorization);
        // Null data sends an empty body, not {"data":null}; an empty object still gets the
        // wrapper.
        const std::string body = data.is_null() ? std::string() : nlohmann::json{{"data", data}}.dump();
        return toReply(c.Post(path, headers, body, "application/json"));
    }

    HttpReply post(const std::string& path, const nlohmann::json& data, const std::string& device = "device-1") {
        return postWith(*client, path, data, signedHeader(device));
    }

    // The login reply's data.
    nlohmann::json login(const std::string& device, const nlohmann::json& data = nlohmann::json::object()) {
        HttpReply r = post("/overseas_account_service/api/account/login", data, device);
        EXPECT_EQ(r.status, 200) << r.text;
        EXPECT_EQ(r.body.value("code", -1), 0) << r.text;
        return r.body.is_object() ? r.body["data"] : nlohmann::json();
    }

    std::vector<std::string> logs() {
        // Returns a copy made under the lock, so the caller can iterate while server threads
        // append.
        std::lock_guard lock(logMutex);
        return logLines;
    }

    // The clock value, mutex and log lines are declared before backend: members are destroyed in
    // reverse order, so they outlive the server whose callbacks use them.
    std::atomic<std::int64_t> nowMs{kStartMs};
    std::mutex logMutex;
    std::vector<std::string> logLines;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<httplib::Client> client;
    // The partner stand-ins' own origin.
    std::unique_ptr<httplib::Client> partnerClient;
};

}  // namespace backend::test
