// SPDX-License-Identifier: MIT
#include "backend/achievement.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// The award rows are the only counter: granting an award adds the row that moves the next claim to
// the following box.
std::int64_t boxesClaimed(const GameCall& call) {
    auto q = call.session.query("SELECT COUNT(*) FROM game_awards WHERE account_id = ?1 AND game_code = ?2");
    q.bind(1, call.account.id).bind(2, call.gameCode);
    return q.step() ? q.int64(0) : 0;
}

// Builds the common shape of both replies. award and userCoin stay null for start(), and
// finished() overwrites them.
Json replyData(const GameCall& call, std::int64_t claimed) {
    Json scores = Json::array();
    for (std::int64_t score : call.game.scores) scores.push_back(score);
    Json data;
    data["award"] = nullptr;
    data["userCoin"] = nullptr;
    data["ads"] = GameService::adsJson(call.game.ads, claimed);
    data["config"] = Json{{"scores", std::move(scores)}};
    return data;
}

}  // namespace

AchievementService::AchievementService(GameService& games) : m_games(games) {
    // The handlers are static and take all their state from the GameCall, so the table keeps no
    // pointer to this object.
    m_games.setHandlers(std::string(kAchievementGameCode),
                        GameHandlers{&AchievementService::start, &AchievementService::finished});
}

void AchievementService::registerRoutes(Router& router) {
    // These requests carry no game code, so the route supplies it and runRound() leads to the
    // handlers set in the constructor.
    router.add(Service::Game, "POST", kStartPath, [this](const ApiRequest& r) {
        return m_games.runRound(r, kAchievementGameCode, GameService::Round::Start);
    });
    router.add(Service::Game, "POST", kFinishedPath, [this](const ApiRequest& r) {
        return m_games.runRound(r, kAchievementGameCode, GameService::Round::Finished);
    });
}

Result<Json> AchievementService::start(GameCall& call) { return replyData(call, boxesClaimed(call)); }

Result<Json> AchievementService::finished(GameCall& call) {
    // Has to come before the modulo below, which would divide by zero with no boxes.
    if (call.game.boxAwards.empty()) return fail(codes::kRefused, "no achievement boxes are configured");
    const std::int64_t claimed = boxesClaimed(call);
    if (claimed >= call.game.ads.levelMax) return fail(codes::kRefused, "every achievement box is claimed");
    // With 3 boxes and 4 claimed, 4 % 3 = 1 picks the second box.
    const GameAward& box = call.game.boxAwards[static_cast<std::size_t>(claimed) % call.game.boxAwards.size()];
    auto award = GameService::grantAward(call, box);
    if (!award) return award.error();
    // The count was read before the grant, so the new claim is added by hand.
    Json data = replyData(call, claimed + 1);
    data["award"] = std::move(award).value();
    data["userCoin"] = GameService::userCoinJson(call, box.sysCode);
    return data;
}

}  // namespace backend
