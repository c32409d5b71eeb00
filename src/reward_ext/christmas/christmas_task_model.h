// SPDX-License-Identifier: MIT
// The christmas tree task: game levels earn shakes, a shake opens a gift box
// that pays a rewarded-ad bonus, and the trees beside the first open as the
// shakes used add up (or by a rewarded ad).
//
// The counters are preferences ("QZChristmas_..."), so they outlive the run;
// the configuration is asked for at every opening of the page and by the
// level hook while no levels-per-shake value has arrived yet. Raising the
// available shakes tells ShakeTimeUpdate, which the entrance icon follows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "reward/core/multicast.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

struct QZChristmasTree {
    // Total shakes at which the tree opens (the first is open whatever it says).
    std::int32_t unlockLevel = 0;
    // 1: a rewarded ad opens it.
    std::int32_t video = 0;
};

struct QZChristmasConfigModel {
    std::vector<QZChristmasTree> Trees;
    std::int32_t level = 0;
    // The toast when no shake is left; {0} is the levels still needed.
    std::string title;
};

// The envelope's data of "/api/game/config": `config` is a text holding JSON
// whose member "config" is the record. A campaign without trees is refused.
engine::Result<QZChristmasConfigModel> readChristmasConfig(const nlohmann::ordered_json& data);

class QZChristmasTaskModel : public ZOZIVExtends::ViewModel<QZChristmasTaskModel> {
public:
    static constexpr const char* kModelName = "QZChristmasTaskModel";
    static constexpr const char* kConfigPath = "/api/game/config";
    static constexpr const char* kConfigBody = "{\"data\": {\"gameCode\": \"christmas\"}}";
    static constexpr const char* kCanShakeTimesKey = "QZChristmas_CanShakeTimes";
    static constexpr const char* kHasShakeTimesKey = "QZChristmas_HasShakeTimes";
    static constexpr const char* kLevelKey = "QZChristmas_level";
    static constexpr const char* kCurrentLevelKey = "QZChristmas_currentLevel";

    std::optional<QZChristmasConfigModel> Config;
    Multicast<int> ShakeTimeUpdate;
    // A configuration request of the level hook is under way.
    bool isLoading = false;

    static int CanShakeTimes();
    static void SetCanShakeTimes(int value);
    static int HasShakeTimes();
    static void SetHasShakeTimes(int value);
    static int level();
    static int currentLevel();
    static void SetCurrentLevel(int value);

    void ReqConfig(std::function<void(const QZChristmasConfigModel&)> success,
                   std::function<void(const std::string&)> fail);
    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
    void AddChristmasTaskLevel();

private:
    void checkShake();
};

class QZChristmasBoxModel : public ZOZIVExtends::ViewModel<QZChristmasBoxModel> {
public:
    static constexpr const char* kModelName = "QZChristmasBoxModel";

    void Show(ViewListener listener) override;
    void ReqStar(Action, Action) override {}
};

}  // namespace catmerge
