// SPDX-License-Identifier: MIT
#include "backend/prize_campaigns.h"

#include <openssl/rand.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "backend/accounts.h"
#include "backend/amount.h"
#include "backend/coins.h"
#include "backend/games.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Adds the "campaigns." prefix, so paths passed here start at the section's name.
// onlySettingMembers() does not go through here and is given the full path.
Error invalid(const std::string& where, const std::string& why) { return invalidSetting("campaigns." + where, why); }

// Readers of one member, each naming it on a refusal.
struct Section {
    // A reference, not a copy: the JSON object must outlive the Section.
    const Json& object;
    std::string where;

    // Null means the member is absent. A member whose value is JSON null gives a pointer to that
    // null, which the readers below refuse for its type.
    const Json* member(const char* name) const {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }
    // Unlike the points mall's reader this one has no fallback: an absent member is refused just
    // like one of the wrong type. Both bounds are allowed values.
    Result<std::int64_t> integer(const char* name, std::int64_t min, std::int64_t max) const {
        const Json* v = member(name);
        if (!v || !v->is_number_integer()) return invalid(where + "." + name, "must be a whole number");
        const std::int64_t n = v->get<std::int64_t>();
        if (n < min || n > max) return invalid(where + "." + name, "is out of range");
        return n;
    }
    // Converts to amount units. Zero is allowed and means that this part of a prize is not given;
    // a negative value is refused, so the code that credits or records a prize need not expect
    // one.
    Result<std::int64_t> amount(const char* name) const {
        const Json* v = member(name);
        if (!v || !(v->is_number() || v->is_string()))
            return invalid(where + "." + name, "must be a number or a decimal text");
        auto units = amountFromJson(*v);
        if (!units) return invalid(where + "." + name, units.error().message);
        if (*units < 0) return invalid(where + "." + name, "must not be negative");
        return *units;
    }
    // The member must be present, but an empty text is accepted.
    Result<std::string> text(const char* name) const {
        const Json* v = member(name);
        if (!v || !v->is_string()) return invalid(where + "." + name, "must be a text");
        return v->get<std::string>();
    }
};

