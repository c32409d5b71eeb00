// SPDX-License-Identifier: MIT
#include "backend/invitation.h"

#include <charconv>
#include <limits>
#include <vector>

#include "backend/ad_rebate.h"
#include "backend/amount.h"
#include "backend/coins.h"
#include "backend/games.h"
#include "backend/withdraw.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Runs the invitation campaign: it binds a new account to its inviter, pays points for friends'
// ads and for new friends, and works out the cash awards for invitations. Bindings live in
// invitations and claimed points in invitation_coin_takes, while friends' ads are counted from the
// rows of ad_rebate_ledger. The pages and the payouts use the same helper functions, so what a
// page shows and what a claim or withdrawal accepts follow one calculation. Bindings are made at
// account creation, and the withdraw service calls back into the rules registered here before it
// pays.
constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kMaxPageSize = 100;
// These two strings are the coinType a client sends, the coin_type stored with a claim and the
// source passed on with the credit. Changing one would cut the new code off from claims already
// stored.
constexpr const char* kFriendAd = "friend_ad";
constexpr const char* kFriendInvite = "friend_invite";
// The coin code of the points the friend rebate credits.
constexpr const char* kCoinCode = "invitation_ad";

// One bound friend: id is the account's key in the tables, userId the number shown to clients, and
// boundMs the time of the binding.
struct Friend {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t boundMs = 0;
};

// A page number and size from the query or body: absent or out of range
// gives the default; sizes are capped so that a client cannot ask for all.
std::int64_t pageValue(const ApiRequest& request, const char* name, std::int64_t fallback) {
    std::int64_t v = 0;
    // A value in the query wins over the body. If it is there but unreadable, the default applies
    // and the body is not consulted.
    if (const std::string* text = request.queryValue(name)) {
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
        // The whole text must be a number: "10x" stops before the end and an overflowing number
        // sets ec, and both give the default.
        if (ec != std::errc() || end != text->data() + text->size()) return fallback;
    } else {
        const auto& data = request.data();
        auto it = data.find(name);
        if (it == data.end() || !it->is_number_integer()) return fallback;
        v = it->get<std::int64_t>();
    }
    // Page numbers and sizes start at 1, so 0 and negative values also give the default. pageOf
    // relies on this when it divides by the size.
    return v >= 1 ? v : fallback;
}

struct Page {
    std::int64_t offset = 0;
    std::int64_t size = 10;
};

// Turns a page number counted from 1 into a row offset: page 3 of size 10 skips (3 - 1) * 10 = 20
// rows. A requested size of 500 becomes 100, and the offset is computed from that capped size.
Page pageOf(const ApiRequest& request, const char* numName, const char* sizeName, std::int64_t defaultSize) {
    Page page;
    page.size = std::min(pageValue(request, sizeName, defaultSize), kMaxPageSize);
    const std::int64_t num = pageValue(request, numName, 1);
    // Tests by division whether the product would overflow, since the page number comes from the
    // client and may be close to the top of the range. Such a page gets the largest offset, which
    // lies past the last row and gives an empty list.
    page.offset = num - 1 > std::numeric_limits<std::int64_t>::max() / page.size
                      ? std::numeric_limits<std::int64_t>::max()
                      : (num - 1) * page.size;
    return page;
}

// Oldest binding first. The friend id breaks ties between equal times, so that a friend does not
// move between pages from one request to the next.
std::vector<Friend> friendsOf(Store::Session& session, std::int64_t accountId, std::int64_t limit,
                              std::int64_t offset) {
    auto q = session.query(
        "SELECT friend_account_id, bound_ms FROM invitations WHERE inviter_account_id = ?1 "
        "ORDER BY bound_ms, friend_account_id LIMIT ?2 OFFSET ?3");
    q.bind(1, accountId).bind(2, limit).bind(3, offset);
    std::vector<Friend> out;
    while (q.step()) {
        Friend f;
        f.id = q.int64(0);
        f.userId = AccountService::kUserIdBase + f.id;
        f.boundMs = q.int64(1);
        out.push_back(f);
    }
    return out;
}

