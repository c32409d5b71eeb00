// SPDX-License-Identifier: MIT
#include "reward_ext/daily_task/daily_task_model.h"

#include <nlohmann/json.hpp>

#include "reward/core/server_reply.h"
#include "reward_ext/daily_task/daily_task_views.h"
#include "reward_ext/frame/campaign_request.h"

namespace catmerge {

namespace {

// Fetches the daily-task record from the server, keeps it for the page and opens the task page or
// its guide page. Show stores the caller's listener and goes through ReqStar, which replaces the
// held record with the parsed reply before it opens the page. The guide page opens without a
// request. DailyTaskListener links another page's life to this one and comes back through the same
// Show.
constexpr std::string_view kLabel = "DailyTaskModel";

}  // namespace

DailyTaskData DailyTaskModel::Data() const {
    // The pointer form of any_cast gives null instead of throwing when nothing is held or the held
    // type differs.
    if (const auto* data = std::any_cast<DailyTaskData>(&commonData)) return *data;
    return nullptr;
}

void DailyTaskModel::Show(ViewListener given) {
    if (ViewIsShow(ExtendsSceneType::DailyTask)) return;
    listener = std::move(given);
    sceneType = ExtendsSceneType::DailyTask;
    ReqStar({}, {});
}

void DailyTaskModel::ShowGuideView(ViewListener given) {
    if (!ZOZIVExtends::SceneEntrance(ExtendsSceneType::DailyTaskGuide) || ViewIsShow(ExtendsSceneType::DailyTaskGuide))
        return;
    listener = std::move(given);
    sceneType = ExtendsSceneType::DailyTaskGuide;
    ShowView();
}

void DailyTaskModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    SendCampaignPost(
        kStartPath, "",
        [this](const ServerReply& reply) {
            HideLoading();
            auto data =
                reply.ok() ? parseDailyTask(reply.data) : engine::Result<KDData_DailyTask>(engine::Error{reply.msg});
            if (!data) {
                logRefusal(kLabel, data.error());
                Fail(data.error());
                ReqFailCallback();
                return;
            }
            // The stored type must stay exactly DailyTaskData, or Data() finds nothing. It is set
            // before ShowView because the page takes Data() when it starts.
            commonData = std::make_shared<KDData_DailyTask>(std::move(data).value());
            // Set again here because ReqStar can be called without Show, and ShowGuideView may
            // have changed it while the request ran.
            sceneType = ExtendsSceneType::DailyTask;
            ShowView();
            ReqSuccessCallback();
        },
        [this](const std::string& error) {
            HideLoading();
            logRefusal(kLabel, error);
            Fail(error);
            ReqFailCallback();
        });
}

void DailyTaskModel::ReqFinished(const std::string& gameCode, std::function<void()> success,
                                 std::function<void(const std::string&)> fail) {
    SendCampaignAction(kFinishedPath, nlohmann::json{{"data", {{"gameCode", gameCode}}}}.dump(), kLabel,
                       std::move(success), std::move(fail));
}

DailyTaskListener::DailyTaskListener(QZDailyTaskView* view) : taskView(view) {}

void DailyTaskListener::OnShow() {
    if (auto* view = taskView.get()) view->CloseView();
}

void DailyTaskListener::OnDestroy() { DailyTaskModel::Instance().Show(nullptr); }

CATMERGE_CAMPAIGN_PAGE_MODEL(DailyTaskModel, ExtendsSceneType::DailyTask);

}  // namespace catmerge
