// SPDX-License-Identifier: MIT
// RewardDialog: the booster dialog of the merge game. It offers one of four
// boosters (offline earnings, double coins, auto-merge, one extra seat), free
// or for a rewarded ad, grants it itself and tells its opener the outcome.
//
// Opening (through the dialog queue; the parameter is a RewardItem):
//   RewardItem item{RewardType::TYPE_AUTO_CONBINE, [](const std::any& ok) { ... }};
//   openDialog<RewardDialog>(item, false, false, "default");
// The close callback receives a boxed bool: true when the booster was granted,
// false when the player declined. A parameter that is no RewardItem is an
// error: doInit throws and the dialog queue drops the dialog.
//
// Free uses: one count in the state store ("freeRewardCountFor9") serves the
// offline, double-coin and auto-merge dialogs; the first of them opened within
// the pacing rule's limit is free and uses the count up as it opens. The extra
// seat is free while "firstUnlockPlace" is unset.
//
// The dialog pays at most once. From the tap that asks for an ad or starts a
// grant, its buttons do nothing until that ad has ended without paying (load
// failure, time-out or closed unwatched: the player may try again) or for
// good once the grant has begun; a second answer from the ad layer, or an
// answer arriving after the dialog is gone, grants nothing.
//
// Offline earnings are computed from the time away captured when the main
// screen started (MainScene), not from the last-seen stamp as it reads when
// the dialog opens: the board refreshes that stamp while it runs, which would
// shrink the offer to the seconds since the last refresh.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/gui/controls.h"
#include "framework/node/gnode.h"
#include "framework/ui/gdialog.h"
#include "game/dialogs/reward_ad_wait.h"

namespace catmerge {

class ABCtl;
class GameModule;

enum class RewardType : std::int32_t {
    TYPE_OFFLINE_BOX = 0,
    TYPE_DOUBLE_REWARD = 1,
    TYPE_AUTO_CONBINE = 2,
    TYPE_UNLOCK_PLACE = 3,
};

struct RewardItem {
    RewardType rewardType = RewardType::TYPE_OFFLINE_BOX;
    CallBack2 closeCallback;
};

class RewardDialog : public GDialog {
public:
    static constexpr const char* kPackagePath = "dialog/img/dialog";
    static constexpr int kOfflineIntervalSec = 3;

    void doInit(const std::any& param) override;

    bool CheckIsFree();
    void GetReward(bool isSuccess);
    void CloseRewardDialog(bool buySuccess);
    void ReportClickBtn(int status);

    // The four buttons' actions (what their clicks run).
    void onConfirm();
    void onNoThanks();
    void onOfflineFree();
    void onOfflineDouble();

    // True while an ad asked for by this dialog is under way or once a grant
    // has begun: the buttons then do nothing.
    bool isBusy() const { return m_adWait.pending() || m_granted; }
    bool adPending() const { return m_adWait.pending(); }
    bool granted() const { return m_granted; }

    RewardItem m_reward_item;
    std::shared_ptr<ABCtl> m_ab;
    engine::Ref<engine::gui::GLoader> v_dialog_icon;
    engine::Ref<engine::gui::GButton> v_confirm_btn;
    engine::Ref<engine::gui::GButton> v_no_thanks;
    engine::Ref<engine::gui::GButton> v_confirm_offline_free;
    engine::Ref<engine::gui::GButton> v_confirm_offline_ad;
    std::int32_t m_free_status = -1;
    std::int64_t m_level_count = 0;
    engine::Ref<GameModule> m_game_module;
    std::int32_t m_auto_conbine_time = 180;
    std::int32_t m_double_coin_time = 7200;

private:
    void fillView();
    void computeOffline();
    void flyOfflineCoins(bool isSuccess);
    // Asks for a rewarded ad whose completion runs `grant` at most once.
    void requestRewardAd(std::function<void()> grant);
    void setOfflineButtonsTouchable(bool touchable);

    RewardAdWait m_adWait{*this, "rewardDialogAdCheck"};
    bool m_granted = false;
    bool m_closed = false;
};

// The board of the main screen on the app root's current scene; null when none.
GameModule* findMainGameModule();

}  // namespace catmerge
