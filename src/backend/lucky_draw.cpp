// SPDX-License-Identifier: MIT
#include "backend/lucky_draw.h"

#include "backend/games.h"
#include "backend/signing.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Issues and checks partner tokens, records one completion per token when the click route is
// pinged, and hands completions to accounts. A click knows no account, so its row is stored with a
// NULL account_id; a later query call claims such rows for the caller and counts those of the
// current server day. A completion recorded by the host skips the waiting state and carries its
// account from the start. All of these paths share the lucky_draw_partner_completions table, so
// createSchema has to run before them.
constexpr std::size_t kTokenRandomBytes = 8;
constexpr std::size_t kTokenDigestChars = 16;

// The keyed digest is cut to 16 of its hex characters, which leaves 64 bits. The "rta-token:"
// prefix keeps this digest apart from other uses of the same secret. Changing the prefix or the
// length invalidates tokens already handed out.
std::string tokenDigest(std::string_view random, std::string_view secret) {
    return hmacSha256HexUpper(secret, "rta-token:" + std::string(random)).substr(0, kTokenDigestChars);
}

// The tracker answers in the partner's own form, as its ad request does.
ApiReply trackerReply(std::string_view code, std::string_view message) {
    Json body;
    body["code"] = code;
    if (!message.empty()) body["message"] = message;
    body["request_id"] = randomHex(8);
    return ApiReply::raw(std::move(body));
}

}  // namespace

// The token is 32 characters: 8 random bytes as 16 hex characters, then 16 characters of digest.
// isIssuedPartnerToken splits at that same boundary, so both must change together.
std::string issuePartnerToken(std::string_view secret) {
    const std::string random = randomHex(kTokenRandomBytes);
    return random + tokenDigest(random, secret);
}

bool isIssuedPartnerToken(std::string_view token, std::string_view secret) {
    const std::size_t randomChars = kTokenRandomBytes * 2;
    // The exact length is checked first, so both substr calls below stay in range and no trailing
    // text is accepted.
    if (token.size() != randomChars + kTokenDigestChars) return false;
    return constantTimeEquals(token.substr(randomChars), tokenDigest(token.substr(0, randomChars), secret));
}

// UNIQUE on token is what lets click drop a repeated ping. account_id is nullable because NULL
// marks a completion still waiting for an account.
void LuckyDrawService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS lucky_draw_partner_completions (
            id INTEGER PRIMARY KEY,
            token TEXT NOT NULL UNIQUE,
            campaign TEXT NOT NULL,
            account_id INTEGER,
            day INTEGER NOT NULL,
            created_ms INTEGER NOT NULL
        );
        CREATE INDEX IF NOT EXISTS lucky_draw_partner_completions_account
            ON lucky_draw_partner_completions (account_id, day);
    )sql");
}

void LuckyDrawService::registerRoutes(Router& router) {
    router.add(Service::Game, "GET", "/api/game/lazada/query", [this](const ApiRequest& r) { return query(r); });
}

void LuckyDrawService::registerPartnerRoutes(Router& partnerRouter) {
    partnerRouter.add("GET", kPartnerClickPath, Access::Open, [this](const ApiRequest& r) { return click(r); });
    // Impressions are counted by the partner alone; the stand-in only answers.
    partnerRouter.add("GET", kPartnerImpressionPath, Access::Open,
                      [](const ApiRequest&) { return trackerReply("0", ""); });
}

Result<Json> LuckyDrawService::campaignConfig(const ApiRequest& request) {
    const Json& doc = request.settings->document;
    auto campaigns = doc.find("campaigns");
    if (campaigns == doc.end() || !campaigns->is_object()) return fail(codes::kNotFound, "no lucky draw campaign");
    auto campaign = campaigns->find("luckyDraw");
    if (campaign == campaigns->end() || !campaign->is_object()) return fail(codes::kNotFound, "no lucky draw campaign");
    Json data;
    data["gameCode"] = kLuckyDrawGameCode;
    data["id"] = 1;
    data["prdId"] = request.caller.prdId;
    auto show = campaign->find("showLazada");
    // A missing or non-integer showLazada reads as 0, so a bad setting does not make the call
    // fail.
    data["showLazada"] = show != campaign->end() && show->is_number_integer() ? show->get<int>() : 0;
    data["config"] = campaign->dump();
    return data;
}

ApiReply LuckyDrawService::query(const ApiRequest& request) {
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    Store::Transaction tx(session);
    // Claiming comes before counting, in one transaction, so rows taken over here are already in
    // the answer.
    session.query("UPDATE lucky_draw_partner_completions SET account_id = ?1 WHERE account_id IS NULL")
        .bind(1, account->id)
        .run();
    // The day is the one stored at the click, not the day of the claim: a row clicked on day 100
    // and claimed on day 101 gets its owner but is not in day 101's count.
    auto q = session.query("SELECT COUNT(*) FROM lucky_draw_partner_completions WHERE account_id = ?1 AND day = ?2");
    q.bind(1, account->id).bind(2, serverDay(request.nowMs));
    const std::int64_t done = q.step() ? q.int64(0) : 0;
    tx.commit();
    return ApiReply::success(done);
}

ApiReply LuckyDrawService::click(const ApiRequest& request) {
    const std::string* token = request.queryValue("rta_token");
    if (!token || token->empty()) return trackerReply("MissingParameter", "rta_token is required");
    // The token is verified before the session is opened, so a refused one writes nothing.
    if (!isIssuedPartnerToken(*token, request.settings->partner.appSecret))
        return trackerReply("InvalidToken", "this token was not issued by the ad request");
    const std::string* campaign = request.queryValue("campaign");
    Store::Session session = m_store.session();
    // OR IGNORE turns a second ping with the same token into a no-op that still gets code "0"; the
    // first row keeps its day and owner.
    auto q = session.query(
        "INSERT OR IGNORE INTO lucky_draw_partner_completions (token, campaign, account_id, day, created_ms) "
        "VALUES (?1, ?2, NULL, ?3, ?4)");
    q.bind(1, *token)
        .bind(2, campaign ? std::string_view(*campaign) : std::string_view())
        .bind(3, serverDay(request.nowMs));
    q.bind(4, request.nowMs);
    q.run();
    return trackerReply("0", "");
}

void LuckyDrawService::recordCompletion(Store::Session& session, const Account& account, std::int64_t nowMs) {
    auto q = session.query(
        "INSERT INTO lucky_draw_partner_completions (token, campaign, account_id, day, created_ms) "
        "VALUES (?1, '', ?2, ?3, ?4)");
    // "host-" plus 16 hex characters makes 21, so this token can never equal a 32-character issued
    // one.
    q.bind(1, "host-" + randomHex(8)).bind(2, account.id).bind(3, serverDay(nowMs)).bind(4, nowMs);
    q.run();
}

Json LuckyDrawService::rows(Store::Session& session, const Account& account) {
    Json out = Json::array();
    // Ids grow with insertion, so descending id gives newest first; an account without completions
    // gets an empty array.
    auto q = session.query(
        "SELECT day, campaign, created_ms FROM lucky_draw_partner_completions WHERE account_id = ?1 "
        "ORDER BY id DESC");
    q.bind(1, account.id);
    while (q.step()) {
        Json row;
        row["day"] = q.int64(0);
        row["campaign"] = q.text(1);
        row["timeMs"] = q.int64(2);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace backend
