// SPDX-License-Identifier: MIT
#include "backend/withdraw.h"

#include <openssl/rand.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>

#include "backend/accounts.h"
#include "backend/amount.h"
#include "backend/withdraw_rules.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Serves the withdrawal requests of an account: listing ladder steps, applying for a payout,
// binding payout accounts and an e-mail, showing a card and reading past applications. Handlers
// check the request body first, then open a Session, which locks the store, and look the account
// up by device id. Where reads decide later writes, a Transaction spans them and an early return
// rolls everything back. setStepRule and setHandler plug in behaviour per business code; they take
// no lock, so they belong before requests are served.
constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kCardYears = 3;

Error badRequest(std::string why) { return fail(codes::kBadRequest, std::move(why)); }

// The state of one ladder step for an account: what it stored, else the setting.
int stepStatus(Store::Session& session, std::int64_t accountId, const std::string& code, const WithdrawStep& step) {
    auto q = session.query(
        "SELECT status FROM withdraw_steps WHERE account_id = ?1 AND business_code = ?2 AND step_id = ?3");
    q.bind(1, accountId).bind(2, code).bind(3, step.id);
    return q.step() ? static_cast<int>(q.int64(0)) : step.status;
}

// One bound row of this wallet type is enough; apply uses this for wallets that are neither e-mail
// nor card.
bool hasBoundWallet(Store::Session& session, std::int64_t accountId, std::string_view wallet) {
    auto q = session.query("SELECT 1 FROM withdraw_accounts WHERE account_id = ?1 AND withdraw_type = ?2 LIMIT 1");
    q.bind(1, accountId).bind(2, wallet);
    return q.step();
}

// Random decimal digits from the system's random source.
std::string randomDigits(std::size_t count) {
    std::string out;
    unsigned char byte = 0;
    while (out.size() < count) {
        if (RAND_bytes(&byte, 1) != 1) throw std::runtime_error("random source failed");
        // Bytes 0 to 249 give each digit exactly 25 times. Bytes 250 to 255 would favour the
        // digits 0 to 5, so they are dropped and another byte is drawn.
        if (byte < 250) out.push_back(static_cast<char>('0' + byte % 10));  // 250 keeps the digits even
    }
    return out;
}

// A 16-digit card number whose last digit is its Luhn check digit.
std::string newCardNumber() {
    std::string number = randomDigits(15);
    // The first digit is replaced before the sum is taken; changing it later would make the check
    // digit wrong.
    number.front() = '4';
    int sum = 0;
    for (std::size_t i = 0; i < number.size(); ++i) {
        int d = number[number.size() - 1 - i] - '0';
        // i counts from the right of the 15 digits. The check digit will be appended to their
        // right, so the last of them is the first to be doubled. Subtracting 9 from a two-digit
        // product equals adding its digits: 7 doubles to 14, which counts as 5.
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
    }
    // The check digit lifts the sum to a multiple of 10. A 4 followed by fourteen zeros has the 4
    // at i = 14, where it doubles to 8, so the check digit is 2. The outer % 10 turns the 10 that
    // a sum of 70 would give into 0.
    number.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
    return number;
}

// One row of withdraw_applications in memory. transferMs is empty until setTransferStatus has
// stored a time, because apply inserts the row without one.
struct Application {
    std::int64_t id = 0;
    std::string businessCode;
    std::int64_t stepId = 0;
    std::int64_t amount = 0;
    std::string withdrawType;
    std::string currency;
    int transferStatus = 0;
    std::optional<std::int64_t> transferMs;
    std::int64_t createdMs = 0;
};

