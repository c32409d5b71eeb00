// SPDX-License-Identifier: MIT
#include "backend/accounts.h"

#include <openssl/rand.h>

#include <cctype>
#include <chrono>
#include <cstdio>

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// The alphabet has 32 characters and 256 is a multiple of 32, so the modulo in newInviteCode()
// picks each one equally often. A length that does not divide 256 would favour the first letters.
constexpr std::string_view kInviteAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // no 0/O, 1/I
constexpr std::size_t kInviteLength = 8;
// Upper bound on the inserts create() tries for one account; the sixteenth failure is thrown to
// the caller.
constexpr int kInviteAttempts = 16;

// Each random byte gives one character: byte 35 becomes 35 % 32 = 3, which is 'D'. Uniqueness is
// not checked here; the UNIQUE column refuses a duplicate and create() draws again.
std::string newInviteCode() {
    unsigned char bytes[kInviteLength];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("random source failed");
    std::string code;
    for (unsigned char b : bytes) code.push_back(kInviteAlphabet[b % kInviteAlphabet.size()]);
    return code;
}

// Reads by position, so the SELECT lists of find() and findByUserId() must both keep this column
// order. A column added in one place has to be added in all three.
Account readAccount(const Query& q) {
    Account a;
    a.id = q.int64(0);
    // The user id is not stored but derived from the row id: row 42 is user 10000042. Changing the
    // base would change the id of every existing account.
    a.userId = AccountService::kUserIdBase + a.id;
    a.deviceId = q.text(1);
    a.prdId = q.text(2);
    a.inviteCode = q.text(3);
    a.accessToken = q.text(4);
    a.activityChannel = q.text(5);
    a.countryCode = q.text(6);
    a.email = q.text(7);
    a.createdMs = q.int64(8);
    return a;
}

// The cast to unsigned char is needed because std::toupper is undefined for negative char values.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A country code from the client: two letters, kept as sent otherwise.
bool plausibleCountry(const std::string& code) {
    // The code accepts one to eight letters, so "ID" and "idn" pass, while "" and "I1" fail and
    // leave create() with the country from the settings.
    if (code.empty() || code.size() > 8) return false;
    for (char c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

std::string formatUtc(std::int64_t unixMs) {
    using namespace std::chrono;
    // Integer division truncates toward zero, so times before 1970 are shifted first to round
    // down: -1 ms gives (-1 - 999) / 1000 = -1, shown as 1969-12-31 23:59:59 and not as midnight.
    const sys_seconds t{seconds{unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000}};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    // The time of day is what remains after the whole days. It is never negative, because floor
    // rounds down for early dates too.
    const hh_mm_ss hms{t - day};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buffer;
}

// Can run at every start, since an existing table is left as it is; for the same reason a column
// added here does not reach an existing database. The UNIQUE device_id keeps one account per
// device, and the UNIQUE invite_code is what makes create() retry.
void AccountService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS accounts (
            id INTEGER PRIMARY KEY,
            device_id TEXT NOT NULL UNIQUE,
            prd_id TEXT NOT NULL,
            invite_code TEXT NOT NULL UNIQUE,
            access_token TEXT NOT NULL,
            activity_channel TEXT NOT NULL,
            country_code TEXT NOT NULL,
            email TEXT NOT NULL DEFAULT '',
            created_ms INTEGER NOT NULL,
            last_login_ms INTEGER NOT NULL
        ))sql");
}

// The handler captures this, so the service must live as long as the router can call it.
void AccountService::registerRoutes(Router& router) {
    router.add(Service::Account, "POST", "/api/account/login",
               [this](const ApiRequest& request) { return login(request); });
}

std::optional<Account> AccountService::find(Store::Session& session, std::string_view deviceId) {
    auto q = session.query(
        "SELECT id, device_id, prd_id, invite_code, access_token, activity_channel, country_code, email, "
        "created_ms FROM accounts WHERE device_id = ?1");
    q.bind(1, deviceId);
    if (!q.step()) return std::nullopt;
    return readAccount(q);
}

std::optional<Account> AccountService::findByUserId(Store::Session& session, std::int64_t userId) {
    // Generated row ids start at 1, so the base itself and anything below it belongs to no account
    // and needs no query.
    if (userId <= kUserIdBase) return std::nullopt;
    auto q = session.query(
        "SELECT id, device_id, prd_id, invite_code, access_token, activity_channel, country_code, email, "
        "created_ms FROM accounts WHERE id = ?1");
    q.bind(1, userId - kUserIdBase);
    if (!q.step()) return std::nullopt;
    return readAccount(q);
}

// Turns a missing account into an error the caller can return as its reply. It creates nothing;
// only login() does.
Result<Account> AccountService::require(Store::Session& session, std::string_view deviceId) {
    auto account = find(session, deviceId);
    if (!account) return fail(codes::kNoAccount, "no account for this device: log in first");
    return std::move(*account);
}