// Counts ledger rows, one per ad, whatever amounts they carry. Without a day it counts the ads of
// all days.
std::int64_t adsOf(Store::Session& session, std::int64_t accountId, std::optional<std::int64_t> day) {
    auto q = day ? session.query("SELECT COUNT(*) FROM ad_rebate_ledger WHERE account_id = ?1 AND day = ?2")
                 : session.query("SELECT COUNT(*) FROM ad_rebate_ledger WHERE account_id = ?1");
    q.bind(1, accountId);
    // The second placeholder exists only in the query that names a day.
    if (day) q.bind(2, *day);
    return q.step() ? q.int64(0) : 0;
}

// All friends' ads of one server day.
std::int64_t friendsAdsOn(Store::Session& session, std::int64_t accountId, std::int64_t day) {
    // Gives in one query the sum of what adsOf would return for each friend on that day.
    auto q = session.query(
        "SELECT COUNT(*) FROM ad_rebate_ledger l JOIN invitations i ON i.friend_account_id = l.account_id "
        "WHERE i.inviter_account_id = ?1 AND l.day = ?2");
    q.bind(1, accountId).bind(2, day);
    return q.step() ? q.int64(0) : 0;
}

// Friends with at least `needAds` ads in all.
std::int64_t qualifiedFriends(Store::Session& session, std::int64_t accountId, int needAds) {
    // The inner count runs once per friend and is 0 for a friend without ads, so such friends
    // still count when needAds is 0. The comparison is inclusive: with needAds 5, a friend with
    // exactly 5 ads qualifies.
    auto q = session.query(
        "SELECT COUNT(*) FROM invitations i WHERE i.inviter_account_id = ?1 AND "
        "(SELECT COUNT(*) FROM ad_rebate_ledger l WHERE l.account_id = i.friend_account_id) >= ?2");
    q.bind(1, accountId).bind(2, static_cast<std::int64_t>(needAds));
    return q.step() ? q.int64(0) : 0;
}

// a × b in amount units, saturating (settings keep both far below the range).
std::int64_t times(std::int64_t count, std::int64_t units) {
    // Also keeps the division in the next line from dividing by zero.
    if (count <= 0 || units <= 0) return 0;
    if (units > std::numeric_limits<std::int64_t>::max() / count) return std::numeric_limits<std::int64_t>::max();
    return count * units;
}

// An empty result means that nothing has been claimed for that day and kind. Otherwise it is the
// amount paid at the time of the claim, which later ads or changed settings do not alter.
std::optional<std::int64_t> takenAmount(Store::Session& session, std::int64_t accountId, std::int64_t day,
                                        std::string_view kind) {
    auto q =
        session.query("SELECT amount FROM invitation_coin_takes WHERE account_id = ?1 AND day = ?2 AND coin_type = ?3");
    q.bind(1, accountId).bind(2, day).bind(3, kind);
    if (!q.step()) return std::nullopt;
    return q.int64(0);
}

// What a claim of `kind` would pay today.
std::int64_t claimable(Store::Session& session, std::int64_t accountId, const InvitationCampaign& c, std::int64_t day,
                       std::string_view kind) {
    // Every kind other than friend_ad is treated as friend_invite here, so callers must check a
    // kind that comes from a client first.
    if (kind == kFriendAd) return times(friendsAdsOn(session, accountId, day), c.adCoin);
    // The day runs from its first millisecond up to, but not including, the first of the next: day
    // 1 is 86400000 to 172800000. A binding at midnight thus counts for one day only.
    return times(InvitationService::friendsBoundBetween(session, accountId, day * kDayMs, (day + 1) * kDayMs),
                 c.inviteCoin);
}

// The cash side of the campaign: friends who have seen enough ads, and what the account can still
// withdraw for them.
struct OldInvited {
    std::int64_t qualified = 0;
    std::int64_t amount = 0;  // earned minus applied for, never below 0
};

