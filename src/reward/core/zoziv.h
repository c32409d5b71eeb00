// SPDX-License-Identifier: MIT
// ZOZIV: the static entry of the reward layer.
//
// SDKInit logs the player in through the Java layer once per call and keeps
// the login reply and the signed header (FrameConst) for the rest of the run;
// SceneEntrance answers from the reply's feature switches whether a core
// activity is on (each view by its own switch: the wheel by `LuckyWheel`, the
// sign-in by `Checkin`); GetOfflineTime and CanPopOfflineBox tell how long the app
// was away.
//
// Login answers are "0" (failure) or "1|login JSON" optionally followed by
// "|header JSON". A "1" whose login JSON cannot be read is a failed login: it
// is reported as one (fail callback, "sdk_login" with is_successful "0") and
// nothing of it is kept. A login that never answers is answered "0" by the
// bridge's time-out, so the game's retry dialog still appears.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "reward/core/login_info.h"
#include "reward/core/scene_type.h"

namespace catmerge {

class MiniGameModel;

class ZOZIV {
public:
    // The base of the mini-game and box models (reward/view/view_model.h):
    // the single instance of model T on top of Base, a MiniGameModel.
    template <class T, class Base = MiniGameModel>
    class ViewModel;

    using Success = std::function<void(const LoginInfo&)>;
    using Fail = std::function<void()>;

    static constexpr const char* kInstallDayKey = "install_day_of_year";

    static void SDKInit(Success success, Fail fail, bool isAutoInitScoreInfo);
    static void LoginAgain(Success success, Fail fail);
    static void RequestIDFA(std::function<void(const std::string&)> action);

    // The handlers of the two login answers (what the bridge's callbacks run).
    static void HandleLoginAnswer(const std::string& answer, double callTime, const Success& success, const Fail& fail,
                                  bool isAutoInitScoreInfo);
    static void HandleLoginAgainAnswer(const std::string& answer, const Success& success, const Fail& fail);

    static bool SceneEntrance(SceneType type);
    static double GetOfflineTime();
    static bool CanPopOfflineBox();

    // Upper-case country code -> (currency code, money symbol).
    static const std::map<std::string, std::pair<std::string, std::string>>& Currencys();
};

}  // namespace catmerge
