// SPDX-License-Identifier: MIT
// The stand-in back end: an HTTP server with the five reward services.
//
// Backend serves, on a loopback port by default, the game, account, payment, coin
// and common services (envelope {"code","msg","data"}, signed Authorization header),
// with accounts and balances in SQLite, and on a second port of the same host the
// partner stand-ins, a separate origin that refuses the makers' Authorization
// header. It talks to the game only over HTTP, exactly as the makers' servers would.
//
// Settings are one JSON document merged over built-in defaults (settings.h); the
// signing key and the partner secret have no defaults. A running back end can be
// reconfigured in-process (setSwitch, setConfig): the change is visible to the next
// request, e.g. the next login's switches. There is no admin endpoint over HTTP.
//
// Thread safety: start/stop from one thread; the setters and settings() from any.
// Requests are served by a pool of worker threads.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/result.h"
#include "backend/settings.h"

namespace backend {

class BackendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BackendConfig {
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();  // merged over the defaults
    std::string dataDir;                        // holds backend.sqlite; empty: in-memory storage
    std::function<std::int64_t()> clock;        // Unix time in ms; empty: the system clock
    std::function<void(std::string_view)> log;  // one line each, from any thread; empty: stderr

    static Result<BackendConfig> fromFile(const std::string& path);
};

class Backend {
public:
    // Throws BackendError when the settings are invalid or the storage cannot be opened.
    explicit Backend(BackendConfig config);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Starts serving; port 0 picks a free port. Returns the port. Throws BackendError
    // when the address cannot be bound or the server is already running.
    std::uint16_t start(const std::string& host = "127.0.0.1", std::uint16_t port = 0);
    // Stops serving and waits for the workers; safe to call when not running.
    void stop();
    bool running() const;
    std::uint16_t port() const;
    // "http://host:port", no trailing slash; empty when not running.
    std::string baseUrl() const;
    // The partners' services (the real-time ad request, the placement
    // materials) on their own port of the same host, apart from the makers'
    // origin; empty when not running.
    std::string partnerBaseUrl() const;
    std::uint16_t partnerPort() const;

    // A feature switch for every player, or for one device when `deviceId` is given.
    Status setSwitch(std::string_view name, int value, std::string_view deviceId = {});
    // Any setting by dotted path or JSON pointer (see Settings::withValue); null
    // restores the default. The whole configuration is validated before it applies.
    Status setConfig(std::string_view key, nlohmann::ordered_json value);
    // The host's `backend KEY VALUE`: a switch name sets that switch, any other key
    // is a setting path; VALUE is JSON, or a plain text when it does not parse.
    Status applySetting(std::string_view key, std::string_view valueText);

    std::shared_ptr<const Settings> settings() const;

    // The back office of the withdraw service (in-process only): a device's
    // applications newest first (of the given business codes; none: all) and
    // bound accounts, and moving one application's transfer on (status 0 to 5).
    Result<nlohmann::ordered_json> withdrawApplications(std::string_view deviceId,
                                                        const std::vector<std::string>& businessCodes = {});
    Result<nlohmann::ordered_json> withdrawAccounts(std::string_view deviceId);
    Status setTransferStatus(std::int64_t applicationId, int status);
    // For the host: a device's ad-rebate ledger, balance and today's bonus
    // (AdRebateService::describe); null when the device has no account.
    nlohmann::ordered_json adRebateState(std::string_view deviceId) const;
    // For the host: a device's game rounds of the server day, its sign-in
    // progress and latest awards (GameRules::describe); null without an account.
    nlohmann::ordered_json gameState(std::string_view deviceId) const;
    // One request answered as the server answers it, without the transport (tests
    // and fuzzing): `target` is the path with its query; the reply's HTTP status and
    // body. Works whether or not the server is running.
    struct Answer {
        int status = 0;
        std::string body;
    };
    Answer answer(std::string_view method, std::string_view target,
                  const std::vector<std::pair<std::string, std::string>>& headers, std::string body);

    // The attribution uploads of the device, oldest first (AssistService::uploads).
    nlohmann::ordered_json attributionUploads(std::string_view deviceId) const;
    // The campaign services' stored rows of the account of `userId` (see
    // campaign_rows.h); an error for an unknown account.
    Result<nlohmann::ordered_json> campaignRows(std::int64_t userId) const;
    // A completion of the lucky draw's partner task for the account of
    // `userId`, as the partner's click tracker records one.
    Status recordPartnerCompletion(std::int64_t userId);
    // For the host: a new account invited by the device's account (its first
    // login carries the inviter's code), with `ads` ad settles today; its
    // {"userId", "deviceId", "ads"}. And the device's friends and invitation
    // claims (InvitationService::describe).
    Result<nlohmann::ordered_json> addFriend(std::string_view deviceId, int ads);
    Result<nlohmann::ordered_json> friends(std::string_view deviceId) const;
    // The offer wall's partner attribution: sets the progress of task `taskId`
    // of offer `prdId` for the account of `userId` (CoinWallService::setProgress).
    Result<nlohmann::ordered_json> coinWallProgress(std::int64_t userId, std::string_view prdId, std::int64_t taskId,
                                                    std::int64_t level);

    // The server's time now, offset included, in Unix milliseconds.
    std::int64_t nowMs() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

struct BackendMainOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string dataDir;  // empty: in-memory storage
    std::string configFile = "resources/backend/config.json";
};

// The back end alone, for `catmerge backend`: prints one JSON line with the base
// address to `out`, serves until SIGINT or SIGTERM, then stops. Returns 0 after a
// clean stop, 2 for a bad configuration, 1 when it cannot serve.
int runBackendMain(const BackendMainOptions& options, std::ostream& out, std::ostream& err);

}  // namespace backend