// The account's applications, newest first, of `codes` (empty: all).
std::vector<Application> readApplications(Store::Session& session, std::int64_t accountId,
                                          const std::set<std::string>& codes) {
    // The SQL text stays the same whatever codes are wanted, so one cached statement serves every
    // call and the codes are filtered while reading. The id breaks ties between applications
    // created in the same millisecond, which keeps the order stable.
    auto q = session.query(
        "SELECT id, business_code, step_id, amount, withdraw_type, currency, transfer_status, transfer_ms, "
        "created_ms FROM withdraw_applications WHERE account_id = ?1 ORDER BY created_ms DESC, id DESC");
    q.bind(1, accountId);
    std::vector<Application> out;
    while (q.step()) {
        Application a;
        a.id = q.int64(0);
        a.businessCode = q.text(1);
        if (!codes.empty() && !codes.count(a.businessCode)) continue;
        a.stepId = q.int64(2);
        a.amount = q.int64(3);
        a.withdrawType = q.text(4);
        a.currency = q.text(5);
        a.transferStatus = static_cast<int>(q.int64(6));
        if (!q.isNull(7)) a.transferMs = q.int64(7);
        a.createdMs = q.int64(8);
        out.push_back(std::move(a));
    }
    return out;
}

// Rows come in the order they were bound, as ids grow with each insert. The caller passes its own
// session, so the account lookup and this read happen under one lock.
Json accountsJson(Store::Session& session, std::int64_t accountId) {
    auto q = session.query(
        "SELECT withdraw_type, payee_account, payee_name FROM withdraw_accounts WHERE account_id = ?1 ORDER BY id");
    q.bind(1, accountId);
    Json list = Json::array();
    while (q.step()) {
        Json exts;
        exts["payeeName"] = q.text(2);
        exts["payeeAccount"] = q.text(1);
        Json entry;
        entry["withdrawType"] = q.text(0);
        entry["exts"] = std::move(exts);
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

// IF NOT EXISTS lets this run again on an existing database, but it also means that an edited
// column list does not change a table that is already there. The foreign keys point at
// accounts(id), so that table has to exist before rows are inserted here. The CHECK on amount
// repeats in the database the positive-amount rule that apply enforces.
void WithdrawService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS withdraw_accounts (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            withdraw_type TEXT NOT NULL,
            payee_account TEXT NOT NULL,
            payee_name TEXT NOT NULL,
            created_ms INTEGER NOT NULL,
            UNIQUE (account_id, withdraw_type, payee_account, payee_name)
        );
        CREATE TABLE IF NOT EXISTS withdraw_applications (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            business_code TEXT NOT NULL,
            step_id INTEGER NOT NULL,
            amount INTEGER NOT NULL CHECK (amount > 0),
            withdraw_type TEXT NOT NULL,
            currency TEXT NOT NULL,
            transfer_status INTEGER NOT NULL DEFAULT 0,
            transfer_ms INTEGER,
            created_ms INTEGER NOT NULL
        );
        CREATE INDEX IF NOT EXISTS withdraw_applications_account ON withdraw_applications(account_id, created_ms);
        CREATE TABLE IF NOT EXISTS withdraw_steps (
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            business_code TEXT NOT NULL,
            step_id INTEGER NOT NULL,
            status INTEGER NOT NULL,
            PRIMARY KEY (account_id, business_code, step_id)
        );
        CREATE TABLE IF NOT EXISTS credit_cards (
            account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            card_number TEXT NOT NULL,
            expiry TEXT NOT NULL,
            cvc TEXT NOT NULL,
            created_ms INTEGER NOT NULL
        );
    )sql");
}

void WithdrawService::setStepRule(std::string businessCode, StepRule rule) {
    m_stepRules[std::move(businessCode)] = std::move(rule);
}

// Finds the state of a step for one account. Without a rule for the business code, the stored
// status or else the configured one applies. With a rule, a stored status still wins, so a step
// that apply has marked 2 stays 2 whatever the rule would compute.
int WithdrawService::stepState(Store::Session& session, const Account& account, const std::string& code,
                               const WithdrawStep& step, const ApiRequest& request) const {
    auto rule = m_stepRules.find(code);
    if (rule == m_stepRules.end() || !rule->second) return stepStatus(session, account.id, code, step);
    // The status of -1 is a marker: stepStatus returns the given step's status when no row is
    // stored, so a negative result means that nothing is stored and the rule has to decide.
    const int stored = stepStatus(session, account.id, code, WithdrawStep{step.amount, step.id, -1});
    return stored >= 0 ? stored : rule->second(session, account, step, request);
}

