// SPDX-License-Identifier: MIT
// Old invited: cash for the invited friends who qualified, cashed out through
// the withdraw page (business old_invited) once the balance reaches its
// minimum.
//
// The main-screen icon (QZOldInvitedEntrance) shows by the switch old_invited,
// asks for the balance at each refresh and glows with its badge when the
// balance can be cashed out. A player who has seen the page once
// ("QZOldInvited_HasShown" 1) gets it opened by itself at the first icon
// refresh of each run of the app. The page refuses a cash-out of 0 or less,
// whatever the minimum says; a successful one shows 0 at once. Main thread
// only.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "reward_ext/frame/qz_entrance_base.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/friends/friend_records.h"

namespace engine::ugui {
class Animation;
class Button;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class QZScrollRectControl;

class QZOldInvitedModel : public ZOZIVExtends::ViewModel<QZOldInvitedModel> {
public:
    static constexpr const char* kModelName = "QZOldInvitedModel";
    static constexpr const char* kPath = "/api/invitation_ad/withdraw_start";
    static constexpr const char* kHasShownKey = "QZOldInvited_HasShown";

    bool isShowPage = false;
    bool isLoading = true;

    const OldInvitedConfig* Data() const;
    OldInvitedConfig* MutableData();

    static void ReqConfig(std::function<void(const OldInvitedConfig&)> success,
                          std::function<void(const std::string&)> fail);
    void Show(ViewListener listener) override;
    void Show(const OldInvitedConfig& info, ViewListener listener);
    void ShowWithLoading(ViewListener listener);
    void ShowWithoutLoading(ViewListener listener);
    void ReqStar(Action success, Action fail) override;

    static int HasShown();
    static void SetHasShown(int value);
};

class QZOldInvitedRuleModel : public ZOZIVExtends::ViewModel<QZOldInvitedRuleModel> {
public:
    static constexpr const char* kModelName = "QZOldInvitedRuleModel";
    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

class QZOldInvitedEntrance : public QZEntranceBase {
public:
    engine::Ref<engine::ugui::Animation> light;
    engine::Ref<engine::GameObject> tips;

    ExtendsSceneType EntranceKey() const override { return ExtendsSceneType::OldInvited; }
    void FlushUI() override;
    void OpenView();
    bool BadgeShown() const override;
    bool GlowOn() const override;

    void Start() override;

private:
    void setLit(bool lit);
};

class QZOldInvitedView : public QZExtendsView {
public:
    static constexpr const char* color1 = "#33AD06";
    static constexpr const char* color2 = "#616161";

    static QZOldInvitedView* Live();

    OldInvitedConfig info;
    engine::Ref<engine::ugui::Text> MyIDTxt, FriendCountTxt, InvitationCountTxt, InvitationTipsTxt,
        InvitationSingleRewardTxt, Get, FriendRewardTxt;
    engine::Ref<engine::ugui::Button> RuleBtn, CloseBtn, FriendBtn, InvitedBtn, RecordBtn;
    engine::Ref<engine::GameObject> ItemP;
    engine::Ref<engine::GameObject> Item;
    engine::Ref<QZScrollRectControl> ScrollRectControl;
    bool hasNextPage = true;

    // Cash-out is possible: a balance above 0 that reaches the minimum.
    bool CanWithdraw() const;
    void Init();
    void RefreshFriends();
    void SetNextPage();
    engine::GameObject* AddFriendItem(const OldInvitedAdRebates& info);
    std::vector<engine::GameObject*> FriendRows() const;

    void RuleBtnOnClick();
    void CloseBtnOnClick();
    void FriendBtnOnClick();
    void InvitedBtnOnClick();
    void RecordBtnOnClick();

    void Start() override;
};

class QZOldInvitedRuleView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Text> des0, des1;
    engine::Ref<engine::ugui::Button> close;
    void OnClose();
    void Start() override;
};

}  // namespace catmerge
