// SPDX-License-Identifier: MIT
#include "reward/boxes/qz_reward_view.h"

#include <memory>

#include "common/process_state.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/boxes/box_models.h"
#include "reward/core/ad_model.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/sdk_report.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"

namespace catmerge {

namespace {

// Keeps the reward popup's pending amounts in one process-wide record and runs the paths that
// fill, show and clear it. The ShowView overloads write their amounts first and then open the
// view, because Start reads them to decide which rows to fill or hide. The paths with an ad go
// from the ad's close event to the rebate request and reach the popup only if coins were added.
// CloseView empties the amounts, runs the close callbacks and passes on a payout last.
struct State {
    double rewardCoins = 0;
    double rewardBonus = 0;
    std::optional<QZWithdrawInfo> withdrawInfo;
    engine::Ref<QZRewardView> live;
    Multicast<> closeCallback;
};

State& state() {
    // Built on first use, so the record exists for whichever caller comes first, whatever the
    // order of static initialisation.
    static State s;
    return s;
}

// The process-wide reset is the same function the tests use, so a new field in State also has to
// be cleared in ResetForTests.
CATMERGE_PROCESS_STATE(QZRewardView, StateLayer::Reward, [] { QZRewardView::ResetForTests(); });

void reportRewardGet(const std::string& placement) {
    SDKReport::Report(SDKReportEvent::reward_get, TrackValues{{"pageName", placement}});
}

// The box a paid placement names is held back for its lock interval.
void stampRewardedBox(const std::string& placement) {
    const DateTime now = DateTime::LocalNow();
    // Boxes are recognised by placement text, so the views must pass exactly these scene names.
    // Other placements, such as the offline box or "tree_reward", match nothing and stamp nothing.
    if (placement == toString(SceneType::BubbleBox)) {
        BubbleModel::Instance().lastShowTime = now;
    } else if (placement == toString(SceneType::FloatBox)) {
        FloatModel::Instance().lastShowTime = now;
    } else if (placement == toString(SceneType::PopupBox)) {
        PopupBoxModel::Instance().lastShowTime = now;
    }
}

// Plays a rewarded ad for `placement`; `watched` runs once when the ad closes
// after it was watched to the end, and nothing runs for an ad closed early or
// one that never showed.
void playRewardedAd(const std::string& placement, std::function<void()> watched) {
    RewardedAdHandlers handlers;
    // Only close is set; the load and show failure handlers stay empty, and AdModel::PlayRewarded
    // skips empty ones.
    handlers.close = [watched = std::move(watched)](bool earned) {
        if (earned && watched) watched();
    };
    AdModel::PlayRewarded(placement, std::move(handlers));
}

}  // namespace

double QZRewardView::rewardCoins() { return state().rewardCoins; }
double QZRewardView::rewardBonus() { return state().rewardBonus; }
// Returns a reference to the shared record, not a copy. It becomes empty when the popup closes, so
// a caller that needs the payout later must copy it.
const std::optional<QZWithdrawInfo>& QZRewardView::withdrawInfo() { return state().withdrawInfo; }
QZRewardView* QZRewardView::Live() { return state().live.get(); }
Multicast<>& QZRewardView::closeCallback() { return state().closeCallback; }

void QZRewardView::ResetForTests() {
    State& s = state();
    s.rewardCoins = 0;
    s.rewardBonus = 0;
    s.withdrawInfo.reset();
    s.live.reset();
    s.closeCallback.clear();
}

void QZRewardView::open() { SDKUIManager::Instance().ShowView(SceneCommonType::RewardView, nullptr); }

void QZRewardView::ShowView(const std::string& adPlacement, bool isShowAd) {
    if (!isShowAd) {
        ZOZIVCommon::ShowLoading();
        // The loading overlay goes down before the amount is checked, so a reply without coins
        // also lifts it. Such a reply reports nothing and opens nothing, even if it carries a
        // bonus.
        AdRebateModel::ReqFinished([adPlacement](const AdRebateInfo& info) {
            ZOZIVCommon::HideLoading();
            if (info.addCoin <= 0) return;
            reportRewardGet(adPlacement);
            state().rewardCoins = info.addCoin;
            state().rewardBonus = info.addBonus;
            open();
        });
        return;
    }
    // The placement is captured by value because the ad and the request finish long after the
    // caller's string may have gone.
    playRewardedAd(adPlacement, [adPlacement] {
        ZOZIVCommon::ShowLoading();
        AdRebateModel::ReqFinished([adPlacement](const AdRebateInfo& info) {
            ZOZIVCommon::HideLoading();
            if (info.addCoin <= 0) return;
            ShowView(info);
            reportRewardGet(adPlacement);
            stampRewardedBox(adPlacement);
        });
    });
}

void QZRewardView::ShowChristmasReward(std::function<void()> rewardFinish) {
    playRewardedAd("tree_reward", [rewardFinish = std::move(rewardFinish)] {
        ZOZIVCommon::ShowLoading();
        AdRebateModel::ReqChristmas([rewardFinish](const AdRebateInfo& info) {
            ZOZIVCommon::HideLoading();
            // Runs as soon as the request has answered, with or without coins, and before the
            // popup opens. It does not run when the ad was closed early.
            if (rewardFinish) rewardFinish();
            if (info.addCoin <= 0) return;
            reportRewardGet("tree_reward");
            ShowView(info);
        });
    });
}

void QZRewardView::ShowView(const AdRebateInfo& info) {
    state().rewardCoins = info.addCoin;
    state().rewardBonus = info.addBonus;
    open();
}

// Writes only the coins. The bonus and the payout keep what they hold, so this relies on CloseView
// having emptied them after the previous popup.
void QZRewardView::ShowView(double coin) {
    state().rewardCoins = coin;
    open();
}

void QZRewardView::ShowView(double coin, const QZWithdrawInfo& payout) {
    state().rewardCoins = coin;
    state().withdrawInfo = payout;
    open();
}

void QZRewardView::ShowView(const QZWithdrawInfo& into) {
    state().withdrawInfo = into;
    open();
}

void QZRewardView::Start() {
    state().live = engine::Ref<QZRewardView>(this);
    const State& s = state();
    // Each amount controls its own row: with coins 120, bonus 0 and no payout, the balance row
    // gets its text and the other two are hidden.
    if (s.rewardCoins > 0) {
        if (auto* t = balanceTxt.get()) t->setText(DoubleExtensions::ToCurrencyString(s.rewardCoins, true));
    } else if (engine::GameObject* row = balanceContent.get()) {
        row->SetActive(false);
    }
    if (s.rewardBonus > 0) {
        if (auto* t = bonusTxt.get()) t->setText(DoubleExtensions::ToCurrencyString(s.rewardBonus, true));
    } else if (engine::GameObject* row = bonusContent.get()) {
        row->SetActive(false);
    }
    if (s.withdrawInfo) {
        const auto& login = FrameConst::loginInfo;
        // The account's currency symbol goes in front of the cash amount; without login info the
        // amount stands alone.
        const std::string symbol = login ? login->accountDto.symbol : std::string();
        if (auto* t = moneyTxt.get())
            t->setText(symbol + DoubleExtensions::ToCurrencyString(s.withdrawInfo->amount, true));
    } else if (engine::GameObject* row = moneyContent.get()) {
        row->SetActive(false);
    }
    engine::Ref<QZRewardView> self(this);
    if (auto* b = closeBtn.get())
        b->onClick.AddListener([self] {
            if (QZRewardView* v = self.get()) v->CloseView();
        });
    if (auto* b = debugBtn.get())
        b->onClick.AddListener([self] {
            if (QZRewardView* v = self.get()) v->OpenDebug();
        });
}

void QZRewardView::OnDestroy() {
    // Cleared only if it still points to this popup. A newer popup may have registered itself
    // already, and an unconditional reset would lose it.
    if (state().live.get() == this) state().live.reset();
}

void QZRewardView::CloseView() {
    if (isLockView) return;
    Destroy();
    State& s = state();
    if (s.live.get() == this) s.live.reset();
    // The payout is moved to a local because the record is emptied before it is used. A moved-from
    // optional still counts as holding a value, so the reset below is what really empties it.
    std::optional<QZWithdrawInfo> payout = std::move(s.withdrawInfo);
    s.rewardCoins = 0;
    s.rewardBonus = 0;
    s.withdrawInfo.reset();
    // Runs on an already cleared record, so a callback that opens the popup again with new amounts
    // does not have them wiped here.
    s.closeCallback();
    if (payout) OpenWithdrawPageForPayout(*payout);
}

// The tap count and the time of the last tap are kept on this popup, so a new popup starts
// counting from zero.
void QZRewardView::OpenDebug() { TapHiddenLogSwitch(click, lastClickTime); }

}  // namespace catmerge
