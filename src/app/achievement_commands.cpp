// SPDX-License-Identifier: MIT
#include "app/achievement_commands.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/web.h"
#include "reward/boxes/achievement_model.h"
#include "reward/view/sdk_ui_manager.h"

namespace app {

namespace {

using catmerge::AchievementModel;
using catmerge::KDData_Achievement;

// Runs achievement requests as script commands and turns their callback answers into one JSON
// result. A command starts its request through await, which ticks the App's engine on the calling
// thread until a callback has run, then builds the reply. Reach and double also store the record
// they receive in a LastClaim shared by their handlers, and double sends that record back as its
// input. The stored claim is dropped once the session's restart count has changed, so a claim does
// not carry over into a restarted App.
constexpr double kAnswerSeconds = 10;

// The record the last claim of the running App handed on: what `achievement double` doubles.
struct LastClaim {
    // The session's restart count when this claim was started; a different count marks the record
    // as stale.
    int restarts = -1;
    std::optional<KDData_Achievement> data;
};

// Filled by whichever callback runs; done ends the wait in await, while ok tells success from
// failure.
struct Answer {
    bool done = false;
    bool ok = false;
    std::string error;
    std::optional<KDData_Achievement> data;
};

using Request = std::function<void(AchievementModel::Success, AchievementModel::Fail)>;

// Starts the request and runs frames until one of its callbacks ran.
Json await(App& app, const Request& request, const std::function<void(const KDData_Achievement&)>& kept) {
    // Shared with both callbacks, because a late answer may still arrive after the wait has thrown
    // and this frame is gone.
    auto answer = std::make_shared<Answer>();
    request(
        [answer](const KDData_Achievement& data) {
            answer->done = answer->ok = true;
            answer->data = data;
        },
        [answer](const std::string& error) {
            answer->done = true;
            answer->error = error;
        });
    auto& web = app.web();
    const auto start = std::chrono::steady_clock::now();
    while (!answer->done &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kAnswerSeconds) {
        // Waits on the network when a request is in flight; the tick below runs on every pass
        // either way, so the engine keeps moving during the wait.
        if (web.inFlight() > 0) web.waitForActivity(5);
        app.engine().tick(1.0f / 60);
    }
    if (!answer->done) throw CommandError("the achievement request got no answer within 10 s");
    // A failed request leaves data empty, so the previously kept claim survives it and can still
    // be doubled.
    if (answer->data && kept) kept(*answer->data);
    Json out = Json::object();
    out["ok"] = answer->ok;
    out["error"] = answer->ok ? Json() : Json(answer->error);
    out["data"] = answer->data ? catmerge::toJson(*answer->data) : Json();
    out["nextBox"] = answer->data ? Json(answer->data->nextBox()) : Json();
    out["claimedBox"] = answer->data ? Json(answer->data->claimedBox()) : Json();
    out["loading"] = catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Loading);
    return out;
}

}  // namespace

void addAchievementCommands(Driver& driver, Session& session) {
    auto last = std::make_shared<LastClaim>();
    auto current = [&session, last]() -> LastClaim& {
        // Checked on every access, so the first claim command after a restart starts from an empty
        // record.
        if (last->restarts != session.restarts()) *last = LastClaim{session.restarts(), std::nullopt};
        return *last;
    };

    driver.add("achievement data", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return await(
                       session.app(),
                       [](auto success, auto fail) { AchievementModel::Instance().GetData(true, success, fail); }, {});
               },
               {CommandGroup::Inspect, "the achievement activity's score steps and claimed boxes from the back end",
                "achievement data"});
    driver.add("achievement reach", "",
               [&session, current](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   LastClaim& claim = current();
                   return await(
                       app,
                       [](auto success, auto fail) { AchievementModel::Instance().ReachReward(true, success, fail); },
                       [&claim](const KDData_Achievement& data) { claim.data = data; });
               },
               {CommandGroup::Test, "claim the next achievement box as the test panel does", "achievement reach"});
    driver.add("achievement double", "",
               [&session, current](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   LastClaim& claim = current();
                   // Copied before the request starts; with no claim kept, an empty record is sent
                   // and the model decides the outcome.
                   KDData_Achievement held = claim.data.value_or(KDData_Achievement{});
                   return await(
                       app,
                       [held](auto success, auto fail) {
                           AchievementModel::Instance().DoubleReward(true, held, success, fail);
                       },
                       [&claim](const KDData_Achievement& data) { claim.data = data; });
               },
               {CommandGroup::Test, "double the last achievement claim", "achievement double"});
}

}  // namespace app