// Unwraps a Result into a new variable or returns its error from the enclosing function. It
// expands to several statements that declare both var and var_r, so it needs a braced block, a
// name not yet used there, and a function whose return type can be made from an Error. After an if
// without braces only its first statement would be conditional.
#define PRIZE_TRY(var, expr)              \
    auto var##_r = (expr);                \
    if (!var##_r) return var##_r.error(); \
    auto var = std::move(var##_r).value()

// The pointer leads into campaigns, which has to outlive its use. A missing section is an error
// here, not a set of defaults.
Result<const Json*> sectionOf(const Json& campaigns, const char* name) {
    auto it = campaigns.find(name);
    if (it == campaigns.end() || !it->is_object()) return invalid(name, "must be an object");
    return &*it;
}

// Each member is required except cashByCurrency. Coin, cash and sysCode must be given whichever
// kind rewardType selects, even if one of them then goes unused.
Result<PrizeSettings::Envelope> readEnvelope(const Json& campaigns) {
    PRIZE_TRY(object, sectionOf(campaigns, "newUserEnvelope"));
    if (auto st = onlySettingMembers(
            *object, "campaigns.newUserEnvelope",
            {"rewardType", "cash", "cashByCurrency", "coin", "sysCode", "video", "withdrawType", "withdrawTypeIcon"});
        !st)
        return st.error();
    Section s{*object, "newUserEnvelope"};
    PrizeSettings::Envelope e;
    // The range is that of a 32-bit int, so the cast below loses nothing. Any such number is
    // accepted: 1 makes a cash envelope and every other value a coin envelope.
    PRIZE_TRY(rewardType, s.integer("rewardType", -2147483648LL, 2147483647LL));
    e.rewardType = static_cast<int>(rewardType);
    PRIZE_TRY(cash, s.amount("cash"));
    e.cash = cash;
    // The member names are the currency codes themselves, so there is no fixed list to check them
    // against. A second Section reads them, so that a bad amount is reported under its currency,
    // as in newUserEnvelope.cashByCurrency.BRL.
    if (const Json* byCurrency = s.member("cashByCurrency")) {
        if (!byCurrency->is_object()) return invalid("newUserEnvelope.cashByCurrency", "must be an object");
        Section currencies{*byCurrency, "newUserEnvelope.cashByCurrency"};
        for (const auto& [currency, value] : byCurrency->items()) {
            PRIZE_TRY(amount, currencies.amount(currency.c_str()));
            e.cashByCurrency.emplace(currency, amount);
        }
    }
    PRIZE_TRY(coin, s.amount("coin"));
    e.coin = coin;
    PRIZE_TRY(sysCode, s.text("sysCode"));
    e.sysCode = std::move(sysCode);
    PRIZE_TRY(video, s.integer("video", 0, 1));
    e.video = static_cast<int>(video);
    PRIZE_TRY(withdrawType, s.text("withdrawType"));
    e.withdrawType = std::move(withdrawType);
    PRIZE_TRY(icon, s.text("withdrawTypeIcon"));
    e.withdrawTypeIcon = std::move(icon);
    return e;
}

// Reads the wheel and its slices in the order listed. That order matters: pick() answers a
// position in this list, and wheelInfo() sends the slices in the same order.
Result<PrizeSettings::Wheel> readWheel(const Json& campaigns) {
    PRIZE_TRY(object, sectionOf(campaigns, "newLuckyWheel"));
    if (auto st = onlySettingMembers(*object, "campaigns.newLuckyWheel", {"id", "sysCode", "dailyLimit", "slices"});
        !st)
        return st.error();
    Section s{*object, "newLuckyWheel"};
    PrizeSettings::Wheel w;
    PRIZE_TRY(id, s.integer("id", -2147483648LL, 2147483647LL));
    w.id = id;
    PRIZE_TRY(sysCode, s.text("sysCode"));
    w.sysCode = std::move(sysCode);
    // 0 is allowed and closes the wheel, since settleWheel() refuses once the day's count has
    // reached the limit.
    PRIZE_TRY(dailyLimit, s.integer("dailyLimit", 0, 1000000));
    w.dailyLimit = dailyLimit;
    const Json* slices = s.member("slices");
    // The list may be empty or have only zero weights; loading accepts that and settleWheel()
    // refuses the spin instead.
    if (!slices || !slices->is_array()) return invalid("newLuckyWheel.slices", "must be a list");
    for (std::size_t i = 0; i < slices->size(); ++i) {
        const Json& row = (*slices)[i];
        const std::string where = "newLuckyWheel.slices." + std::to_string(i);
        if (!row.is_object()) return invalid(where, "must be an object");
        if (auto st = onlySettingMembers(row, "campaigns." + where,
                                         {"id", "title", "rate", "type", "weight", "coin", "cash"});
            !st)
            return st.error();
        Section r{row, where};
        PrizeSettings::Slice slice;
        PRIZE_TRY(sliceId, r.integer("id", -2147483648LL, 2147483647LL));
        slice.id = sliceId;
        PRIZE_TRY(title, r.text("title"));
        slice.title = std::move(title);
        const Json* rate = r.member("rate");
        // The rate is passed on to the client by wheelInfo() and plays no part in the draw, which
        // goes by weight.
        if (!rate || !rate->is_number() || !std::isfinite(rate->get<double>()))
            return invalid(where + ".rate", "must be a number");
        slice.rate = rate->get<double>();
        PRIZE_TRY(type, r.integer("type", 1, 64));
        slice.type = type;
        // Weight 0 keeps a slice visible on the wheel but never drawn. The upper bound keeps the
        // sum in settleWheel() far from overflow: it would take more than nine thousand million
        // slices to fill 64 bits.
        PRIZE_TRY(weight, r.integer("weight", 0, 1000000000));
        slice.weight = weight;
        PRIZE_TRY(coin, r.amount("coin"));
        slice.coin = coin;
        PRIZE_TRY(cash, r.amount("cash"));
        slice.cash = cash;
        w.slices.push_back(std::move(slice));
    }
    return w;
}

// An addCoin or a dailyLimit of 0 is valid: gift boxes are then still settled, but pay nothing.
Result<PrizeSettings::Christmas> readChristmas(const Json& campaigns) {
    PRIZE_TRY(object, sectionOf(campaigns, "christmas"));
    if (auto st = onlySettingMembers(*object, "campaigns.christmas", {"sysCode", "addCoin", "dailyLimit"}); !st)
        return st.error();
    Section s{*object, "christmas"};
    PrizeSettings::Christmas c;
    PRIZE_TRY(sysCode, s.text("sysCode"));
    c.sysCode = std::move(sysCode);
    PRIZE_TRY(addCoin, s.amount("addCoin"));
    c.addCoin = addCoin;
    PRIZE_TRY(dailyLimit, s.integer("dailyLimit", 0, 1000000));
    c.dailyLimit = dailyLimit;
    return c;
}

// Reads the settings into the caller's storage and returns a reference to it, so the storage must
// live as long as the result or any part taken from it. That is why callers declare it as a named
// local and not as a temporary.
const PrizeSettings& prizesOf(const ApiRequest& request, PrizeSettings& storage) {
    // The settings were checked when they were loaded; a refusal here is a fault of that check.
    auto read = readPrizeSettings(request.settings->campaigns);
    if (!read) throw std::logic_error(read.error().message);
    storage = std::move(read).value();
    return storage;
}

// Draws a number from 0 to bound - 1, each equally likely. The bound must be above 0, as the
// remainder is undefined for 0.
std::int64_t randomBelow(std::int64_t bound) {
    std::uint64_t value = 0;
    // Values from the limit up are drawn again, because a plain remainder would favour the low
    // results. In one byte with bound 10, 255 % 10 is 5 and the limit 250: 250 to 255 are redrawn,
    // and each result keeps exactly 25 of the remaining values.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % static_cast<std::uint64_t>(bound);
    do {
        // RAND_bytes returns 1 only on success. On anything else the draw is abandoned, since the
        // value may not be random.
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
            throw std::runtime_error("random source failed");
    } while (value >= limit);
    return static_cast<std::int64_t>(value % static_cast<std::uint64_t>(bound));
}

// One account's envelope as stored, with cash and coin in amount units. The rewardType decides
// which of the two is owed, and each kind has its own mark: coinTaken is set by takeCoin(),
// cashPaid by claimEnvelope().
struct EnvelopeRow {
    int rewardType = 1;
    std::int64_t cash = 0;
    std::int64_t coin = 0;
    int video = 0;
    bool coinTaken = false;
    bool cashPaid = false;
};

// Nothing means that no request has fixed the envelope yet. The columns are read by position, so
// the SELECT list and the indexes below must change together.
std::optional<EnvelopeRow> findEnvelope(Store::Session& session, std::int64_t accountId) {
    auto q = session.query(
        "SELECT reward_type, cash, coin, video, coin_taken, cash_paid FROM new_user_envelopes WHERE account_id = ?1");
    q.bind(1, accountId);
    if (!q.step()) return std::nullopt;
    EnvelopeRow row;
    row.rewardType = static_cast<int>(q.int64(0));
    row.cash = q.int64(1);
    row.coin = q.int64(2);
    row.video = static_cast<int>(q.int64(3));
    row.coinTaken = q.int64(4) != 0;
    row.cashPaid = q.int64(5) != 0;
    return row;
}

// The account's envelope, fixed from the settings at its first request, its
// cash in the account's currency.
EnvelopeRow envelopeFrom(const PrizeSettings::Envelope& rules, const std::string& currency) {
    EnvelopeRow row;
    // A currency that is listed wins even when its amount is 0; the general cash applies only to
    // currencies that are not listed. With cash 5 and {"BRL": 20}, a BRL account gets 20 and a THB
    // account 5.
    auto byCurrency = rules.cashByCurrency.find(currency);
    row.rewardType = rules.rewardType;
    row.cash = byCurrency != rules.cashByCurrency.end() ? byCurrency->second : rules.cash;
    row.coin = rules.coin;
    row.video = rules.video;
    return row;
}

// Returns the stored envelope or makes it now. Once stored, later changes to the settings or to
// the account's currency do not alter what is owed. The lookup and the insert need one transaction
// around them, as openEnvelope() gives them: otherwise two first requests could both find nothing,
// and the second insert would fail on the primary key.
EnvelopeRow envelopeOf(Store::Session& session, const Account& account, const PrizeSettings::Envelope& rules,
                       const std::string& currency, std::int64_t nowMs) {
    if (auto row = findEnvelope(session, account.id)) return *row;
    const EnvelopeRow made = envelopeFrom(rules, currency);
    auto q = session.query(
        "INSERT INTO new_user_envelopes (account_id, reward_type, cash, coin, video, coin_taken, cash_paid, "
        "created_ms) VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, ?6)");
    q.bind(1, account.id)
        .bind(2, static_cast<std::int64_t>(made.rewardType))
        .bind(3, made.cash)
        .bind(4, made.coin)
        .bind(5, static_cast<std::int64_t>(made.video))
        .bind(6, nowMs);
    q.run();
    // Reading the row back makes the first request answer from the same stored values as later
    // ones. The row was just inserted, so the result is not empty.
    return *findEnvelope(session, account.id);
}

// Counts per game code, so the wheel and the gift box use up their daily limits separately.
std::int64_t settlesToday(Store::Session& session, std::int64_t accountId, std::string_view gameCode,
                          std::int64_t day) {
    auto q =
        session.query("SELECT COUNT(*) FROM ad_rebate_ledger WHERE account_id = ?1 AND game_code = ?2 AND day = ?3");
    q.bind(1, accountId).bind(2, gameCode).bind(3, day);
    return q.step() ? q.int64(0) : 0;
}

// The day's bonus is only read here: neither the wheel nor the gift box adds to it, and a day
// without a row counts as 0.
std::int64_t dayBonus(Store::Session& session, std::int64_t accountId, std::int64_t day) {
    auto q = session.query("SELECT bonus FROM ad_rebate_days WHERE account_id = ?1 AND day = ?2");
    q.bind(1, accountId).bind(2, day);
    return q.step() ? q.int64(0) : 0;
}

// Adds the coins, if there are any, and returns the balance afterwards. An amount of 0 makes no
// ledger entry but still gives the balance, so callers can use this for prizes without coins.
Result<std::int64_t> credit(AdRebateCall& call, const std::string& sysCode, std::int64_t amount, const char* why) {
    if (amount > 0) {
        auto credited =
            CoinService::change(call.session, call.account.id, sysCode, call.gameCode, why, amount, call.request.nowMs);
        if (!credited) return credited.error();
    }
    return CoinService::balance(call.session, call.account.id, sysCode).coin;
}

// Spins the wheel on the server: checks the day's limit, draws a slice by weight, pays its coins
// at once and records its cash as a win still to be claimed. The client learns the result from
// wheelId and has no say in it.
Result<Json> settleWheel(AdRebateCall& call) {
    PrizeSettings storage;
    const PrizeSettings::Wheel& rules = prizesOf(call.request, storage).wheel;
    // With a limit of 3 the counts 0, 1 and 2 pass, and the fourth spin is refused before anything
    // is drawn or written.
    if (settlesToday(call.session, call.account.id, call.gameCode, call.day) >= rules.dailyLimit)
        return fail(codes::kRefused, "no more spins of the wheel today");
    std::int64_t total = 0;
    for (const auto& s : rules.slices) total += s.weight;
    // A total above 0 is needed twice: randomBelow() must not get 0, and pick() then surely finds
    // a slice, so its -1 never reaches the index below.
    if (total <= 0) return fail(codes::kRefused, "the wheel has no prize to draw");
    const int index = PrizeCampaignService::pick(rules.slices, randomBelow(total));
    const PrizeSettings::Slice& slice = rules.slices[static_cast<std::size_t>(index)];
    PRIZE_TRY(coin, credit(call, rules.sysCode, slice.coin, "new lucky wheel"));
    // The cash is not paid here. The win waits with paid 0 until claimWheelWin() finds it by its
    // amount, and a slice without cash leaves no row, in keeping with the table's check on cash.
    if (slice.cash > 0) {
        auto q = call.session.query(
            "INSERT INTO new_wheel_wins (account_id, slice_id, cash, paid, created_ms) VALUES (?1, ?2, ?3, 0, ?4)");
        q.bind(1, call.account.id).bind(2, slice.id).bind(3, slice.cash).bind(4, call.request.nowMs);
        q.run();
    }
    const std::int64_t bonus = dayBonus(call.session, call.account.id, call.day);
    // Done after credit(), because the settlement carries the balance that already includes the
    // prize, the same figure the reply gives.
    AdRebateService::recordSettle(call.session, call.account.id, call.gameCode, call.day, slice.coin, coin, 0, bonus,
                                  call.request.nowMs);
    Json data;
    data["wheelId"] = slice.id;
    data["addBonus"] = 0;
    data["addCoin"] = amountJson(slice.coin);
    data["bonus"] = amountJson(bonus);
    data["coin"] = amountJson(coin);
    // A later withdrawal has to ask for exactly this amount, or claimWheelWin() will not find the
    // win.
    data["withdrawAmount"] = amountJson(slice.cash);
    return data;
}

// Unlike the wheel, a gift box over the daily limit is not refused: it is settled with 0 coins and
// answers the unchanged balance. With a limit of 3, the fourth box of the day sees a count of 3
// and pays nothing.
Result<Json> settleChristmas(AdRebateCall& call) {
    PrizeSettings storage;
    const PrizeSettings::Christmas& rules = prizesOf(call.request, storage).christmas;
    const bool pays = settlesToday(call.session, call.account.id, call.gameCode, call.day) < rules.dailyLimit;
    const std::int64_t addCoin = pays ? rules.addCoin : 0;
    PRIZE_TRY(coin, credit(call, rules.sysCode, addCoin, "christmas gift box"));
    const std::int64_t bonus = dayBonus(call.session, call.account.id, call.day);
    // Recorded even when nothing was paid, with the coins actually given and not the amount in the
    // settings.
    AdRebateService::recordSettle(call.session, call.account.id, call.gameCode, call.day, addCoin, coin, 0, bonus,
                                  call.request.nowMs);
    Json data;
    data["addCoin"] = amountJson(addCoin);
    data["coin"] = amountJson(coin);
    data["addBonus"] = 0;
    data["bonus"] = amountJson(bonus);
    return data;
}

// Checks a cash-out of the envelope against its stored row and marks it paid. The work is done in
// the caller's session without a commit, so the mark belongs to whatever transaction the withdraw
// service has open.
Status claimEnvelope(WithdrawCall& call) {
    Store::Session& session = call.session;
    const Account& account = call.account;
    const std::int64_t units = call.amount;
    // A payout may be the envelope's first request (the daily-bonus page shows it too).
    PrizeSettings storage;
    const std::string currency = AccountService::currencyOf(*call.request.settings, account).first;
    const std::optional<EnvelopeRow> row =
        envelopeOf(session, account, prizesOf(call.request, storage).envelope, currency, call.request.nowMs);
    // Coin envelopes are refused here, as takeCoin() pays those. Since takeCoin() in turn passes
    // over cash envelopes, coinTaken needs no check.
    if (row->rewardType != 1 || row->cash <= 0)
        return fail(WithdrawService::kStepTaken, "no cash envelope is owed to this account");
    if (row->cashPaid) return fail(WithdrawService::kStepTaken, "the envelope has been withdrawn");
    // Compared with the amount fixed in the row, not with today's settings, so an envelope stays
    // payable at its original amount after the settings change.
    if (units != row->cash) return fail(WithdrawService::kLimit, "the amount is not the envelope's");
    auto q = session.query("UPDATE new_user_envelopes SET cash_paid = 1 WHERE account_id = ?1");
    q.bind(1, account.id);
    q.run();
    return Done{};
}

// Pays one recorded win. An application names only an amount, so the win is found by it, oldest
// first. Two unpaid wins of the same amount take two applications, each marking one row.
Status claimWheelWin(WithdrawCall& call) {
    Store::Session& session = call.session;
    const Account& account = call.account;
    const std::int64_t units = call.amount;
    const std::int64_t nowMs = call.request.nowMs;
    auto q = session.query(
        "SELECT id FROM new_wheel_wins WHERE account_id = ?1 AND paid = 0 AND cash = ?2 ORDER BY id LIMIT 1");
    q.bind(1, account.id).bind(2, units);
    if (!q.step()) {
        // This second query only chooses the refusal: kLimit when wins are waiting but none has
        // this amount, kStepTaken when there is nothing left to claim.
        auto any = session.query("SELECT 1 FROM new_wheel_wins WHERE account_id = ?1 AND paid = 0 LIMIT 1");
        any.bind(1, account.id);
        if (any.step()) return fail(WithdrawService::kLimit, "the amount is not a win of the wheel");
        return fail(WithdrawService::kStepTaken, "no win of the wheel is owed to this account");
    }
    const std::int64_t id = q.int64(0);
    // Marks by the win's own id. Marking by account and amount would settle all equal wins with a
    // single payout.
    auto mark = session.query("UPDATE new_wheel_wins SET paid = 1, paid_ms = ?2 WHERE id = ?1");
    mark.bind(1, id).bind(2, nowMs);
    mark.run();
    return Done{};
}

}  // namespace

// Reads all three sections and stops at the first fault. Each section is required, so a fault in
// one makes the whole set unreadable, also for the requests that use only another.
Result<PrizeSettings> readPrizeSettings(const Json& campaigns) {
    if (!campaigns.is_object()) return invalid("(root)", "must be an object");
    PrizeSettings s;
    PRIZE_TRY(envelope, readEnvelope(campaigns));
    s.envelope = std::move(envelope);
    PRIZE_TRY(wheel, readWheel(campaigns));
    s.wheel = std::move(wheel);
    PRIZE_TRY(christmas, readChristmas(campaigns));
    s.christmas = std::move(christmas);
    return s;
}

#undef PRIZE_TRY

// Finds the slice whose share of the running sum contains r, for r from 0 to the total weight less
// 1. With weights 5, 0 and 3, r 0 to 4 gives index 0 and r 5 to 7 gives index 2; index 1 is never
// chosen. The result is -1 when r reaches the total or no slice has weight.
int PrizeCampaignService::pick(const std::vector<PrizeSettings::Slice>& slices, std::int64_t r) {
    std::int64_t running = 0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        running += slices[i].weight;
        if (slices[i].weight > 0 && r < running) return static_cast<int>(i);
    }
    return -1;
}

