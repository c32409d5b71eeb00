// SPDX-License-Identifier: MIT
// Account service: the login of the stand-in app shell.
//
// Accounts are keyed by the device id of the signed header. The first login of a
// device creates its account with a stable user id, invite code and access token;
// later logins return the same account. The login reply carries the full login
// record (account and per-player switches, the switches read from the current
// settings so an admin change shows at the next login) and the members the shell
// puts into the request header besides the time stamp and the signature, which the
// shell computes itself with its own copy of the signing key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backend/api.h"
#include "backend/store.h"

namespace backend {

struct Account {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::string deviceId;
    std::string prdId;
    std::string inviteCode;
    std::string accessToken;
    std::string activityChannel;
    std::string countryCode;
    std::string email;
    std::int64_t createdMs = 0;
};

class AccountService {
public:
    // User ids are this plus the row id, so they look like real ids and never collide.
    static constexpr std::int64_t kUserIdBase = 10000000;

    explicit AccountService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);

    static std::optional<Account> find(Store::Session& session, std::string_view deviceId);
    static std::optional<Account> findByUserId(Store::Session& session, std::int64_t userId);
    // The caller's account, or a refusal telling it to log in first.
    static Result<Account> require(Store::Session& session, std::string_view deviceId);

    // The country an account is served in (the device's override, else the
    // stored one) and the (currency code, symbol) of that country.
    static std::string countryOf(const Settings& settings, const Account& account);
    static std::pair<std::string, std::string> currencyOf(const Settings& settings, const Account& account);

    ApiReply login(const ApiRequest& request);
    // Runs in the login's transaction right after a new account is made (the
    // invitation binds the code the login carries).
    using CreatedHook = std::function<void(Store::Session&, const Account&, const ApiRequest&)>;
    void onCreated(CreatedHook hook) { m_onCreated = std::move(hook); }

private:
    Account create(Store::Session& session, const ApiRequest& request);

    Store& m_store;
    CreatedHook m_onCreated;
};

// "yyyy-MM-dd HH:mm:ss" in UTC.
std::string formatUtc(std::int64_t unixMs);

}  // namespace backend
