// SPDX-License-Identifier: MIT
#include "reward_ext/bonus_pool/qz_bonus_pool_model.h"

#include "common/json_fields.h"
#include "common/process_state.h"
#include "reward/core/server_reply.h"
#include "reward_ext/bonus_pool/campaign_request.h"

namespace catmerge {

// Fetches the bonus pool record, hands it to the requester and to the listeners, and opens the
// pool page and its rule page. Each page starts with BeginShow(), and a refusal there ends the
// call. The pool page then takes a given record or requests one, keeps it in commonData and shows
// the view; Info() reads it back. The rate is tested before the division: 500 points at rate 100
// make 5 in money, withdrawable when take is 0 and minAmount is at most 5.
bool isWithdrawable(const QZAdRebateCoinInfo& info) {
    return info.take == 0 && info.yesterdayBonus > 0 && info.rate > 0 &&
           info.minAmount <= info.yesterdayBonus / info.rate;
}

double bonusMoney(double points, const QZAdRebateCoinInfo& info) { return info.rate > 0 ? points / info.rate : 0; }

void QZBonusPoolModel::ReqConfig(SuccessCallback success, FailCallback fail) {
    sendCampaignRequest(
        CampaignMethod::Get, kPath, kLabel,
        [success, fail](const Json& data) {
            auto info = parseAdRebateCoinInfo(data);
            // A reply with code 0 can still carry data that does not parse; it is logged and
            // failed here, and the listeners hear nothing.
            if (!info.ok()) {
                logRefusal(kLabel, info.error());
                if (fail) fail(info.error());
                return;
            }
            if (success) success(info.value());
            // The requester is served first, so its own handling of the record is done before the
            // listeners are told.
            infoSyncListener(info.value());
        },
        fail);
}

void QZBonusPoolModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::BonusPool, std::move(given))) return;
    ReqStar([this] { ShowView(); }, {});
}

void QZBonusPoolModel::Show(const QZAdRebateCoinInfo& info, ViewListener given) {
    if (!BeginShow(ExtendsSceneType::BonusPool, std::move(given))) return;
    // The record must be in place before the view is shown, because Info() returns a default
    // record until then.
    commonData = info;
    ShowView();
}

void QZBonusPoolModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    // The reply may come after a process reset made a new model: it goes to
    // the model that lives then, never to a gone one.
    ReqConfig(
        [](const QZAdRebateCoinInfo& info) {
            // Hiding the loading display stands outside the model check, so it is taken down even
            // when no model is alive to receive the reply.
            ZOZIVExtends::HideLoading();
            if (QZBonusPoolModel* model = Peek()) {
                model->commonData = info;
                model->ReqSuccessCallback();
            }
        },
        [](const std::string& error) {
            ZOZIVExtends::HideLoading();
            if (QZBonusPoolModel* model = Peek()) {
                model->Fail(error);
                model->ReqFailCallback();
            }
        });
}

QZAdRebateCoinInfo QZBonusPoolModel::Info() const {
    // The pointer form of any_cast gives null, without throwing, when commonData is empty or holds
    // another type.
    const auto* info = std::any_cast<QZAdRebateCoinInfo>(&commonData);
    return info ? *info : QZAdRebateCoinInfo{};
}

void QZBonusPoolRuleModel::Show(double amount, ViewListener given) {
    // Set before the page opens; the overload without an amount leaves the previous value in
    // place.
    minAmount = amount;
    Show(std::move(given));
}

void QZBonusPoolRuleModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::BonusPoolRule, std::move(given))) return;
    ReqStar({}, {});
}

// The rule page needs no data from the server, so it shows at once and both callbacks are ignored.
void QZBonusPoolRuleModel::ReqStar(Action, Action) { ShowView(); }

CATMERGE_CAMPAIGN_PAGE_MODEL(QZBonusPoolModel, ExtendsSceneType::BonusPool);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZBonusPoolRuleModel, ExtendsSceneType::BonusPoolRule);
CATMERGE_PROCESS_STATE(QZBonusPoolModelListeners, StateLayer::RewardExt,
                       [] { QZBonusPoolModel::infoSyncListener.clear(); });

// The player-info store's balance initialisation asks this page's request.
[[maybe_unused]] const bool kCoinInfoRequestRegistered = [] {
    // Runs during static initialisation and only registers the function; the model is not asked
    // for until the store makes its request.
    PlayerInfo::SetCoinInfoRequest([](std::function<void(const QZAdRebateCoinInfo&)> success) {
        QZBonusPoolModel::Instance().ReqConfig(std::move(success), {});
    });
    return true;
}();

}  // namespace catmerge