// The envelope's primary key is the account, so an account can have just one, while wheel wins are
// one row each. A win's paid_ms stays null until it is claimed. The index matches the lookup of an
// account's unpaid wins in claimWheelWin().
void PrizeCampaignService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS new_user_envelopes (
            account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            reward_type INTEGER NOT NULL,
            cash INTEGER NOT NULL,
            coin INTEGER NOT NULL,
            video INTEGER NOT NULL,
            coin_taken INTEGER NOT NULL,
            cash_paid INTEGER NOT NULL,
            created_ms INTEGER NOT NULL
        );
        CREATE TABLE IF NOT EXISTS new_wheel_wins (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            slice_id INTEGER NOT NULL,
            cash INTEGER NOT NULL CHECK (cash > 0),
            paid INTEGER NOT NULL,
            paid_ms INTEGER,
            created_ms INTEGER NOT NULL
        );
        CREATE INDEX IF NOT EXISTS new_wheel_wins_account ON new_wheel_wins(account_id, paid);
    )sql");
}

// These routes show the campaigns and take the coin envelope. Spins, gift boxes and cash-outs come
// in through the two services that connect() hooks into.
void PrizeCampaignService::registerRoutes(Router& router) {
    router.add(Service::Game, "POST", "/api/new_user_envelope", [this](const ApiRequest& r) { return envelope(r); });
    router.add(Service::Game, "POST", "/api/new_user_envelope/take_coin",
               [this](const ApiRequest& r) { return takeCoin(r); });
    router.add(Service::Game, "GET", "/api/ad_rebate/wheel_info", [this](const ApiRequest& r) { return wheelInfo(r); });
}

