// SPDX-License-Identifier: MIT
// The reward popup (common view RewardView) and the reward-by-ad driver.
//
// ShowView(placement, true) plays a rewarded ad for a placement and, once the
// ad was watched to the end and closed, settles the ad rebate (ad_rebate.h);
// an ad closed early, or one that never loads, settles nothing. Each call has
// its own watched flag, and a play settles at most once. When the settle added
// coins the popup opens with the amounts, "reward_get" is reported with the
// placement, and a floating, bubble or popup box that was rewarded is held
// back for its lock interval. ShowView(placement, false) settles at once.
// Other pages open the popup with an amount, a settle result or a payout
// offer; closing a popup that holds a payout opens the withdraw page with it.
//
// The amounts live in process-wide fields from the ShowView that fills them
// until the popup closes. Eight quick taps (each within 250 ms of the one
// before) on the hidden debug button switch the developer log on and open it
// through the view registry, whose developer switch keeps it closed in a
// shipped build.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/object.h"
#include "reward/boxes/ad_rebate.h"
#include "reward/core/multicast.h"
#include "reward/core/time_mgr.h"
#include "reward/view/qz_view.h"
#include "reward/withdraw/withdraw_records.h"

namespace engine::ugui {
class Button;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class QZRewardView : public QZCommonView {
public:
    static double rewardCoins();
    static double rewardBonus();
    static const std::optional<QZWithdrawInfo>& withdrawInfo();

    static void ShowView(const std::string& adPlacement, bool isShowAd);
    static void ShowChristmasReward(std::function<void()> rewardFinish);
    static void ShowView(const AdRebateInfo& info);
    static void ShowView(double coin);
    // Coins won with a cash prize beside them: the popup shows the coins and
    // offers the payout as it closes.
    static void ShowView(double coin, const QZWithdrawInfo& payout);
    static void ShowView(const QZWithdrawInfo& into);

    // The live popup; null when none is open.
    static QZRewardView* Live();
    // Runs when the player closes the popup (after it went, before a payout's withdraw page).
    static Multicast<>& closeCallback();
    static void ResetForTests();

    engine::Ref<engine::ugui::Button> closeBtn;
    engine::Ref<engine::GameObject> balanceContent;
    engine::Ref<engine::ugui::Text> balanceTxt;
    engine::Ref<engine::GameObject> bonusContent;
    engine::Ref<engine::ugui::Text> bonusTxt;
    engine::Ref<engine::GameObject> moneyContent;
    engine::Ref<engine::ugui::Text> moneyTxt;
    engine::Ref<engine::ugui::Button> debugBtn;
    int click = 0;
    DateTime lastClickTime;

    void CloseView();
    void OpenDebug();

    void Start() override;
    void OnDestroy() override;

private:
    static void open();
};

// The one call into the withdraw page: opens it with a payout. Connected to
// the withdraw page's entry where that page is part of the build.
void OpenWithdrawPageForPayout(const QZWithdrawInfo& info);

}  // namespace catmerge