// Recomputed from the ledger on each call instead of being stored. With 3 qualified friends at 200
// units and 400 applied for, 600 - 400 = 200 remain.
OldInvited oldInvitedOf(Store::Session& session, std::int64_t accountId, const InvitationCampaign& c) {
    OldInvited out;
    out.qualified = qualifiedFriends(session, accountId, c.needAdNum);
    const std::int64_t earned = times(out.qualified, c.singleInviteAmount);
    const std::int64_t paid = WithdrawService::appliedUnits(session, accountId, "old_invited");
    // If the settings lower the amount per friend, earned can drop below what was applied for.
    // With 100 units per friend the same account has earned 300 against 400, and the balance is 0
    // rather than negative.
    out.amount = earned > paid ? earned - paid : 0;
    return out;
}

// Invitation awards: targets reached and awards applied for.
std::pair<std::int64_t, std::int64_t> inviteAwards(Store::Session& session, std::int64_t accountId,
                                                   const InvitationCampaign& c) {
    // Counts full targets only: 7 friends at a target of 3 reach 2 awards, and the seventh counts
    // towards the next. A target of 0 turns the awards off and avoids a division by zero.
    const std::int64_t reached =
        c.inviteTarget > 0 ? InvitationService::friendsBound(session, accountId) / c.inviteTarget : 0;
    return {reached, WithdrawService::appliedCount(session, accountId, "invitation")};
}

}  // namespace

// The keys carry the rules. friend_account_id as primary key allows a friend one inviter, the
// CHECK forbids inviting oneself, and the UNIQUE on invitation_coin_takes allows one claim per
// account, day and kind. The index on inviter and time serves the friend lists and the counts over
// a time span.
void InvitationService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS invitations (
            friend_account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            inviter_account_id INTEGER NOT NULL REFERENCES accounts(id),
            bound_ms INTEGER NOT NULL,
            CHECK (friend_account_id <> inviter_account_id)
        );
        CREATE INDEX IF NOT EXISTS invitations_inviter ON invitations(inviter_account_id, bound_ms);
        CREATE TABLE IF NOT EXISTS invitation_coin_takes (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            day INTEGER NOT NULL,
            coin_type TEXT NOT NULL,
            amount INTEGER NOT NULL,
            created_ms INTEGER NOT NULL,
            UNIQUE (account_id, day, coin_type)
        );
    )sql");
}

// The handlers capture this, so the service has to outlive the router.
void InvitationService::registerRoutes(Router& router) {
    router.add(Service::Game, "GET", "/api/invitation_ad/coin_start",
               [this](const ApiRequest& r) { return coinStart(r); });
    router.add(Service::Game, "POST", "/api/invitation_ad/take_coin",
               [this](const ApiRequest& r) { return takeCoin(r); });
    router.add(Service::Game, "GET", "/api/invitation_ad/rank", [this](const ApiRequest& r) { return rank(r); });
    router.add(Service::Game, "GET", "/api/invitation_ad/coin_record",
               [this](const ApiRequest& r) { return coinRecord(r); });
    router.add(Service::Game, "GET", "/api/invitation_ad/withdraw_start",
               [this](const ApiRequest& r) { return withdrawStart(r); });
    router.add(Service::Game, "POST", "/api/invitation", [this](const ApiRequest& r) { return invitation(r); });
}

