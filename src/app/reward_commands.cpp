// SPDX-License-Identifier: MIT
#include "app/reward_commands.h"

#include <string>

#include "app/platform.h"
#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/core/frame_const.h"
#include "reward/core/player_info.h"
#include "reward/core/score_sys.h"
#include "reward/core/zoziv.h"

namespace app {

namespace {

// Every member whose name the bridge treats as secret or personal becomes
// "***" (an empty text stays empty, so an unset member still shows as unset).
void maskMembers(Json& json) {
    // Edits the tree in place and recurses through objects and arrays; a plain value at the top is
    // left alone, as it has no name to judge by.
    if (json.is_object()) {
        for (auto& [name, value] : json.items()) {
            // A secret member is replaced whole, even if it is an object or array, so nothing
            // nested in it survives. Only members with other names are searched further.
            if (catmerge::isSecretMember(name)) {
                // Only null and "" count as unset. A 0 or false under a secret name is a value and
                // is masked too.
                bool empty = value.is_null() || (value.is_string() && value.get<std::string>().empty());
                if (!empty) value = "***";
            } else {
                maskMembers(value);
            }
        }
    } else if (json.is_array()) {
        // Array elements have no names of their own, so only objects inside them can have members
        // masked.
        for (auto& item : json) maskMembers(item);
    }
}

Json loginResult() {
    Json out = Json::object();
    const auto& info = catmerge::FrameConst::loginInfo;
    out["loggedIn"] = static_cast<bool>(info);
    if (info) {
        Json login = catmerge::toJson(*info);
        // Masking works on the JSON just built, so the login info held by the game keeps its real
        // values.
        maskMembers(login);
        out["login"] = std::move(login);
    } else {
        out["login"] = nullptr;
    }
    const std::string& header = catmerge::FrameConst::AdHeader;
    // With exceptions turned off, bad text gives a discarded value instead of throwing. An empty
    // header is discarded as well, which is why emptiness is tested first and reported as null.
    Json h = Json::parse(header, nullptr, false);
    if (header.empty()) {
        out["header"] = nullptr;
    } else if (h.is_discarded() || !h.is_object()) {
        // The raw text is not echoed, because masking goes by member name and can't be applied to
        // it.
        out["header"] = "(not a JSON object)";
    } else {
        maskMembers(h);
        out["header"] = std::move(h);
    }
    // Without a login this stays an empty object rather than null.
    Json switches = Json::object();
    if (info) {
        const auto& map = info->configDto.gameScenesMap;
        // The names come from the same class that resolves them; the dereference relies on get()
        // knowing each one.
        for (auto name : catmerge::GameScenesMap::names()) switches[std::string(name)] = *map.get(name);
    }
    out["switches"] = std::move(switches);
    // Computed even when logged out, so the final gate for a scene can be compared with the raw
    // switches above.
    Json gates = Json::object();
    for (auto type : {catmerge::SceneType::FloatBox, catmerge::SceneType::BubbleBox, catmerge::SceneType::PopupBox,
                      catmerge::SceneType::OfflineBox, catmerge::SceneType::SignIn, catmerge::SceneType::Slot,
                      catmerge::SceneType::Turntable, catmerge::SceneType::ScratchCard, catmerge::SceneType::Balance,
                      catmerge::SceneType::Achievement})
        gates[std::string(catmerge::toString(type))] = catmerge::ZOZIV::SceneEntrance(type);
    out["sceneEntrance"] = std::move(gates);
    return out;
}

Json balancesResult() {
    Json out = Json::object();
    Json game = nullptr;
    // Both the player and its data presenter must exist; otherwise `game` stays null instead of
    // showing zeros.
    if (catmerge::Player* root = catmerge::Player::getInstance(); root && root->DataPstr) {
        game = Json::object();
        game["coin"] = root->DataPstr->GetMoney();
        game["bonus"] = root->DataPstr->GetGold();
    }
    out["game"] = std::move(game);

    Json reward = Json::object();
    const auto& info = catmerge::PlayerInfo::PlayerWithdrawInfo;
    if (info) {
        reward["coin"] = info->coin;
        reward["bonus"] = info->shownBonus();
        reward["todayBonus"] = info->todayBonus;
        reward["yesterdayBonus"] = info->yesterdayBonus;
        reward["take"] = info->take;
    } else {
        // Without withdraw info, coin and bonus are null and the other three members are absent.
        reward["coin"] = nullptr;
        reward["bonus"] = nullptr;
    }
    Json coins = Json::object();
    // Filled whether or not withdraw info exists, with one entry per coin code.
    for (const auto& [code, model] : catmerge::ScoreInfoSys::coinModelDic) coins[code] = model.coin;
    reward["coins"] = std::move(coins);
    out["reward"] = std::move(reward);
    return out;
}

// What the start-up screen does: log in through the Java layer, on the host
// object, against the back end the platform serves.
Json startLogin(Session& session) {
    App& app = session.app();
    // Created only when missing, so a repeated `login start` reuses the same instance.
    if (!catmerge::SDKGaming::instance) catmerge::SDKGaming::Create(app.engine());
    // Must come before SDKInit, so that the login goes to this run's back end.
    useRunBackendForRewards(app.config());
    catmerge::ZOZIV::SDKInit([](const catmerge::LoginInfo&) { engine::Log::info("reward login: success"); },
                             [] { engine::Log::info("reward login: failed"); }, true);
    Json out = Json::object();
    // Says only that the login was begun. The callbacks above just write to the log, so check the
    // outcome with a plain `login`.
    out["started"] = true;
    out["host"] = catmerge::FrameConst::Host();
    return out;
}

}  // namespace

void addRewardCommands(Driver& driver, Session& session) {
    driver.add("login", "[start]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   session.app();  // fails once the app has quit
                   if (a.size() == 1) {
                       // Any other word is refused, so a typo can't pass for a plain report.
                       if (a.text(0, "start") != "start") a.fail("the only argument is \"start\"");
                       return startLogin(session);
                   }
                   return loginResult();
               },
               {CommandGroup::Inspect, "the login reply and switches; `login start` logs in", "login"});
    driver.add("balances", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return balancesResult();
               },
               {CommandGroup::Inspect, "the coin and bonus as the game and the reward layer hold them", "balances"});
}

}  // namespace app
