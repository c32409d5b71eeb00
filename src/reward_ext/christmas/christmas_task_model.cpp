// SPDX-License-Identifier: MIT
#include "reward_ext/christmas/christmas_task_model.h"

#include "common/json_fields.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "reward_ext/frame/campaign_request.h"

namespace catmerge {

// Counts finished game levels and turns them into shakes, and loads the campaign's configuration.
// AddChristmasTaskLevel raises a stored counter, and checkShake trades it for one shake when it
// reaches the levels-per-shake value. That value comes from ReqConfig, which also keeps the whole
// configuration for the page. The counters live in preferences, while Config lives in the model
// and is filled again on each successful request. The gift box model needs no request of its own
// and opens its view directly.
CATMERGE_CAMPAIGN_PAGE_MODEL(QZChristmasTaskModel, ExtendsSceneType::ChristmasTask);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZChristmasBoxModel, ExtendsSceneType::ChristmasReward);

namespace {

constexpr const char* kLabel = "christmas config";

int prefInt(const char* key, int fallback) { return engine::Prefs::current().GetInt(key, fallback); }

}  // namespace

void fromJson(const nlohmann::ordered_json& json, QZChristmasTree& out) {
    json_fields::read(json, "unlockLevel", out.unlockLevel);
    json_fields::read(json, "video", out.video);
}

void fromJson(const nlohmann::ordered_json& json, QZChristmasConfigModel& out) {
    json_fields::read(json, "Trees", out.Trees);
    json_fields::read(json, "level", out.level);
    json_fields::read(json, "title", out.title);
}

// Unwraps two layers: the reply's "config" is a string, and the JSON inside it has a "config"
// object of its own. Each failure comes back as an Error with its reason, so no exception leaves
// here for malformed text.
engine::Result<QZChristmasConfigModel> readChristmasConfig(const nlohmann::ordered_json& data) {
    auto text = data.is_object() ? data.find("config") : data.end();
    // A reply that is not an object, lacks the member or holds something other than text there is
    // refused before the string is read.
    if (!data.is_object() || text == data.end() || !text->is_string())
        return engine::Error{"the christmas reply has no configuration text"};
    // With exceptions switched off, broken text gives a discarded value, which the next check
    // catches together with a wrong shape.
    auto parsed = nlohmann::ordered_json::parse(text->get<std::string>(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("config") || !parsed["config"].is_object())
        return engine::Error{"the christmas configuration is not a JSON object with a \"config\" member"};
    QZChristmasConfigModel out;
    try {
        fromJson(parsed["config"], out);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the christmas configuration: ") + e.what()};
    }
    // The page picks a current tree from this list, so an empty list is treated as a failure.
    if (out.Trees.empty()) return engine::Error{"the christmas configuration has no trees"};
    return out;
}

int QZChristmasTaskModel::CanShakeTimes() { return prefInt(kCanShakeTimesKey, 0); }

// The new value is stored before listeners hear of it, because they read the counter back. Only a
// rise is announced: going from 2 to 3 tells them, spending from 3 to 2 is silent. Peek keeps a
// plain counter change from creating the model.
void QZChristmasTaskModel::SetCanShakeTimes(int value) {
    const int before = CanShakeTimes();
    engine::Prefs::current().SetInt(kCanShakeTimesKey, value);
    if (value > before)
        if (QZChristmasTaskModel* m = Peek()) m->ShakeTimeUpdate(value);
}

int QZChristmasTaskModel::HasShakeTimes() { return prefInt(kHasShakeTimesKey, 0); }
void QZChristmasTaskModel::SetHasShakeTimes(int value) { engine::Prefs::current().SetInt(kHasShakeTimesKey, value); }
// The fallback of -1 means that no configuration has arrived yet; checkShake and
// AddChristmasTaskLevel both test for it.
int QZChristmasTaskModel::level() { return prefInt(kLevelKey, -1); }
int QZChristmasTaskModel::currentLevel() { return prefInt(kCurrentLevelKey, 0); }
void QZChristmasTaskModel::SetCurrentLevel(int value) { engine::Prefs::current().SetInt(kCurrentLevelKey, value); }

// Asks the server for the configuration and calls one of the two callbacks, unless the model is
// gone when the answer comes; then neither runs.
void QZChristmasTaskModel::ReqConfig(std::function<void(const QZChristmasConfigModel&)> success,
                                     std::function<void(const std::string&)> fail) {
    SendCampaignPost(
        kConfigPath, kConfigBody,
        [success, fail](const ServerReply& reply) {
            QZChristmasTaskModel* m = Peek();
            if (!m) return;
            if (!reply.ok()) {
                logRefusal(kLabel, reply.msg);
                if (fail) fail(reply.msg);
                return;
            }
            auto config = readChristmasConfig(reply.data);
            if (!config) {
                logRefusal(kLabel, config.error());
                if (fail) fail(config.error());
                return;
            }
            // Kept in preferences as well as in Config, so in a later run the level hook can count
            // shakes without asking again.
            engine::Prefs::current().SetInt(kLevelKey, config->level);
            // Stored before success is called, since the page opened from there reads Config in
            // its Start.
            m->Config = config.value();
            if (success) success(*m->Config);
        },
        [fail](const std::string& error) {
            if (!Peek()) return;
            logRefusal(kLabel, error);
            if (fail) fail(error);
        });
}

void QZChristmasTaskModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::ChristmasTask, std::move(given))) return;
    ReqStar([] { Instance().ShowView(); }, {});
}

void QZChristmasTaskModel::ReqStar(Action success, Action fail) {
    // The callbacks are kept in the model first; the lambdas below capture nothing and reach them
    // through it.
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    ReqConfig(
        [](const QZChristmasConfigModel&) {
            QZChristmasTaskModel& m = Instance();
            m.HideLoading();
            m.ReqSuccessCallback();
        },
        [](const std::string& error) {
            QZChristmasTaskModel& m = Instance();
            m.HideLoading();
            m.Fail(error);
            m.ReqFailCallback();
        });
}

// With 3 levels per shake, a counter of 2 does nothing. At 3 it returns to 0 and the available
// shakes rise by one, which also notifies the icon.
void QZChristmasTaskModel::checkShake() {
    const int perShake = level();
    if (perShake == -1) return;
    if (currentLevel() >= perShake) {
        SetCurrentLevel(0);
        SetCanShakeTimes(CanShakeTimes() + 1);
    }
}

void QZChristmasTaskModel::AddChristmasTaskLevel() {
    // Levels finished while the scene's entrance is closed are not counted.
    if (!ZOZIVExtends::SceneEntrance(ExtendsSceneType::ChristmasTask)) return;
    // Counted before the configuration is known, so levels finished during a pending or failed
    // request are still in the counter when checkShake runs.
    SetCurrentLevel(currentLevel() + 1);
    if (level() != -1) {
        checkShake();
        return;
    }
    // One request at a time: a level finished while it is under way only raises the counter, and
    // the reply does the check for all of them.
    if (isLoading) return;
    isLoading = true;
    ReqConfig(
        [](const QZChristmasConfigModel&) {
            QZChristmasTaskModel& m = Instance();
            m.isLoading = false;
            // The reply has just stored the levels-per-shake value, so the check that was put off
            // can run now.
            m.checkShake();
        },
        [](const std::string&) { Instance().isLoading = false; });
}

void QZChristmasBoxModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::ChristmasReward, std::move(given))) return;
    ShowView();
}

}  // namespace catmerge
