// SPDX-License-Identifier: MIT
// The invite-task page: each time the friends invited reach the target, an
// award can be cashed out through the withdraw page (business invitation),
// which takes the amount from its own ladder.
//
// The page shows the target, the award, the progress toward the next target
// (p = (completed - target x taken) / target; a target of 0 gives an empty bar
// and no cash-out) and the friends with their progress in the games they
// play, ten per page in a recycled grid, more as it is scrolled to its bottom.
// A USD account that has cashed out once sees the virtual-card button, with a
// one-time hint ("QZ_SHOW_INVITE_GUIDE"). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/friends/friend_records.h"

namespace engine::ugui {
class Button;
class Image;
class Text;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

class QZScrollGridCell;
class QZScrollGridVertical;
class QZScrollRectControl;
class QZInviteTaskView;

class InviteTaskModel : public ZOZIVExtends::ViewModel<InviteTaskModel> {
public:
    static constexpr const char* kModelName = "InviteTaskModel";
    static constexpr const char* kPath = "/api/invitation";
    static constexpr int kPageSize = 10;

    const KDData_Invite* Data() const;

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
    // One page; `finish` gets the record on code 0, `fail` the message otherwise.
    static void ReqPage(int page, std::function<void(const KDData_Invite&)> finish,
                        std::function<void(const std::string&)> fail);
};

class InviteItem : public engine::Component {
public:
    engine::Ref<engine::ugui::Button> avatar_btn;
    engine::Ref<engine::GameObject> task_content;
    engine::Ref<engine::GameObject> taskItem;
    engine::Ref<QZInviteTaskView> page;
    InviteFriendInfo info;
    bool hasInfo = false;

    void ShowContent(QZInviteTaskView* taskView, const InviteFriendInfo& friendInfo);
    void ShowAvatar();
    void Start() override;
};

class QZInviteTaskView : public QZExtendsView {
public:
    static constexpr const char* kGuideKey = "QZ_SHOW_INVITE_GUIDE";
    static constexpr int kPageSize = 10;

    static QZInviteTaskView* Live();
    // The progress toward the next target; 0 for a target of 0.
    static float Progress(const KDData_Invite& info);

    engine::Ref<engine::ugui::Button> closeBtn, inviteBtn, creditCardBtn, withdraw;
    engine::Ref<engine::ugui::Image> slider, withdrawImg;
    engine::Ref<engine::ugui::Text> inviteTargetText, inviteReward;
    std::shared_ptr<engine::ugui::Sprite> sprite_withdraw, sprite_withdraw_grey;
    engine::Ref<engine::GameObject> InviteItem;
    engine::Ref<engine::GameObject> InviteItemContent;
    engine::Ref<engine::GameObject> guideView, guideHand;
    engine::Ref<engine::GameObject> userIdContent, userIdBg;
    engine::Ref<engine::ugui::Button> userId_btn_ok;
    engine::Ref<engine::ugui::Text> userIdText;

    KDData_Invite info;
    bool isCanWithDraw = false;
    float progress = 0;
    std::vector<InviteFriendInfo> inviteds;
    int invitePage = 2;
    bool hasNextPage = true;
    bool isGuideing = false;
    engine::Ref<engine::ugui::Button> guideTarget;

    void InitUserId();
    void UpdateView(const KDData_Invite& data);
    void UpdateScrollGridVertical();
    void UpdateInviteInfo();
    void OnCellUpdate(QZScrollGridCell& cell);
    void SetNextPage();
    void GetInviteTaskInfo(int page, std::function<void(const KDData_Invite&)> finish);
    void OnWithDraw();
    void OnCreditClick();
    void Invite();
    void StartGuide();
    void NextGuide();
    void ShowUserId(const std::string& userId);
    void CloseUserIdBg();
    void CloseView();
    QZScrollGridVertical* Grid() const;

    void Awake() override;
    void Start() override;

private:
    void setupCellTemplate();
};

}  // namespace catmerge
