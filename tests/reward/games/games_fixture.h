// SPDX-License-Identifier: MIT
// The activity world for the mini-games: the four games' switches on, replies
// built from JSON, and the live view of a key.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "reward/view/activity_fixture.h"
#include "reward/view/overlays.h"

namespace rewardtest {

using GameJson = nlohmann::ordered_json;

// Supplies what the mini-game tests share: JSON builders for server replies and a fixture with all
// four game switches on. Replies are put together from the inside out, with ads and awards as
// parts of the data that okReply wraps. The fixture then finds the live view or toast that a reply
// led to.
inline GameJson adsJson(int levelMax, int perRound, int current, int video) {
    return {{"levelMax", levelMax},    {"levelMaxPerRound", perRound},
            {"currentLevel", current}, {"video", video},
            {"interstitial", 0},       {"countdown", 0},
            {"lockInterval", 0}};
}

inline GameJson awardJson(const std::string& id, double amount, int doubles = 0) {
    return {{"id", id}, {"sysCode", "item_2"}, {"sysName", "Cash"}, {"amount", amount}, {"doubles", doubles}};
}

inline std::string okReply(const GameJson& data) {
    return GameJson{{"code", 0}, {"msg", "success"}, {"data", data}}.dump();
}

class GamesTest : public ActivityTest {
protected:
    // Runs after the base fixture's constructor, since switchGames writes into a login that must
    // already exist.
    GamesTest() { switchGames(1); }

    void switchGames(int on) {
        auto& map = catmerge::FrameConst::loginInfo->configDto.gameScenesMap;
        map.Slot = map.LuckyScratch = map.LuckyWheel = map.Checkin = on;
    }

    template <class View>
    View* view(catmerge::SceneType type) {
        engine::GameObject* object = views().GetView(type);
        // A view being destroyed can still be registered under its key, so it counts as gone;
        // callers must expect null.
        return object && !object->isDestroying() ? object->GetComponent<View>() : nullptr;
    }

    std::string toastText() {
        auto* toast = catmerge::QZToastView::Instance();
        // No toast and a toast without a text field both read as empty, so tests can compare
        // without a null check.
        return toast && toast->contentText ? toast->contentText->text() : std::string();
    }
};

}  // namespace rewardtest