// Must run inside the caller's transaction, after find() has returned nothing for the device.
// Values sent by the client win over the defaults in the settings, but one of the wrong type or an
// unusable one is ignored without an error.
Account AccountService::create(Store::Session& session, const ApiRequest& request) {
    const Settings& settings = *request.settings;
    const nlohmann::json& data = request.data();
    std::string country = settings.login.countryCode;
    if (auto it = data.find("countryCode");
        it != data.end() && it->is_string() && plausibleCountry(it->get<std::string>())) {
        country = it->get<std::string>();
    }
    std::string channel = settings.login.activityChannel;
    if (auto it = data.find("channel"); it != data.end() && it->is_string() && !it->get<std::string>().empty()) {
        channel = it->get<std::string>();
    }
    // Drawn once before the loop, so a retry changes only the invite code.
    const std::string token = randomHex(16);
    for (int attempt = 0;; ++attempt) {
        try {
            auto q = session.query(
                "INSERT INTO accounts (device_id, prd_id, invite_code, access_token, activity_channel, "
                "country_code, created_ms, last_login_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)");
            // Parameter 7 fills both created_ms and last_login_ms, so a new account starts with
            // equal times.
            q.bind(1, request.caller.deviceId)
                .bind(2, request.caller.prdId)
                .bind(3, newInviteCode())
                .bind(4, token)
                .bind(5, channel)
                .bind(6, country)
                .bind(7, request.nowMs);
            q.run();
            break;
        } catch (const StoreError& e) {
            // Only a clash of invite codes is worth another draw.
            if (!e.constraintViolation() || attempt + 1 >= kInviteAttempts) throw;
        }
    }
    // Reading the row back supplies what the insert did not: the generated id, the user id derived
    // from it and the default email.
    auto account = find(session, request.caller.deviceId);
    if (!account) throw StoreError("account vanished right after it was created");
    return std::move(*account);
}

// The override is looked up at each call and never written to the account, so removing it brings
// the stored country back.
std::string AccountService::countryOf(const Settings& settings, const Account& account) {
    const DeviceSettings* device = settings.device(account.deviceId);
    return device && device->countryCode ? *device->countryCode : account.countryCode;
}

std::pair<std::string, std::string> AccountService::currencyOf(const Settings& settings, const Account& account) {
    // The stored country keeps the case the client sent, so it is upper-cased for the lookup: "id"
    // finds the entry "ID". Keys in the settings must therefore be upper case. A country without
    // an entry gets the default currency.
    auto it = settings.login.currencies.find(upper(countryOf(settings, account)));
    return it != settings.login.currencies.end() ? it->second : settings.login.defaultCurrency;
}

ApiReply AccountService::login(const ApiRequest& request) {
    const Settings& settings = *request.settings;
    Account account;
    bool created = false;
    {
        // The lookup, the insert and the hook share one transaction, and this block ends both
        // transaction and session before the reply is built.
        Store::Session session = m_store.session();
        Store::Transaction tx(session);
        if (auto found = find(session, request.caller.deviceId)) {
            account = std::move(*found);
            auto q = session.query("UPDATE accounts SET last_login_ms = ?1 WHERE id = ?2");
            q.bind(1, request.nowMs).bind(2, account.id);
            q.run();
        } else {
            account = create(session, request);
            created = true;
            // Runs before the commit, so an exception from the hook also keeps the new account
            // from being committed. The hook must use the session it is given to see the
            // uncommitted row.
            if (m_onCreated) m_onCreated(session, account, request);
        }
        tx.commit();
    }

    const DeviceSettings* device = settings.device(account.deviceId);
    // The reply carries the effective country, which can differ from account.countryCode when the
    // device has an override.
    const std::string country = countryOf(settings, account);
    const auto currency = currencyOf(settings, account);

    Json accountDto;
    accountDto["accessToken"] = account.accessToken;
    accountDto["activityChannel"] = account.activityChannel;
    accountDto["countryCode"] = country;
    accountDto["ctime"] = formatUtc(account.createdMs);
    accountDto["newUser"] = created;
    accountDto["userId"] = account.userId;
    accountDto["currentTimeStamp"] = request.nowMs;
    accountDto["inviteCode"] = account.inviteCode;
    accountDto["deviceId"] = account.deviceId;
    accountDto["email"] = account.email;
    accountDto["symbol"] = currency.second;
    accountDto["currency"] = currency.first;

    Json scenes = Json::object();
    const Switches switches = settings.switchesFor(account.deviceId);
    // Names and values are matched by index, so kSwitchNames and Switches must keep the same
    // order.
    for (std::size_t i = 0; i < kSwitchNames.size(); ++i) scenes[std::string(kSwitchNames[i])] = switches[i];

    Json configDto;
    // The device's value wins when it is set; otherwise the general login setting applies.
    // withdrawStatus follows the same rule.
    configDto["mstatus"] = device && device->mstatus ? *device->mstatus : settings.login.mstatus;
    configDto["withdrawStatus"] =
        device && device->withdrawStatus ? *device->withdrawStatus : settings.login.withdrawStatus;
    configDto["gameScenesMap"] = std::move(scenes);

    Json header;
    header["prdId"] = request.caller.prdId;
    header["deviceId"] = request.caller.deviceId;
    // The header carries the user id as text, while accountDto carries it as a number.
    header["userId"] = std::to_string(account.userId);

    Json data;
    data["loginInfo"] = {{"accountDto", std::move(accountDto)}, {"configDto", std::move(configDto)}};
    data["header"] = std::move(header);
    return ApiReply::success(std::move(data));
}

}  // namespace backend
