// SPDX-License-Identifier: MIT
#include "reward_ext/new_wheel/new_wheel_model.h"

#include <chrono>

#include "common/json_amount.h"
#include "common/json_fields.h"
#include "engine/log.h"
#include "reward/core/header_utils.h"
#include "reward/core/player_info.h"
#include "reward/core/sdk_config.h"
#include "reward/core/sdk_report.h"
#include "reward_ext/frame/campaign_request.h"

namespace catmerge {

// Loads the wheel's slices, settles a spin with the server and decides whether the page may open.
// An opening runs from Show through ReqStar to ReqConfig, and the page is shown only from the
// success callback, once the checked reply is in ItemConfig. ReqFinished is a separate path that
// posts the spin and passes its result to the player's score. Both replies go through a reader
// that returns either a complete value or an error, so callers do not get half-read data.
CATMERGE_CAMPAIGN_PAGE_MODEL(QZNewWheelModel, ExtendsSceneType::NewLuckyWheel);

namespace {

constexpr const char* kLabel = "new lucky wheel";

// A steady clock does not follow changes to the system time; a value has meaning only as a
// difference from another one.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void fromJson(const nlohmann::ordered_json& json, QZNewWheelInfo& out) {
    json_fields::read(json, "id", out.id);
    json_fields::read(json, "title", out.title);
    // An absent or null rate keeps the default, but one that is present and unreadable throws.
    // readNewWheelConfigs turns a JsonFieldError into an error for the whole reply.
    if (auto it = json.find("rate"); it != json.end() && !it->is_null()) {
        auto rate = amountValue(*it);
        if (!rate) throw json_fields::JsonFieldError("member rate is not a number");
        out.rate = *rate;
    }
    json_fields::read(json, "type", out.type);
    json_fields::read(json, "weight", out.weight);
}

engine::Result<QZNewWheelConfigs> readNewWheelConfigs(const nlohmann::ordered_json& data) {
    if (!data.is_object()) return engine::Error{"the wheel reply has no data"};
    QZNewWheelConfigs out;
    try {
        json_fields::read(data, "wheelRewards", out.wheelRewards);
        json_fields::read(data, "id", out.id);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the wheel reply: ") + e.what()};
    }
    if (out.wheelRewards.empty()) return engine::Error{"the wheel has no slices"};
    return out;
}

engine::Result<QZNewWheelReward> readNewWheelReward(const nlohmann::ordered_json& data) {
    if (!data.is_object()) return engine::Error{"the spin reply has no data"};
    QZNewWheelReward out;
    try {
        json_fields::read(data, "wheelId", out.wheelId);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the spin reply: ") + e.what()};
    }
    struct Field {
        const char* name;
        double* out;
    };
    // Each entry points into out, so one loop fills all five amounts. A reply with coin 120 and
    // addCoin null sets coin and leaves addCoin at its default; an amount that cannot be read
    // fails the whole reply.
    for (Field f : {Field{"addBonus", &out.addBonus}, Field{"addCoin", &out.addCoin}, Field{"bonus", &out.bonus},
                    Field{"coin", &out.coin}, Field{"withdrawAmount", &out.withdrawAmount}}) {
        auto it = data.find(f.name);
        if (it == data.end() || it->is_null()) continue;
        auto value = amountValue(*it);
        if (!value) return engine::Error{std::string("the spin reply's ") + f.name + " is not a number"};
        *f.out = *value;
    }
    return out;
}

void QZNewWheelModel::ReqConfig(std::function<void(const QZNewWheelConfigs&)> success,
                                std::function<void(const std::string&)> fail) {
    SendCampaignGet(
        kInfoPath,
        [success, fail](const ServerReply& reply) {
            // When Peek gives nothing, the reply is dropped and neither callback runs.
            if (!Peek()) return;
            if (!reply.ok()) {
                logRefusal(kLabel, reply.msg);
                if (fail) fail(reply.msg);
                return;
            }
            auto config = readNewWheelConfigs(reply.data);
            if (!config) {
                logRefusal(kLabel, config.error());
                if (fail) fail(config.error());
                return;
            }
            if (success) success(config.value());
        },
        [fail](const std::string& error) {
            if (!Peek()) return;
            logRefusal(kLabel, error);
            if (fail) fail(error);
        });
}

void QZNewWheelModel::ReqFinished(std::function<void(const QZNewWheelReward&)> success,
                                  std::function<void(const std::string&)> fail) {
    HeaderUtils::ChangeHeader();
    const double start = steadySeconds();
    ShowLoading();
    SendCampaignPost(
        kFinishedPath, kFinishedBody,
        [success, fail, start](const ServerReply& reply) {
            // Comes before the checks, so that the refused, unreadable and paid paths all clear
            // the loading display started above.
            ZOZIVExtends::HideLoading();
            const double interval = steadySeconds() - start;
            if (!reply.ok()) {
                SDKReport::TrackAdRebate(interval, false);
                if (fail) fail(reply.msg);
                return;
            }
            auto reward = readNewWheelReward(reply.data);
            if (!reward) {
                // A reply outside the protocol pays nothing on screen: it is a failed settle.
                logRefusal(kLabel, reward.error());
                SDKReport::TrackAdRebate(interval, false);
                if (fail) fail(reward.error());
                return;
            }
            // addCoin only decides whether the score changes; the values handed over are coin and
            // bonus. With addCoin 5, coin 120 and bonus 3 the call is UpdateScore(120, 3).
            if (reward->addCoin > 0) PlayerInfo::UpdateScore(reward->coin, reward->bonus);
            if (success) success(reward.value());
        },
        [fail](const std::string& error) {
            ZOZIVExtends::HideLoading();
            if (fail) fail(error);
        });
}

bool QZNewWheelModel::IsTimeToShow(const QZNewWheelOpenConfig& config) const {
    // The limit itself is still refused: with firstTimes 2, openings 1 and 2 stay closed and the
    // third goes on to the interval test.
    if (openTimes <= config.firstTimes) {
        engine::Log::info("new lucky wheel: opening " + std::to_string(openTimes) + " of the first " +
                          std::to_string(config.firstTimes) + " stays closed");
        return false;
    }
    const double since = DateTime::LocalNow().seconds - lastShowTime.seconds;
    // The wait must be exceeded, not just met: with lockInterval 60, exactly 60 s is refused.
    if (since <= config.lockInterval) {
        engine::Log::info("new lucky wheel: " + std::to_string(since) + " s since the last opening, not above " +
                          std::to_string(config.lockInterval));
        return false;
    }
    return true;
}

void QZNewWheelModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::NewLuckyWheel, std::move(given))) return;
    const bool paced = isDelay || SDKConfig::Instance().loginConfig.isNewWheelDelay;
    if (paced) {
        // Counted before the test, so refused openings count too; otherwise the count could never
        // pass firstTimes. Openings that are not paced leave it alone.
        openTimes += 1;
        if (!IsTimeToShow(OpenConfig)) return;
        ReqStar(
            [] {
                QZNewWheelModel& m = Instance();
                m.ShowView();
                // Set only when the page is shown, so a failed request does not start a new
                // waiting interval.
                m.lastShowTime = DateTime::LocalNow();
            },
            {});
        return;
    }
    ReqStar([] { Instance().ShowView(); }, {});
}

void QZNewWheelModel::ShowDelay(ViewListener given) {
    // Must be set before Show, which reads it to choose the paced path.
    isDelay = true;
    Show(std::move(given));
}

void QZNewWheelModel::Play(ViewListener given) {
    // The opening still goes through Show, so the pacing rules apply to it as well.
    isPlay = true;
    Show(std::move(given));
}

void QZNewWheelModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    ReqConfig(
        [](const QZNewWheelConfigs& config) {
            QZNewWheelModel& m = Instance();
            m.HideLoading();
            // Stored before the callback runs, because the callback passed by Show opens the page.
            m.ItemConfig = config;
            m.ReqSuccessCallback();
        },
        [](const std::string& error) {
            QZNewWheelModel& m = Instance();
            m.HideLoading();
            m.Fail(error);
            m.ReqFailCallback();
        });
}

}  // namespace catmerge