// The wheel's code is registered with both services: the ad-rebate side settles a spin and the
// withdraw side pays out its cash. The handlers and row readers capture nothing of this object and
// work in the session they are given.
void PrizeCampaignService::connect(AdRebateService& adRebate, WithdrawService& withdraw, CampaignRows& rows) {
    adRebate.setHandler(kWheelCode, &settleWheel);
    adRebate.setHandler(kChristmasCode, &settleChristmas);
    withdraw.setHandler(kEnvelopeCode, &claimEnvelope);
    withdraw.setHandler(kWheelCode, &claimWheelWin);
    rows.add(kEnvelopeCode, [](Store::Session& session, const Account& account) -> Json {
        // Looks the envelope up without making it, so viewing the rows does not fix an account's
        // envelope. An account that has not asked for one yet gets null.
        auto row = findEnvelope(session, account.id);
        if (!row) return nullptr;
        Json out;
        out["rewardType"] = row->rewardType;
        out["cash"] = formatAmount(row->cash);
        out["coin"] = formatAmount(row->coin);
        out["video"] = row->video;
        out["coinTaken"] = row->coinTaken;
        out["cashPaid"] = row->cashPaid;
        return out;
    });
    rows.add(kWheelCode, [](Store::Session& session, const Account& account) -> Json {
        // Paid and unpaid wins are both listed, in the order they were won.
        auto q = session.query("SELECT slice_id, cash, paid FROM new_wheel_wins WHERE account_id = ?1 ORDER BY id");
        q.bind(1, account.id);
        Json wins = Json::array();
        while (q.step()) {
            Json win;
            win["sliceId"] = q.int64(0);
            win["cash"] = formatAmount(q.int64(1));
            win["paid"] = q.int64(2) != 0;
            wins.push_back(std::move(win));
        }
        Json out;
        out["wins"] = std::move(wins);
        return out;
    });
}

