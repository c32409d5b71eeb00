// SPDX-License-Identifier: MIT
#include "backend/coins.h"

#include "backend/accounts.h"
#include "backend/amount.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Serves the coin kinds of the settings and keeps a balance per account and kind, with a ledger
// entry for each change. Handlers first resolve the kind here, then, where a balance is involved,
// open a session, require the account and read the balance. The kind returned points into the
// request's settings, not a copy, and must not outlive them. Writes go through change(), which
// relies on its caller for the transaction: addOrSub supplies one, and so does a service that
// calls it directly. Missing balance rows read as zero.
Result<const CoinKind*> requireKind(const ApiRequest& request) {
    auto sysCode = requireText(request.data(), "sysCode");
    if (!sysCode) return sysCode.error();
    const CoinKind* kind = request.settings->findCoin(*sysCode);
    // The code comes from the client, so at most its first 64 bytes are repeated in the message.
    if (!kind) return fail(codes::kUnknownCoin, "unknown coin kind \"" + sysCode->substr(0, 64) + "\"");
    return kind;
}

// An optional text member; a missing or null one reads as empty.
Result<std::string> optionalText(const nlohmann::json& data, const char* name) {
    auto it = data.find(name);
    if (it == data.end() || it->is_null()) return std::string();
    if (!it->is_string()) return fail(codes::kBadRequest, std::string("\"") + name + "\" must be a text");
    return it->get<std::string>();
}

}  // namespace

// The primary key allows one balance row per account and kind, which the upsert in change() needs.
// The CHECK on `coin` backs up that method's own test for a negative balance, and UNIQUE on
// request_no lets one number stand for one entry only.
void CoinService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS coin_balances (
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            sys_code TEXT NOT NULL,
            coin INTEGER NOT NULL CHECK (coin >= 0),
            total_add INTEGER NOT NULL,
            PRIMARY KEY (account_id, sys_code)
        );
        CREATE TABLE IF NOT EXISTS coin_ledger (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            sys_code TEXT NOT NULL,
            coin_code TEXT NOT NULL,
            backup TEXT NOT NULL,
            request_no TEXT NOT NULL UNIQUE,
            amount INTEGER NOT NULL,
            before_coin INTEGER NOT NULL,
            after_coin INTEGER NOT NULL,
            created_ms INTEGER NOT NULL
        );
        CREATE INDEX IF NOT EXISTS coin_ledger_account ON coin_ledger(account_id, sys_code);
    )sql");
}

// The handlers capture `this`, so the service has to live as long as they can be called. Adding
// and subtracting share one handler, told apart by the flag.
void CoinService::registerRoutes(Router& router) {
    router.add(Service::Coin, "POST", "/api/coin/config/getCoinConfigList",
               [this](const ApiRequest& r) { return configList(r); });
    router.add(Service::Coin, "POST", "/api/coin/config/getCoinConfig",
               [this](const ApiRequest& r) { return coinConfig(r); });
    router.add(Service::Coin, "POST", "/api/user/coin/getUserCoinInfo",
               [this](const ApiRequest& r) { return userCoinInfo(r); });
    router.add(Service::Coin, "POST", "/api/user/coin/generateCoin",
               [this](const ApiRequest& r) { return generateCoin(r); });
    router.add(Service::Coin, "POST", "/api/user/coin/addCoin",
               [this](const ApiRequest& r) { return addOrSub(r, true); });
    router.add(Service::Coin, "POST", "/api/user/coin/subCoin",
               [this](const ApiRequest& r) { return addOrSub(r, false); });
    router.add(Service::Pay, "POST", "/api/pointsWithdraw/page",
               [this](const ApiRequest& r) { return withdrawPage(r); });
}

// An account that has had no change in this kind has no row and gets zeros; reading does not
// create one.
Balance CoinService::balance(Store::Session& session, std::int64_t accountId, std::string_view sysCode) {
    auto q = session.query("SELECT coin, total_add FROM coin_balances WHERE account_id = ?1 AND sys_code = ?2");
    q.bind(1, accountId).bind(2, sysCode);
    if (!q.step()) return {};
    return Balance{q.int64(0), q.int64(1)};
}