// Binds the new account to the owner of the bindCode in its request. A missing, empty, non-text or
// unknown code leaves the account unbound without an error, because a bad invitation must not stop
// the login. The account row must exist before the call, as the binding refers to it.
void InvitationService::bindAtCreation(Store::Session& session, const Account& account, const ApiRequest& request) {
    const auto& data = request.data();
    auto it = data.find("bindCode");
    // The order of the tests matters: the text may be read only once the value is known to be
    // there and to be a string.
    if (it == data.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return;
    auto q = session.query("SELECT id FROM accounts WHERE invite_code = ?1");
    q.bind(1, it->get_ref<const std::string&>());
    if (!q.step()) return;  // an unknown code binds nothing; the login goes on
    const std::int64_t inviter = q.int64(0);
    // The table's CHECK would make this insert fail, so an account's own code is dropped
    // beforehand.
    if (inviter == account.id) return;
    // The first inviter stays: a second binding of the same friend changes neither the inviter nor
    // the time.
    auto insert = session.query(
        "INSERT INTO invitations (friend_account_id, inviter_account_id, bound_ms) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (friend_account_id) DO NOTHING");
    insert.bind(1, account.id).bind(2, inviter).bind(3, request.nowMs);
    insert.run();
}

std::int64_t InvitationService::friendsBound(Store::Session& session, std::int64_t accountId) {
    auto q = session.query("SELECT COUNT(*) FROM invitations WHERE inviter_account_id = ?1");
    q.bind(1, accountId);
    return q.step() ? q.int64(0) : 0;
}

// The start is included and the end is not, so neighbouring spans can be added up without counting
// a binding twice.
std::int64_t InvitationService::friendsBoundBetween(Store::Session& session, std::int64_t accountId,
                                                    std::int64_t fromMs, std::int64_t toMs) {
    auto q = session.query(
        "SELECT COUNT(*) FROM invitations WHERE inviter_account_id = ?1 AND bound_ms >= ?2 AND bound_ms < ?3");
    q.bind(1, accountId).bind(2, fromMs).bind(3, toMs);
    return q.step() ? q.int64(0) : 0;
}

// Makes one ledger entry per ad with zero values, which is enough because the counts here go by
// rows. A count of 0 or less adds nothing. It opens no transaction, so a caller who needs all or
// none of the ads must hold one.
void InvitationService::addFriendAds(Store::Session& session, std::int64_t friendId, int ads, std::int64_t nowMs) {
    const std::int64_t day = serverDay(nowMs);
    for (int i = 0; i < ads; ++i) AdRebateService::recordSettle(session, friendId, "", day, 0, 0, 0, 0, nowMs);
}

// Shows today's two point amounts, whether they have been claimed, and a page of friends with
// their ads of today. It writes nothing; the credit happens in takeCoin.
ApiReply InvitationService::coinStart(const ApiRequest& request) {
    const InvitationCampaign& c = request.settings->invitation;
    const Page page = pageOf(request, "pageNum", "pageSize", 10);
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const std::int64_t day = serverDay(request.nowMs);

    Json data;
    for (const char* kind : {kFriendAd, kFriendInvite}) {
        auto taken = takenAmount(session, account->id, day, kind);
        // After a claim the page keeps showing the amount that was paid, even if friends go on
        // watching ads that day. Before it, the amount is worked out as takeCoin would do it.
        const std::int64_t amount = taken ? *taken : claimable(session, account->id, c, day, kind);
        const bool ad = std::string_view(kind) == kFriendAd;
        data[ad ? "adCoin" : "inviteCoin"] = amountJson(amount);
        data[ad ? "adCoinTake" : "inviteCoinTake"] = taken.has_value();
    }
    Json rows = Json::array();
    for (const Friend& f : friendsOf(session, account->id, page.size, page.offset)) {
        // These rows are live and cover one page of friends, so their coins need not add up to
        // adCoin.
        const std::int64_t ads = adsOf(session, f.id, day);
        rows.push_back(
            {{"coin", amountJson(times(ads, c.adCoin))}, {"num", ads}, {"userId", std::to_string(f.userId)}});
    }
    data["invitedAdRebates"] = std::move(rows);
    data["invitedUserNum"] = friendsBound(session, account->id);
    data["needAdNum"] = c.needAdNum;
    // Seconds until the next server day, rounded up so that 0 is not shown while the day still
    // runs: 1 ms left gives (1 + 999) / 1000 = 1, and the first millisecond of a day gives 86400.
    data["timeLeft"] = ((day + 1) * kDayMs - request.nowMs + 999) / 1000;
    data["yesterdayInviteNum"] = friendsBoundBetween(session, account->id, (day - 1) * kDayMs, day * kDayMs);
    return ApiReply::success(std::move(data));
}

// Pays one kind of points for the current server day. The amount is fixed at the moment of the
// claim, and a second claim of that kind is refused until the next day, which counts its own ads
// and bindings only.
ApiReply InvitationService::takeCoin(const ApiRequest& request) {
    const InvitationCampaign& c = request.settings->invitation;
    auto kind = requireText(request.data(), "coinType");
    if (!kind) return ApiReply::failure(kind.error());
    // Must come before claimable, which would take an unknown kind for friend_invite.
    if (*kind != kFriendAd && *kind != kFriendInvite)
        return ApiReply::failure(fail(codes::kBadRequest, "\"coinType\" must be friend_ad or friend_invite"));
    const CoinKind* coin = request.settings->findCoin(c.sysCode);
    if (!coin) return ApiReply::failure(fail(codes::kUnknownCoin, "the points kind is not configured"));

    Store::Session session = m_store.session();
    // Opened before the check for an earlier claim, so that the check, the credit and the claim's
    // row belong to one transaction. Each return before the commit leaves the balance and the
    // claims unchanged.
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const std::int64_t day = serverDay(request.nowMs);
    if (takenAmount(session, account->id, day, *kind))
        return ApiReply::failure(fail(codes::kRefused, "already claimed in this period"));
    const std::int64_t amount = claimable(session, account->id, c, day, *kind);
    // Refusing an empty claim writes no row, so the day stays open: an account that asks too early
    // can still claim once a friend has watched an ad.
    if (amount <= 0) return ApiReply::failure(fail(codes::kRefused, "nothing to claim in this period"));
    auto change = CoinService::change(session, account->id, c.sysCode, kCoinCode, *kind, amount, request.nowMs);
    if (!change) return ApiReply::failure(change.error());
    // This row is what marks the day as claimed for takenAmount. If it fails, the credit above is
    // not committed either.
    auto insert = session.query(
        "INSERT INTO invitation_coin_takes (account_id, day, coin_type, amount, created_ms) VALUES (?1, ?2, ?3, ?4, "
        "?5)");
    insert.bind(1, account->id).bind(2, day).bind(3, *kind).bind(4, amount).bind(5, request.nowMs);
    insert.run();
    tx.commit();
    return ApiReply::success({{"addCoin", amountJson(amount)}, {"coin", amountJson(change->after)}});
}

// Ranks inviters by the ads their friends have watched over all days. The caller needs an account
// but is not treated specially in the list.
ApiReply InvitationService::rank(const ApiRequest& request) {
    const Page page = pageOf(request, "pageNum", "pageSize", 20);
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    // The LEFT JOIN keeps inviters whose friends have no ads, and COUNT(l.id) skips the empty side
    // of the join, so they get 0 and not 1. Equal counts are ordered by account id to keep the
    // pages stable.
    auto q = session.query(
        "SELECT i.inviter_account_id, COUNT(l.id) AS ads FROM invitations i "
        "LEFT JOIN ad_rebate_ledger l ON l.account_id = i.friend_account_id "
        "GROUP BY i.inviter_account_id ORDER BY ads DESC, i.inviter_account_id LIMIT ?1 OFFSET ?2");
    q.bind(1, page.size).bind(2, page.offset);
    Json rows = Json::array();
    while (q.step())
        rows.push_back({{"userId", std::to_string(AccountService::kUserIdBase + q.int64(0))}, {"num", q.int64(1)}});
    return ApiReply::success(std::move(rows));
}

// Lists the account's own claims, newest first. The order goes by id because the two kinds may be
// claimed in the same millisecond.
ApiReply InvitationService::coinRecord(const ApiRequest& request) {
    const Page page = pageOf(request, "pageNum", "pageSize", 20);
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    auto q = session.query(
        "SELECT coin_type, amount, created_ms FROM invitation_coin_takes WHERE account_id = ?1 "
        "ORDER BY id DESC LIMIT ?2 OFFSET ?3");
    q.bind(1, account->id).bind(2, page.size).bind(3, page.offset);
    Json rows = Json::array();
    while (q.step()) {
        rows.push_back({{"userId", std::to_string(account->userId)},
                        {"changeCoin", amountJson(q.int64(1))},
                        {"ctime", formatUtc(q.int64(2))},
                        {"operate", q.text(0)}});
    }
    return ApiReply::success({{"coinRecordList", std::move(rows)}});
}

// Shows the cash earned from friends who have watched enough ads. The top amount is what the
// old_invited handler will accept, while minAmount tells the client when it may be applied for.
ApiReply InvitationService::withdrawStart(const ApiRequest& request) {
    const InvitationCampaign& c = request.settings->invitation;
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const OldInvited balance = oldInvitedOf(session, account->id, c);
    const std::int64_t day = serverDay(request.nowMs);
    Json rows = Json::array();
    // This list is not paged: it holds all friends and runs one count for each of them.
    for (const Friend& f : friendsOf(session, account->id, std::numeric_limits<std::int64_t>::max(), 0)) {
        const std::int64_t ads = adsOf(session, f.id, std::nullopt);
        // A friend pays the full amount or nothing. With needAdNum 5, a friend at 4 ads shows 0.
        // The test matches qualifiedFriends, so the paying rows agree with rewardInviteNum, but
        // their sum may exceed the balance because earlier applications are not taken off here.
        rows.push_back({{"amount", amountJson(ads >= c.needAdNum ? c.singleInviteAmount : 0)},
                        {"num", ads},
                        {"userId", std::to_string(f.userId)}});
    }
    Json data;
    data["amount"] = amountJson(balance.amount);
    data["minAmount"] = amountJson(c.minAmount);
    data["invitedUserNum"] = friendsBound(session, account->id);
    data["yesterdayInviteNum"] = friendsBoundBetween(session, account->id, (day - 1) * kDayMs, day * kDayMs);
    data["rewardInviteNum"] = balance.qualified;
    data["singleInviteAmount"] = amountJson(c.singleInviteAmount);
    data["needAdNum"] = c.needAdNum;
    data["invitedAdRebates"] = std::move(rows);
    return ApiReply::success(std::move(data));
}

// Shows the progress towards invitation awards, the next award and the friends' progress in the
// campaign's games. The page number is called pageNo here, unlike on the other pages.
ApiReply InvitationService::invitation(const ApiRequest& request) {
    const Settings& settings = *request.settings;
    const InvitationCampaign& c = settings.invitation;
    const Page page = pageOf(request, "pageNo", "pageSize", 10);
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const auto [reached, taken] = inviteAwards(session, account->id, c);

    Json award = {{"amount", 0}, {"coinRuleName", ""}, {"sysIcon", ""}};
    // Testing for steps first matters because size() - 1 of an empty ladder would wrap around.
    // With 3 steps, 0 awards taken shows step 0, and 5 taken stays on step 2, so the last step
    // repeats.
    if (const WithdrawLadder* ladder = settings.findLadder("invitation"); ladder && !ladder->steps.empty()) {
        // The first step still to pay, else the last one.
        const auto index = std::min<std::size_t>(static_cast<std::size_t>(taken), ladder->steps.size() - 1);
        award["amount"] = amountJson(ladder->steps[index].amount);
    }
    // Without this coin kind in the settings the name stays empty and the rest of the reply is
    // unaffected.
    if (const CoinKind* cash = settings.findCoin("item_2")) award["coinRuleName"] = cash->configName;

    Json friends = Json::array();
    for (const Friend& f : friendsOf(session, account->id, page.size, page.offset)) {
        Json games = Json::array();
        for (const InviteGame& g : c.games) {
            // Adds up the plays of all days. SUM over no rows is NULL, which COALESCE turns into 0
            // for a friend who has not played this game.
            auto q = session.query(
                "SELECT COALESCE(SUM(plays), 0) FROM game_plays WHERE account_id = ?1 AND game_code = ?2");
            q.bind(1, f.id).bind(2, g.gameCode);
            // Capped below at the game's levels, so that 12 plays of a 10-level game show 10 and
            // progress does not pass its end.
            const std::int64_t plays = q.step() ? q.int64(0) : 0;
            games.push_back({{"gameCode", g.gameCode},
                             {"title", g.title},
                             {"levels", g.levels},
                             {"currentLevel", std::min<std::int64_t>(plays, g.levels)}});
        }
        friends.push_back({{"userId", std::to_string(f.userId)}, {"games", std::move(games)}});
    }
    Json data;
    data["inviteTarget"] = c.inviteTarget;
    data["inviteCompleted"] = friendsBound(session, account->id);
    // Raising inviteTarget can leave fewer awards reached than were already taken; the difference
    // is then shown as 0.
    data["canTakeNum"] = reached > taken ? reached - taken : 0;
    data["taked"] = taken;
    data["award"] = std::move(award);
    data["friendInviteds"] = std::move(friends);
    return ApiReply::success(std::move(data));
}

// Hands the withdraw service the conditions for the two payouts of the campaign. The rules take
// the settings from each request, so they hold no state and follow the configuration in force for
// that request.
void InvitationService::registerWithdrawRules(WithdrawService& withdraw) {
    // Answers how many times a step may be taken now, which is 1 for a single step and 0 for the
    // rest. With 3 awards reached and 1 taken, only the step at index 1 is open; once it is
    // counted as taken, index 2 opens. The index is chosen as in invitation, so the step shown
    // there is the one allowed here.
    withdraw.setStepRule("invitation", [](Store::Session& session, const Account& account, const WithdrawStep& step,
                                          const ApiRequest& request) {
        const Settings& settings = *request.settings;
        const WithdrawLadder* ladder = settings.findLadder("invitation");
        const auto [reached, taken] = inviteAwards(session, account.id, settings.invitation);
        if (!ladder || reached <= taken) return 0;
        // One award at a time, on the step after those already paid.
        const auto index = std::min<std::size_t>(static_cast<std::size_t>(taken), ladder->steps.size() - 1);
        return ladder->steps[index].id == step.id ? 1 : 0;
    });

    // Allows a withdrawal of the whole balance only. It writes nothing itself: the balance goes
    // down because appliedUnits is subtracted the next time it is worked out.
    withdraw.setHandler("old_invited", [](WithdrawCall& call) -> Status {
        const InvitationCampaign& c = call.request.settings->invitation;
        const OldInvited balance = oldInvitedOf(call.session, call.account.id, c);
        // The first test is needed for a minAmount of 0, where an empty balance would otherwise
        // pass the second.
        if (balance.amount <= 0 || balance.amount < c.minAmount)
            return fail(WithdrawService::kLimit, "the old-invited balance has not reached its minimum");
        // The balance is computed afresh, so a client that shows 200 while another friend has just
        // qualified must reload before it can apply. Neither a part of the balance nor more than
        // it is accepted.
        if (call.amount != balance.amount)
            return fail(WithdrawService::kLimit, "the amount is not the old-invited balance");
        return Done{};
    });
}

// Collects one account's invitations, claims and open awards. It only reads, and it returns userId
// as a number where the client routes send text.
nlohmann::ordered_json InvitationService::describe(Store::Session& session, const Account& account,
                                                   const Settings& settings, std::int64_t nowMs) const {
    const InvitationCampaign& c = settings.invitation;
    const std::int64_t day = serverDay(nowMs);
    Json friends = Json::array();
    // Covers all friends and runs two counts for each, one for today and one for all days.
    for (const Friend& f : friendsOf(session, account.id, std::numeric_limits<std::int64_t>::max(), 0)) {
        friends.push_back({{"userId", f.userId},
                           {"adsToday", adsOf(session, f.id, day)},
                           {"ads", adsOf(session, f.id, std::nullopt)},
                           {"bound", formatUtc(f.boundMs)}});
    }
    auto q = session.query(
        "SELECT day, coin_type, amount FROM invitation_coin_takes WHERE account_id = ?1 ORDER BY id DESC LIMIT 20");
    q.bind(1, account.id);
    Json takes = Json::array();
    while (q.step())
        takes.push_back({{"day", q.int64(0)}, {"coinType", q.text(1)}, {"amount", amountJson(q.int64(2))}});
    const auto [reached, taken] = inviteAwards(session, account.id, c);
    auto inviter = session.query("SELECT inviter_account_id FROM invitations WHERE friend_account_id = ?1");
    inviter.bind(1, account.id);
    Json out;
    // An account that nobody invited has no row under its own id and gets null.
    out["invitedBy"] = inviter.step() ? Json(AccountService::kUserIdBase + inviter.int64(0)) : Json(nullptr);
    out["friends"] = std::move(friends);
    out["takes"] = std::move(takes);
    out["oldInvitedAmount"] = amountJson(oldInvitedOf(session, account.id, c).amount);
    out["inviteAwards"] = {{"reached", reached}, {"taken", taken}};
    return out;
}

}  // namespace backend