// Gives the daily-bonus page the envelope without storing it. Before the first request it shows
// what the present settings and currency would give; the amount is fixed only when envelopeOf()
// stores the row.
DailyBonusService::Envelope PrizeCampaignService::envelopeState(Store::Session& session, const Settings& settings,
                                                                const Account& account) {
    std::optional<EnvelopeRow> row = findEnvelope(session, account.id);
    if (!row) {
        auto read = readPrizeSettings(settings.campaigns);
        if (!read) throw std::logic_error(read.error().message);
        row = envelopeFrom(read->envelope, AccountService::currencyOf(settings, account).first);
    }
    // The first field tells whether this is a cash envelope. The last is true once either kind has
    // been collected, so the page need not know which mark applies.
    return DailyBonusService::Envelope{row->rewardType == 1, row->cash, row->video, row->cashPaid || row->coinTaken};
}

namespace {

// The caller's envelope, made at its first request, with the rules it was made by.
struct EnvelopeCall {
    // The order of these members matters: the transaction is built from the session, so the
    // session must be declared first, and it is then also destroyed last.
    Store::Session session;
    Store::Transaction tx;
    PrizeSettings prizes;
    std::optional<Account> account;
    EnvelopeRow row;

    explicit EnvelopeCall(Store& store) : session(store.session()), tx(session) {}
};

// Opens a transaction and finds or makes the caller's envelope in it. The commit is left to the
// route, so takeCoin() can add its credit and its mark to the same transaction. The object lives
// on the heap so that the session tx was built from stays in place when the result is handed over.
Result<std::unique_ptr<EnvelopeCall>> openEnvelope(Store& store, const ApiRequest& request) {
    auto call = std::make_unique<EnvelopeCall>(store);
    // The returned reference is not needed, since call->prizes is itself the storage that gets
    // filled.
    prizesOf(request, call->prizes);
    auto account = AccountService::require(call->session, request.caller.deviceId);
    if (!account) return account.error();
    call->account = std::move(account).value();
    const std::string currency = AccountService::currencyOf(*request.settings, *call->account).first;
    call->row = envelopeOf(call->session, *call->account, call->prizes.envelope, currency, request.nowMs);
    return call;
}

}  // namespace