// Applies a signed amount: positive credits, negative debits. It reads the balance and then writes
// two tables, so the caller must hold a transaction around it and commit only on success;
// otherwise the balance and the ledger could part. The limits are tested before the first write.
// With 500 held, -200 gives before 500 and after 300.
Result<CoinChange> CoinService::change(Store::Session& session, std::int64_t accountId, std::string_view sysCode,
                                       std::string_view coinCode, std::string_view backup, std::int64_t amount,
                                       std::int64_t nowMs) {
    const Balance current = balance(session, accountId, sysCode);
    CoinChange result;
    result.before = current.coin;
    result.amount = amount;
    if (!addAmounts(current.coin, amount, result.after)) {
        return fail(codes::kBalanceLimit, "the balance would leave the amount range");
    }
    // The balance held is not negative, so getting here means the amount was; negating it shows
    // the sum asked for as a positive number.
    if (result.after < 0) {
        return fail(codes::kInsufficientBalance, "insufficient balance: " + formatAmount(current.coin) + " held, " +
                                                     formatAmount(-amount) + " asked");
    }
    std::int64_t totalAdd = current.totalAdd;
    // The total counts credits only and so does not fall when coins are spent: crediting 500 and
    // then debiting 200 leaves 300 held and a total of 500.
    if (amount > 0 && !addAmounts(totalAdd, amount, totalAdd)) {
        return fail(codes::kBalanceLimit, "the total of credits would leave the amount range");
    }
    {
        // Stores the computed results, not differences, which is correct only while no other write
        // comes between the read above and this one.
        auto q = session.query(
            "INSERT INTO coin_balances (account_id, sys_code, coin, total_add) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (account_id, sys_code) DO UPDATE SET coin = excluded.coin, total_add = "
            "excluded.total_add");
        q.bind(1, accountId).bind(2, sysCode).bind(3, result.after).bind(4, totalAdd);
        q.run();
    }
    result.requestNo = randomHex(12);
    // The entry keeps the signed amount with both balances, so before_coin plus amount equals
    // after_coin in each row written here. An amount of zero is recorded too.
    auto q = session.query(
        "INSERT INTO coin_ledger (account_id, sys_code, coin_code, backup, request_no, amount, before_coin, "
        "after_coin, created_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    q.bind(1, accountId)
        .bind(2, sysCode)
        .bind(3, coinCode)
        .bind(4, backup)
        .bind(5, result.requestNo)
        .bind(6, amount)
        .bind(7, result.before)
        .bind(8, result.after)
        .bind(9, nowMs);
    q.run();
    return result;
}

// Describes the kind alone, without a balance; addOrSub takes it as the base of its "userCoin" and
// adds the amounts.
Json CoinService::kindJson(const CoinKind& kind) {
    Json j;
    j["configName"] = kind.configName;
    j["icon"] = kind.icon;
    j["sysCode"] = kind.sysCode;
    j["withdrawAble"] = kind.withdrawAble;
    j["convertCoin"] = kind.convertCoin;
    return j;
}

// Gives the held amount twice, as the JSON amount in "coin" and as formatted text in "balance";
// both come from the same number.
Json CoinService::balanceJson(const CoinKind& kind, const Balance& balance) {
    Json j;
    j["coin"] = amountJson(balance.coin);
    j["sysCode"] = kind.sysCode;
    j["totalAdd"] = amountJson(balance.totalAdd);
    j["convertCoin"] = kind.convertCoin;
    j["balance"] = formatAmount(balance.coin);
    return j;
}

// Needs neither session nor account, since the kinds come from the request's settings.
ApiReply CoinService::configList(const ApiRequest& request) {
    Json list = Json::array();
    for (const CoinKind& kind : request.settings->coins) list.push_back(kindJson(kind));
    return ApiReply::success({{"configList", std::move(list)}});
}

ApiReply CoinService::coinConfig(const ApiRequest& request) {
    auto kind = requireKind(request);
    if (!kind) return ApiReply::failure(kind.error());
    return ApiReply::success({{"coinConfig", kindJson(**kind)}});
}

ApiReply CoinService::userCoinInfo(const ApiRequest& request) {
    auto kind = requireKind(request);
    if (!kind) return ApiReply::failure(kind.error());
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    // `kind` is a Result holding a pointer, hence the two dereferences to reach the kind itself.
    return ApiReply::success({{"userCoin", balanceJson(**kind, balance(session, account->id, (*kind)->sysCode))}});
}

ApiReply CoinService::withdrawPage(const ApiRequest& request) {
    auto kind = requireKind(request);
    if (!kind) return ApiReply::failure(kind.error());
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const Balance held = balance(session, account->id, (*kind)->sysCode);
    // Only reports the balance, extended by the kind's name and whether it can be withdrawn;
    // nothing is debited here.
    Json data = balanceJson(**kind, held);
    data["configName"] = (*kind)->configName;
    data["withdrawAble"] = (*kind)->withdrawAble;
    return ApiReply::success(std::move(data));
}

// Credits nothing: it echoes the optional coinCode beside the current balance. Coins are added
// through addOrSub.
ApiReply CoinService::generateCoin(const ApiRequest& request) {
    auto kind = requireKind(request);
    if (!kind) return ApiReply::failure(kind.error());
    auto coinCode = optionalText(request.data(), "coinCode");
    if (!coinCode) return ApiReply::failure(coinCode.error());
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const Balance b = balance(session, account->id, (*kind)->sysCode);
    Json data;
    data["sysCode"] = (*kind)->sysCode;
    data["coinCode"] = *coinCode;
    data["coin"] = amountJson(b.coin);
    data["balance"] = formatAmount(b.coin);
    return ApiReply::success(std::move(data));
}

// Checks the whole request before opening a session, then changes the balance and builds the reply
// from the values committed.
ApiReply CoinService::addOrSub(const ApiRequest& request, bool add) {
    auto kind = requireKind(request);
    if (!kind) return ApiReply::failure(kind.error());
    const nlohmann::json& data = request.data();
    auto coinCode = optionalText(data, "coinCode");
    if (!coinCode) return ApiReply::failure(coinCode.error());
    auto backup = optionalText(data, "backup");
    if (!backup) return ApiReply::failure(backup.error());
    auto count = data.find("coinCount");
    if (count == data.end()) return ApiReply::failure(fail(codes::kBadRequest, "\"coinCount\" is missing"));
    auto amount = amountFromJson(*count);
    if (!amount) return ApiReply::failure(amount.error());
    // The direction comes from the path alone. A negative count would reverse it, making subCoin a
    // credit, so it is refused; zero passes and still leaves a ledger entry.
    if (*amount < 0) return ApiReply::failure(fail(codes::kBadRequest, "\"coinCount\" must not be negative"));

    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    Store::Transaction tx(session);
    auto changed =
        change(session, account->id, (*kind)->sysCode, *coinCode, *backup, add ? *amount : -*amount, request.nowMs);
    if (!changed) return ApiReply::failure(changed.error());
    // Read inside the transaction, so the reply shows the balance as this change left it, along
    // with the total of credits.
    const Balance after = balance(session, account->id, (*kind)->sysCode);
    tx.commit();

    Json userCoin = kindJson(**kind);
    userCoin["coin"] = amountJson(after.coin);
    userCoin["totalAdd"] = amountJson(after.totalAdd);
    userCoin["balance"] = formatAmount(after.coin);

    Json detail;
    detail["backup"] = *backup;
    detail["requestNo"] = changed->requestNo;
    detail["beforeCoin"] = amountJson(changed->before);
    detail["actualCoin"] = amountJson(changed->after);
    // The requested amount without a sign, also for a debit: taking 200 from 500 answers
    // beforeCoin 500, actualCoin 300 and operateCoin 200.
    detail["operateCoin"] = amountJson(*amount);

    Json reply;
    reply["optCoin"] = amountJson(*amount);
    reply["userCoin"] = std::move(userCoin);
    reply["userCoinDetail"] = std::move(detail);
    return ApiReply::success(std::move(reply));
}

}  // namespace backend
