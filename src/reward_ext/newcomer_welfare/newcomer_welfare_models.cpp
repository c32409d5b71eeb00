// SPDX-License-Identifier: MIT
#include "reward_ext/newcomer_welfare/newcomer_welfare_models.h"

#include <nlohmann/json.hpp>

#include "engine/prefs.h"
#include "reward/core/server_reply.h"
#include "reward_ext/frame/campaign_request.h"
#include "reward_ext/wall/integral_wall_model.h"

namespace catmerge {

namespace {

// Fetches the newcomer campaign and holds it for the icon, the task page and the welcome popup.
// ReqConfig is the one place that stores campaign data here: it parses the list reply, puts the
// result into commonData, announces it on infoSyncListener and then calls its caller back. The
// task page's Show always goes through a fresh request, while the popup's Show is content with
// data already held. The guide state in the preferences decides whether the popup may appear.
constexpr std::string_view kLabel = "QZNewcomerWelfareTaskModel";

}  // namespace

// A missing key reads as 0, so a player with nothing saved counts as not having seen the popup.
int NewcomerWelfareGuide() { return engine::Prefs::current().GetInt(PlayerInfo::kNewcomerWelfareGuideKey, 0); }

void SetNewcomerWelfareGuide(int state) {
    engine::Prefs::current().SetInt(PlayerInfo::kNewcomerWelfareGuideKey, state);
}

NewcomerTaskData QZNewcomerWelfareTaskModel::Data() const {
    // any_cast gives null both for an empty commonData and for another stored type, so ReqConfig
    // has to store exactly a NewcomerTaskData. The caller gets a shared pointer to the same
    // object, not a copy of the campaign.
    if (const auto* data = std::any_cast<NewcomerTaskData>(&commonData)) return *data;
    return nullptr;
}

void QZNewcomerWelfareTaskModel::ReqConfig(std::function<void(const NewcomerTaskData&)> success,
                                           std::function<void(const std::string&)> fail) {
    SendCampaignGet(
        kListPath,
        [success, fail](const ServerReply& reply) {
            auto& model = Instance();
            if (!reply.ok()) {
                logRefusal(kLabel, reply.msg);
                // Saved before fail runs, so the callback already sees the campaign as over.
                if (reply.code == kOverCode) SetNewcomerWelfareGuide(-1);
                if (fail) fail(reply.msg);
                return;
            }
            // The offer wall's apps installed since the last look count for the "install" tasks.
            QZIntegralWallModel::Instance().CheckInstalledCount();
            auto task = parseNewcomerTask(reply.data);
            if (!task) {
                logRefusal(kLabel, task.error());
                if (fail) fail(task.error());
                return;
            }
            auto data = std::make_shared<QZnewcomerTask>(std::move(task).value());
            // Stored first, then announced, then handed to success: listeners and the caller can
            // both rely on Data() returning this object.
            model.commonData = data;
            model.infoSyncListener(data);
            if (success) success(data);
        },
        [fail](const std::string& error) {
            logRefusal(kLabel, error);
            if (fail) fail(error);
        });
}

void QZNewcomerWelfareTaskModel::TakeNewcomerTask(int id, std::function<void()> success,
                                                  std::function<void(const std::string&)> fail) {
    // Sends a body such as {"id":7}. The held campaign is not touched here; the caller marks the
    // task as taken.
    SendCampaignAction(kTakePath, nlohmann::json{{"id", id}}.dump(), kLabel, std::move(success), std::move(fail));
}

void QZNewcomerWelfareTaskModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::NewcomerWelfareTask, std::move(given))) return;
    ReqStar([this] { ShowView(); }, {});
}

void QZNewcomerWelfareTaskModel::ReqStar(Action success, Action fail) {
    // Handed over before the request goes out, so that they are in place whenever the reply comes.
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    ReqConfig(
        [this](const NewcomerTaskData&) {
            ReqSuccessCallback();
            HideLoading();
        },
        [this](const std::string& error) {
            Fail(error);
            ReqFailCallback();
            HideLoading();
        });
}

void QZNewcomerWelfareModel::Show(ViewListener given) {
    constexpr ExtendsSceneType kKey = ExtendsSceneType::NewcomerWelfare;
    // A closed gate tells the listener OnFail(""); a shown popup or a campaign
    // past its welcome does nothing.
    if (ZOZIVExtends::SceneEntrance(kKey) && (ViewIsShow(kKey) || NewcomerWelfareGuide() != 0)) return;
    if (!BeginShow(kKey, std::move(given))) return;
    if (QZNewcomerWelfareTaskModel::Instance().Data()) {
        ShowView();
        return;
    }
    ShowLoading();
    QZNewcomerWelfareTaskModel::Instance().ReqConfig(
        [this](const NewcomerTaskData&) {
            HideLoading();
            // The guide state may have moved while the list was on its way.
            if (NewcomerWelfareGuide() == 0 && !ViewIsShow(ExtendsSceneType::NewcomerWelfare)) ShowView();
        },
        [this](const std::string&) { HideLoading(); });
}

// Show makes its own request, so there is nothing to start here; neither callback is called.
void QZNewcomerWelfareModel::ReqStar(Action, Action) {}

CATMERGE_CAMPAIGN_PAGE_MODEL(QZNewcomerWelfareTaskModel, ExtendsSceneType::NewcomerWelfareTask);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZNewcomerWelfareModel, ExtendsSceneType::NewcomerWelfare);

}  // namespace catmerge