// The route lambdas capture this, so the service must outlive the router's use of them.
void WithdrawService::registerRoutes(Router& router) {
    router.add(Service::Game, "GET", "/api/game/withdraw/list", [this](const ApiRequest& r) { return list(r); });
    router.add(Service::Game, "POST", "/api/game/withdraw/apply", [this](const ApiRequest& r) { return apply(r); });
    router.add(Service::Pay, "POST", "/api/withdraw_account", [this](const ApiRequest& r) { return accountList(r); });
    router.add(Service::Pay, "POST", "/api/withdraw_account/bind", [this](const ApiRequest& r) { return bind(r); });
    router.add(Service::Pay, "POST", "/api/withdraw_account/creditCardInfo",
               [this](const ApiRequest& r) { return creditCard(r); });
    router.add(Service::Pay, "POST", "/api/pointsWithdraw/withdrawRecord",
               [this](const ApiRequest& r) { return records(r); });
    router.add(Service::Account, "POST", "/api/account/bindEmail",
               [this](const ApiRequest& r) { return bindEmail(r); });
}

// Sums the amounts applied for under one business code. Statuses 3 and 4 are left out, so moving
// an application to either of them lowers the sum again. COALESCE is needed because SUM over no
// rows is NULL. The caller passes its session, which allows use inside a handler that already runs
// under the store's lock.
std::int64_t WithdrawService::appliedUnits(Store::Session& session, std::int64_t accountId,
                                           std::string_view businessCode) {
    auto q = session.query(
        "SELECT COALESCE(SUM(amount), 0) FROM withdraw_applications WHERE account_id = ?1 AND business_code = ?2 "
        "AND transfer_status NOT IN (3, 4)");
    q.bind(1, accountId).bind(2, businessCode);
    return q.step() ? q.int64(0) : 0;
}

// Leaves out the same statuses as appliedUnits, so the count and the sum describe the same set of
// applications; a change to one filter belongs in the other too.
std::int64_t WithdrawService::appliedCount(Store::Session& session, std::int64_t accountId,
                                           std::string_view businessCode) {
    auto q = session.query(
        "SELECT COUNT(*) FROM withdraw_applications WHERE account_id = ?1 AND business_code = ?2 "
        "AND transfer_status NOT IN (3, 4)");
    q.bind(1, accountId).bind(2, businessCode);
    return q.step() ? q.int64(0) : 0;
}

// The handler runs inside apply, with the store locked and a transaction open. It must work
// through the session in its WithdrawCall: opening another one would wait for a mutex its own
// thread holds, and SQLite does not nest BEGIN. Setting a code again replaces its earlier handler.
void WithdrawService::setHandler(std::string businessCode, WithdrawHandler handler) {
    m_handlers[std::move(businessCode)] = std::move(handler);
}

ApiReply WithdrawService::list(const ApiRequest& request) {
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    Json ladders = Json::array();
    for (const WithdrawLadder& ladder : request.settings->withdraw.ladders) {
        Json amounts = Json::array();
        for (const WithdrawStep& step : ladder.steps) {
            Json entry;
            entry["amount"] = amountJson(step.amount);
            entry["id"] = step.id;
            // The same state function decides in apply, so a step listed here as 1 is one that
            // apply would accept at that moment as far as the step state goes.
            entry["status"] = stepState(session, *account, ladder.businessCode, step, request);
            amounts.push_back(std::move(entry));
        }
        Json entry;
        entry["businessCode"] = ladder.businessCode;
        entry["amounts"] = std::move(amounts);
        ladders.push_back(std::move(entry));
    }
    return ApiReply::success(std::move(ladders));
}