ApiReply PrizeCampaignService::envelope(const ApiRequest& request) {
    auto call = openEnvelope(m_store, request);
    if (!call) return ApiReply::failure(call.error());
    EnvelopeCall& c = **call;
    // Committing is needed even though this route only shows the envelope: at the first request it
    // is what makes the new row last.
    c.tx.commit();
    // The withdraw type and its icon follow the present settings, whereas the amount, video and
    // rewardType come from the stored row.
    const PrizeSettings::Envelope& rules = c.prizes.envelope;
    const auto currency = AccountService::currencyOf(*request.settings, *c.account);
    Json data;
    // The exact decimal text: the client reads a number in either form.
    data["cash"] = formatAmount(c.row.rewardType == 1 ? c.row.cash : c.row.coin);
    data["currency"] = currency.first;
    data["withdrawType"] = rules.withdrawType;
    data["withdrawTypeIcon"] = rules.withdrawTypeIcon;
    data["video"] = c.row.video;
    data["rewardType"] = c.row.rewardType;
    return ApiReply::success(std::move(data));
}

// Pays a coin envelope once. A repeat, a cash envelope or one with no coins is not an error: it
// answers addCoin 0 and the present balance, so a client may safely ask again.
ApiReply PrizeCampaignService::takeCoin(const ApiRequest& request) {
    auto call = openEnvelope(m_store, request);
    if (!call) return ApiReply::failure(call.error());
    EnvelopeCall& c = **call;
    const std::string& sysCode = c.prizes.envelope.sysCode;
    std::int64_t addCoin = 0;
    if (c.row.rewardType != 1 && !c.row.coinTaken && c.row.coin > 0) {
        auto credited = CoinService::change(c.session, c.account->id, sysCode, kEnvelopeCode, "new-user envelope",
                                            c.row.coin, request.nowMs);
        if (!credited) return ApiReply::failure(credited.error());
        // The mark and the credit stand in one transaction. Committed apart, a failure between
        // them could pay the coins twice or mark them taken unpaid.
        auto mark = c.session.query("UPDATE new_user_envelopes SET coin_taken = 1 WHERE account_id = ?1");
        mark.bind(1, c.account->id);
        mark.run();
        addCoin = c.row.coin;
    }
    // Read after the credit in the same session, so the balance includes the coins just added.
    const std::int64_t coin = CoinService::balance(c.session, c.account->id, sysCode).coin;
    c.tx.commit();
    Json data;
    data["addCoin"] = amountJson(addCoin);
    data["coin"] = amountJson(coin);
    return ApiReply::success(std::move(data));
}

// Answers from the settings alone: no session is opened and no account is looked up. The coin and
// cash of a slice are not sent here; the client gets them in the reply to a spin.
ApiReply PrizeCampaignService::wheelInfo(const ApiRequest& request) {
    PrizeSettings storage;
    const PrizeSettings::Wheel& rules = prizesOf(request, storage).wheel;
    Json slices = Json::array();
    for (const auto& s : rules.slices) {
        Json slice;
        slice["id"] = s.id;
        slice["title"] = s.title;
        slice["rate"] = s.rate;
        slice["type"] = s.type;
        slice["weight"] = s.weight;
        slices.push_back(std::move(slice));
    }
    Json data;
    data["wheelRewards"] = std::move(slices);
    data["id"] = rules.id;
    return ApiReply::success(std::move(data));
}

}  // namespace backend
