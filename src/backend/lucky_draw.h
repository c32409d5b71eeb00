// SPDX-License-Identifier: MIT
// The lucky draw for a phone, server side: its campaign and its partner task.
//
// The campaign is the settings' "campaigns.luckyDraw" (title, prizes, cells,
// "showLazada"), served by "/api/game/config" for the code "lucky_draw" as the
// JSON text the client parses a second time. The draw itself runs on the
// client; the server keeps nothing of it.
//
// The partner task: the partner's real-time ad request issues a token with
// each campaign it names (issuePartnerToken). The partner's click tracker
// (GET /track/click on the partners' origin, the link the client pings when the
// player opens the partner's app) records one completion per issued token;
// a token the partner never issued is refused. A completion is not tied to an
// account by the partner: the first account that asks
// "/api/game/lazada/query" afterwards takes the completions no account holds
// yet (one device talks to one stand-in), and the answer is the number of the
// account's completions of the server day, so the task can be done once a day.
// The host may record a completion for an account directly
// (recordCompletion, the driver's `backend partner done`).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"

namespace backend {

inline constexpr std::string_view kLuckyDrawGameCode = "lucky_draw";
inline constexpr std::string_view kPartnerClickPath = "/track/click";
inline constexpr std::string_view kPartnerImpressionPath = "/track/impression";

// A token of the partner's ad request: a random part and its keyed digest under
// the partner secret, so the tracker can tell a token it issued without storing it.
std::string issuePartnerToken(std::string_view secret);
bool isIssuedPartnerToken(std::string_view token, std::string_view secret);

class LuckyDrawService {
public:
    explicit LuckyDrawService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);
    void registerPartnerRoutes(Router& partnerRouter);

    // The reply data of "/api/game/config" for "lucky_draw"; an error when the
    // settings hold no campaign.
    static Result<nlohmann::ordered_json> campaignConfig(const ApiRequest& request);

    ApiReply query(const ApiRequest& request);
    ApiReply click(const ApiRequest& request);

    // One completion for the account, now (server clock in ms).
    void recordCompletion(Store::Session& session, const Account& account, std::int64_t nowMs);
    // The account's completions, newest first.
    static nlohmann::ordered_json rows(Store::Session& session, const Account& account);

private:
    Store& m_store;
};

}  // namespace backend
