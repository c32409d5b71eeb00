// SPDX-License-Identifier: MIT
#include "reward_ext/novice/novice_task_model.h"

#include "common/json_amount.h"
#include "common/json_fields.h"
#include "engine/log.h"
#include "reward/core/player_info.h"
#include "reward_ext/frame/campaign_request.h"
#include "reward_ext/frame/sdk_extends_report.h"

namespace catmerge {

// Fetches the new-user envelope, turns the reply into a record and opens the reward page with it.
// A cash envelope goes from onEnvelope straight to commonData and ShowView; a coin envelope first
// passes through ReqCoin, which credits the coins and supplies the amount to show. The record must
// be in commonData before ShowView, because the page reads it through amount(). Reply handlers
// look the model up again with Peek and stop when it is null.
CATMERGE_CAMPAIGN_PAGE_MODEL(NoviceTaskModel, ExtendsSceneType::NoviceTask);

namespace {

constexpr const char* kLabel = "new-user envelope";

// Sends the event only; telling the listener is left to Fail.
void reportFail(const std::string& code, const std::string& message) {
    SDKExtendsReport::Report(SDKExtendsReportEvent::novice_task_page_show_fail,
                             TrackValues{{"error_code", code}, {"error_msg", message}});
}

}  // namespace

// A missing or null cash stays 0 and is no error. For example, a cash of "12.5" with rewardType 1
// gives 12.5 and isCash() true, while a cash of "abc" fails.
engine::Result<QZNewUserAmount> readNewUserAmount(const nlohmann::ordered_json& data) {
    if (!data.is_object()) return engine::Error{"the envelope reply has no data"};
    QZNewUserAmount out;
    if (auto it = data.find("cash"); it != data.end() && !it->is_null()) {
        auto cash = amountValue(*it);
        if (!cash) return engine::Error{"the envelope's cash is not a number: " + it->dump()};
        out.cash = *cash;
    }
    // The field reader throws on a bad member; the catch turns that into an error result, so
    // callers have one kind of failure to handle.
    try {
        json_fields::read(data, "currency", out.currency);
        json_fields::read(data, "withdrawType", out.withdrawType);
        json_fields::read(data, "withdrawTypeIcon", out.withdrawTypeIcon);
        json_fields::read(data, "video", out.video);
        json_fields::read(data, "rewardType", out.rewardType);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the envelope reply: ") + e.what()};
    }
    return out;
}

// The pointer form of any_cast gives null instead of throwing when commonData is empty or holds
// another type. The pointer leads into commonData, so do not keep it across a new assignment.
QZNewUserAmount* NoviceTaskModel::amount() { return std::any_cast<QZNewUserAmount>(&commonData); }

void NoviceTaskModel::Show(ViewListener given) {
    // The gate is asked under NoviceTask although the page opens as NoviceTaskReward. The listener
    // is stored first so that Fail has someone to tell.
    if (!ZOZIVExtends::SceneEntrance(ExtendsSceneType::NoviceTask)) {
        listener = std::move(given);
        Fail("");
        return;
    }
    // With the page already up, the new listener is dropped uncalled and the open page keeps its
    // own.
    if (ViewIsShow(ExtendsSceneType::NoviceTaskReward)) return;
    listener = std::move(given);
    sceneType = ExtendsSceneType::NoviceTaskReward;
    ReqStar({}, {});
}

void NoviceTaskModel::ShowWithLoading(ViewListener given) {
    // The flag stays set for later calls of plain Show too.
    isLoading = true;
    Show(std::move(given));
}

void NoviceTaskModel::ShowWithoutLoading(ViewListener given) {
    isLoading = false;
    Show(std::move(given));
}

void NoviceTaskModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    if (isLoading) ShowLoading();
    SendCampaignPost(
        kEnvelopePath, "",
        [](const ServerReply& reply) {
            if (NoviceTaskModel* m = Peek()) m->onEnvelope(reply);
        },
        [](const std::string& error) {
            NoviceTaskModel* m = Peek();
            if (!m) return;
            m->HideLoading();
            logRefusal(kLabel, error);
            m->onFailure("-2", error);
        });
}

void NoviceTaskModel::onFailure(const std::string& code, const std::string& message) {
    Fail(message);
    reportFail(code, message);
}

void NoviceTaskModel::onEnvelope(const ServerReply& reply) {
    HideLoading();
    if (!reply.ok()) {
        logRefusal(kLabel, reply.msg);
        onFailure(std::to_string(reply.code), reply.msg);
        return;
    }
    auto record = readNewUserAmount(reply.data);
    if (!record) {
        // A reply outside the protocol is a failed reply, never an envelope of 0.
        logRefusal(kLabel, record.error());
        onFailure("-2", record.error());
        return;
    }
    if (record->isCash()) {
        commonData = record.value();
        ShowView();
        return;
    }
    // The record is copied and the lambda is mutable because cash is replaced by the coins really
    // credited: an addCoin of 500 makes the page show 500, whatever cash the first reply held.
    ReqCoin([held = record.value(), msg = reply.msg](double addCoin) mutable {
        NoviceTaskModel* m = Peek();
        if (!m) return;
        if (addCoin > 0) {
            held.cash = addCoin;
            m->commonData = held;
            m->ShowView();
            return;
        }
        // Both a take of 0 and the -1 of a failed take arrive here. ReqCoin never calls Fail
        // itself, so this is where the listener hears of it.
        SDKExtendsReport::Report(SDKExtendsReportEvent::novice_task_page_show_fail,
                                 TrackValues{{"error_code", "-3"}, {"error_msg", msg}});
        m->Fail(msg);
    });
}

void NoviceTaskModel::ReqCoin(CoinCallback success) {
    if (isLoading) ShowLoading();
    // The reply and error handlers share one callback object.
    auto done = std::make_shared<CoinCallback>(std::move(success));
    SendCampaignPost(
        kTakeCoinPath, "",
        [done](const ServerReply& reply) {
            ZOZIVExtends::HideLoading();
            if (!reply.ok()) {
                logRefusal(kLabel, reply.msg);
                reportFail(std::to_string(reply.code), reply.msg);
                if (*done) (*done)(-1);
                return;
            }
            auto addCoin = amountOf(reply.data, "addCoin");
            auto coin = amountOf(reply.data, "coin");
            if (!addCoin || !coin) {
                const std::string why = "the coin take reply has no numeric addCoin and coin";
                logRefusal(kLabel, why);
                reportFail("-2", why);
                if (*done) (*done)(-1);
                return;
            }
            // The score is updated before the callback opens the page. With addCoin 300 and coin
            // 1300, UpdateScore gets 1300 and the callback gets 300; an addCoin of 0 leaves the
            // score alone.
            if (*addCoin > 0) PlayerInfo::UpdateScore(*coin);
            if (*done) (*done)(*addCoin);
        },
        [done](const std::string& error) {
            ZOZIVExtends::HideLoading();
            logRefusal(kLabel, error);
            reportFail("-2", error);
            if (*done) (*done)(-1);
        });
}

}  // namespace catmerge