// Turns a request into one stored application. The body is checked before the store is locked;
// then the wallet, the ladder step, the single limit and the day's total are checked inside one
// transaction, so no other session can add an application between the checks and the insert. The
// business code's handler comes last before the insert, once the general checks have passed. Each
// failure returns before commit, which undoes whatever was written.
ApiReply WithdrawService::apply(const ApiRequest& request) {
    const nlohmann::json& data = request.data();
    const Settings& settings = *request.settings;

    auto amountIt = data.find("amount");
    if (amountIt == data.end() || !amountIt->is_number() ||
        (amountIt->is_number_float() && !std::isfinite(amountIt->get<double>())))
        return ApiReply::failure(badRequest("\"amount\" must be a positive JSON number"));
    auto units = amountFromJson(*amountIt);
    if (!units) return ApiReply::failure(units.error());
    if (*units <= 0) return ApiReply::failure(badRequest("\"amount\" must be a positive JSON number"));

    auto code = requireText(data, "businessCode");
    if (!code) return ApiReply::failure(code.error());
    if (!isBusinessCode(*code)) return ApiReply::failure(badRequest("unknown business code"));
    auto idIt = data.find("id");
    // The unsigned test has to come before the signed reads. A value such as 18446744073709551615
    // would turn into -1 when read as int64 and pass both range tests.
    if (idIt == data.end() || !idIt->is_number_integer() ||
        (idIt->is_number_unsigned() && idIt->get<std::uint64_t>() > 2147483647u) ||
        idIt->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
        idIt->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
        return ApiReply::failure(badRequest("\"id\" must be a 32-bit integer"));
    const std::int64_t stepId = idIt->get<std::int64_t>();
    auto wallet = requireText(data, "withdrawType");
    if (!wallet) return ApiReply::failure(wallet.error());

    Store::Session session = m_store.session();
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const auto currency = AccountService::currencyOf(settings, *account);

    // An empty wallet is treated like an e-mail wallet and needs the account's e-mail. The card
    // wallet depends on the currency alone, and the remaining wallets need a row stored by bind.
    if (wallet->empty() || isEmailWallet(*wallet)) {
        if (account->email.empty()) return ApiReply::failure(fail("no e-mail is bound to this account"));
    } else if (*wallet == kCardWallet) {
        if (currency.first != "USD") return ApiReply::failure(fail("card payouts are for USD accounts only"));
    } else if (!hasBoundWallet(session, account->id, *wallet)) {
        return ApiReply::failure(fail("no account of this wallet is bound"));
    }

    const WithdrawLadder* ladder = settings.findLadder(*code);
    // A code without a ladder skips the step checks, so its step id is stored as sent and its
    // amount is held only by the limits below and by its handler.
    if (ladder) {
        const WithdrawStep* step = nullptr;
        for (const auto& s : ladder->steps)
            if (s.id == stepId) step = &s;
        if (!step) return ApiReply::failure(fail(kStepTaken, "no such step in the ladder"));
        // Only state 1 may be withdrawn. A successful application stores 2, so repeating the
        // request for the same step ends here.
        if (stepState(session, *account, *code, *step, request) != 1)
            return ApiReply::failure(fail(kStepTaken, "the step is not withdrawable"));
        if (*units != step->amount) return ApiReply::failure(fail(kLimit, "the amount is not the step's amount"));
    }
    if (*units > settings.withdraw.maxAmount)
        return ApiReply::failure(fail(kLimit, "the amount is above the limit of one application"));

    // Start of the current UTC day. At 90000000 ms the remainder is 3600000, giving 86400000. The
    // second modulo matters before 1970: at -1 the plain remainder is -1 and would give 0, a later
    // moment, while this form gives -86400000.
    const std::int64_t dayStart = request.nowMs - ((request.nowMs % kDayMs) + kDayMs) % kDayMs;
    // This sum runs over all business codes of the account, unlike appliedUnits, which looks at
    // one.
    auto day = session.query(
        "SELECT COALESCE(SUM(amount), 0) FROM withdraw_applications WHERE account_id = ?1 AND created_ms >= ?2 "
        "AND transfer_status NOT IN (3, 4)");
    day.bind(1, account->id).bind(2, dayStart);
    std::int64_t today = day.step() ? day.int64(0) : 0;
    std::int64_t total = 0;
    // A false result from addAmounts counts as over the limit, and total is then not looked at.
    // Reaching the limit exactly is allowed: with a daily total of 5000 and 3000 already applied
    // for, 2000 passes and 2001 is refused.
    if (!addAmounts(today, *units, total) || total > settings.withdraw.dailyTotal)
        return ApiReply::failure(fail(kTotalLimit, "the day's total would be above the limit"));
    if (auto handler = m_handlers.find(*code); handler != m_handlers.end()) {
        WithdrawCall call{session, request, *account, stepId, *units};
        // Returning the handler's error leaves the transaction uncommitted, so rows the handler
        // wrote through the session are rolled back with it.
        if (auto st = handler->second(call); !st) return ApiReply::failure(st.error());
    }

    // transfer_status is left to its column default of 0, the value the reply reports. The
    // currency is stored with the row, so later reads of the application do not depend on the
    // account's current one.
    auto insert = session.query(
        "INSERT INTO withdraw_applications (account_id, business_code, step_id, amount, withdraw_type, currency, "
        "created_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.bind(1, account->id)
        .bind(2, *code)
        .bind(3, stepId)
        .bind(4, *units)
        .bind(5, *wallet)
        .bind(6, currency.first)
        .bind(7, request.nowMs);
    insert.run();
    // Read before the step is marked, because an insert into withdraw_steps would replace the
    // connection's last row id.
    const std::int64_t applicationId = session.lastInsertId();
    if (ladder) {
        // The upsert is needed because a row for this step may exist already with status 1.
        // setTransferStatus does not touch this table, so the step stays at 2 even when the
        // application moves to 3 or 4.
        auto mark = session.query(
            "INSERT INTO withdraw_steps (account_id, business_code, step_id, status) VALUES (?1, ?2, ?3, 2) "
            "ON CONFLICT (account_id, business_code, step_id) DO UPDATE SET status = 2");
        mark.bind(1, account->id).bind(2, *code).bind(3, stepId);
        mark.run();
    }
    tx.commit();
    return ApiReply::success({{"id", applicationId}, {"transferStatus", 0}});
}

ApiReply WithdrawService::accountList(const ApiRequest& request) {
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    return ApiReply::success(accountsJson(session, account->id));
}

// Binds a payout account. Binding the same wallet, payee and name again succeeds without a second
// row. A missing or null payeeName is stored as an empty text, and the name is part of what makes
// two bindings the same.
ApiReply WithdrawService::bind(const ApiRequest& request) {
    const nlohmann::json& data = request.data();
    auto wallet = requireText(data, "withdrawType");
    if (!wallet) return ApiReply::failure(wallet.error());
    auto extsIt = data.find("exts");
    if (extsIt == data.end() || !extsIt->is_object())
        return ApiReply::failure(badRequest("\"exts\" must be an object"));
    auto payee = requireText(*extsIt, "payeeAccount");
    if (!payee) return ApiReply::failure(payee.error());
    std::string name;
    if (auto it = extsIt->find("payeeName"); it != extsIt->end() && !it->is_null()) {
        if (!it->is_string()) return ApiReply::failure(badRequest("\"payeeName\" must be a text"));
        name = it->get<std::string>();
    }
    if (auto st = checkPayee(*wallet, *payee, name); !st) return ApiReply::failure(st.error());

    Store::Session session = m_store.session();
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    auto same = session.query(
        "SELECT 1 FROM withdraw_accounts WHERE account_id = ?1 AND withdraw_type = ?2 AND payee_account = ?3 AND "
        "payee_name = ?4");
    same.bind(1, account->id).bind(2, *wallet).bind(3, *payee).bind(4, name);
    // Looking for an identical row comes before the limit, so an account that has reached the
    // limit can still repeat an existing binding. With maxAccounts at 5, a new binding is refused
    // once five rows exist.
    if (!same.step()) {
        auto count = session.query("SELECT COUNT(*) FROM withdraw_accounts WHERE account_id = ?1");
        count.bind(1, account->id);
        const std::int64_t bound = count.step() ? count.int64(0) : 0;
        if (bound >= request.settings->withdraw.maxAccounts)
            return ApiReply::failure(fail(kBindLimit, "no more payout accounts may be bound"));
        auto insert = session.query(
            "INSERT INTO withdraw_accounts (account_id, withdraw_type, payee_account, payee_name, created_ms) "
            "VALUES "
            "(?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, account->id).bind(2, *wallet).bind(3, *payee).bind(4, name).bind(5, request.nowMs);
        insert.run();
    }
    tx.commit();
    return ApiReply::success({{"withdrawType", *wallet}});
}

// Returns the account's card, creating it on the first call. The lookup and the insert share one
// transaction, and account_id is the table's primary key, so an account keeps one card and later
// calls show the same number, expiry and cvc.
ApiReply WithdrawService::creditCard(const ApiRequest& request) {
    Store::Session session = m_store.session();
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    if (AccountService::currencyOf(*request.settings, *account).first != "USD")
        return ApiReply::failure(fail("the virtual card is for USD accounts only"));

    auto card = session.query("SELECT card_number, expiry, cvc FROM credit_cards WHERE account_id = ?1");
    card.bind(1, account->id);
    std::string number, expiry, cvc;
    if (card.step()) {
        number = card.text(0);
        expiry = card.text(1);
        cvc = card.text(2);
    } else {
        number = newCardNumber();
        cvc = randomDigits(3);
        // The span is 1095 days, so a leap day inside it makes the result one day earlier than the
        // same calendar date three years on. The text is stored, so it does not move with later
        // calls.
        expiry = formatUtc(request.nowMs + kCardYears * 365 * kDayMs).substr(0, 10);
        auto insert = session.query(
            "INSERT INTO credit_cards (account_id, card_number, expiry, cvc, created_ms) VALUES (?1, ?2, ?3, ?4, "
            "?5)");
        insert.bind(1, account->id).bind(2, number).bind(3, expiry).bind(4, cvc).bind(5, request.nowMs);
        insert.run();
    }
    // Only applications to the card wallet with transfer status 2 count towards the amount shown.
    auto paid = session.query(
        "SELECT COALESCE(SUM(amount), 0) FROM withdraw_applications WHERE account_id = ?1 AND withdraw_type = ?2 "
        "AND transfer_status = 2");
    paid.bind(1, account->id).bind(2, kCardWallet);
    const std::int64_t total = paid.step() ? paid.int64(0) : 0;
    tx.commit();

    char cardId[24];
    // The id is padded to at least ten digits: account 42 gives PP0000000042. The longest 64-bit
    // id takes 20 characters with its sign, so with the prefix and the final zero byte 23 of the
    // 24 bytes are used.
    std::snprintf(cardId, sizeof cardId, "PP%010lld", static_cast<long long>(account->id));
    Json data;
    data["amount"] = formatAmount(total);
    data["cardNumber"] = number;
    data["cvc"] = cvc;
    data["expiry"] = expiry;
    data["ppCardId"] = cardId;
    return ApiReply::success(std::move(data));
}

ApiReply WithdrawService::records(const ApiRequest& request) {
    auto sysCode = requireText(request.data(), "sysCode");
    if (!sysCode) return ApiReply::failure(sysCode.error());
    std::set<std::string> codes;
    for (auto& code : splitCodes(*sysCode)) {
        if (!isBusinessCode(code)) return ApiReply::failure(badRequest("unknown business code in \"sysCode\""));
        codes.insert(std::move(code));
    }
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const auto currency = AccountService::currencyOf(*request.settings, *account);

    Json beans = Json::array();
    std::int64_t total = 0;
    // readApplications takes an empty set to mean all codes, so without this test a sysCode that
    // names no code would list every application instead of none.
    if (!codes.empty()) {
        for (const Application& a : readApplications(session, account->id, codes)) {
            addAmounts(total, a.amount, total);
            Json bean;
            bean["amount"] = formatAmount(a.amount);
            // The check states, remarks and reward type are fixed values with no column behind
            // them; the rest of the entry comes from the stored row.
            bean["autoCheckStatus"] = 0;
            bean["ctime"] = formatUtc(a.createdMs);
            bean["manualCheckStatus"] = 0;
            bean["remark"] = "";
            bean["rewardType"] = 0;
            bean["transferRemark"] = "";
            bean["transferStatus"] = a.transferStatus;
            bean["transferTime"] = a.transferMs ? formatUtc(*a.transferMs) : std::string();
            bean["withdrawType"] = a.withdrawType;
            beans.push_back(std::move(bean));
        }
    }
    Json data;
    data["amountTotal"] = formatAmount(total);
    data["beanList"] = std::move(beans);
    data["currency"] = currency.first;
    data["symbol"] = currency.second;
    return ApiReply::success(std::move(data));
}

ApiReply WithdrawService::bindEmail(const ApiRequest& request) {
    auto email = requireText(request.data(), "email");
    if (!email) return ApiReply::failure(email.error());
    if (!isEmail(*email)) return ApiReply::failure(badRequest("\"email\" is not an e-mail address"));
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    // Overwrites any earlier address. The single UPDATE commits by itself, so no Transaction is
    // needed. apply reads this address when it decides whether an e-mail payout is possible.
    auto q = session.query("UPDATE accounts SET email = ?1 WHERE id = ?2");
    q.bind(1, *email).bind(2, account->id);
    q.run();
    return ApiReply::success(nullptr);
}

// Lists applications for a device id given directly instead of through a request. Unlike records,
// an empty list of codes returns the applications of all codes. Codes are checked before the store
// is locked, and an unknown one is cut to 64 bytes in the error message.
Result<nlohmann::ordered_json> WithdrawService::applications(std::string_view deviceId,
                                                             const std::vector<std::string>& codes) {
    std::set<std::string> wanted;
    for (const auto& code : codes) {
        if (!isBusinessCode(code)) return badRequest("unknown business code \"" + code.substr(0, 64) + "\"");
        wanted.insert(code);
    }
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, deviceId);
    if (!account) return account.error();
    Json rows = Json::array();
    for (const Application& a : readApplications(session, account->id, wanted)) {
        Json row;
        row["id"] = a.id;
        row["businessCode"] = a.businessCode;
        row["stepId"] = a.stepId;
        row["amount"] = formatAmount(a.amount);
        row["withdrawType"] = a.withdrawType;
        row["currency"] = a.currency;
        row["transferStatus"] = a.transferStatus;
        row["ctime"] = formatUtc(a.createdMs);
        row["transferTime"] = a.transferMs ? formatUtc(*a.transferMs) : std::string();
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<nlohmann::ordered_json> WithdrawService::boundAccounts(std::string_view deviceId) {
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, deviceId);
    if (!account) return account.error();
    return accountsJson(session, account->id);
}

// Stores a new transfer status together with the time of the change, whichever status it is. Any
// status from 0 to 5 may follow any other. Moving to 3 or 4 takes the amount out of the applied
// sums and the day's total; moving back puts it in again.
Status WithdrawService::setTransferStatus(std::int64_t applicationId, int status, std::int64_t nowMs) {
    if (status < 0 || status > 5) return badRequest("a transfer status is 0 to 5");
    Store::Session session = m_store.session();
    auto q = session.query("UPDATE withdraw_applications SET transfer_status = ?1, transfer_ms = ?2 WHERE id = ?3");
    q.bind(1, status).bind(2, nowMs).bind(3, applicationId);
    q.run();
    // SQLite counts a matched row as changed even when its values stay the same, so zero means
    // that the id does not exist. The count belongs to the latest write on the connection, so it
    // is read in the same session.
    if (session.changes() == 0) return fail(codes::kNotFound, "no application " + std::to_string(applicationId));
    return Done{};
}

}  // namespace backend
