// SPDX-License-Identifier: MIT
// The view components of the invitation pages, for the campaign pages' kit of
// view templates (frame/registration.cpp adds them).
#include "reward_ext/friends/registration.h"

#include "engine/template.h"
#include "engine/ugui/template_values.h"
#include "reward/view/view_helpers.h"
#include "reward_ext/friends/friend_guides.h"
#include "reward_ext/friends/friend_rebate.h"
#include "reward_ext/friends/invite_task.h"
#include "reward_ext/friends/old_invited.h"

namespace catmerge {

// Makes the invitation pages' components available to view templates by name. Each add ties a
// component name to a C++ class, and each field ties a template key to a member of that class, so
// the strings are a contract with the templates: renaming a member is free, renaming its string is
// not. The extends calls name a parent component by its string, and QZExtendsView and
// QZGuideBaseView are only referred to here, not added. The short aliases serve the member
// pointers alone and never reach a template.
void addInvitationPageComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    using V = QZFriendRebateView;
    // A row component with no parent. The old-invited page's AddFriendItem looks it up on each new
    // row and fills it through ShowContent, so the row template must carry it.
    registry.add<FriendRebateItem>("FriendRebateItem", field("Id", &FriendRebateItem::Id),
                                   field("Number", &FriendRebateItem::Number),
                                   field("CountTxt", &FriendRebateItem::CountTxt));
    registry
        .add<V>("QZFriendRebateView", field("DiamondTxt", &V::DiamondTxt), field("MyIDTxt", &V::MyIDTxt),
                field("RewardTxt", &V::RewardTxt), field("FriendCountTxt", &V::FriendCountTxt),
                field("InvitationCountTxt", &V::InvitationCountTxt), field("Get", &V::Get),
                field("FriendRewardTxt", &V::FriendRewardTxt), field("TodayTxt", &V::TodayTxt),
                field("CountDown", &V::CountDown), field("RankBtn", &V::RankBtn), field("RuleBtn", &V::RuleBtn),
                field("CloseBtn", &V::CloseBtn), field("AdBtn", &V::AdBtn), field("FriendBtn", &V::FriendBtn),
                field("InvitedBtn", &V::InvitedBtn), field("RecordBtn", &V::RecordBtn), field("ItemP", &V::ItemP),
                field("Item", &V::Item), field("ScrollRectControl", &V::ScrollRectControl))
        .extends("QZExtendsView");
    using R = QZFriendRebateRankView;
    // Keys follow each class's own spelling: closeBtn here, CloseBtn on the friend rebate page
    // above.
    registry
        .add<R>("QZFriendRebateRankView", field("closeBtn", &R::closeBtn), field("item", &R::item),
                field("itemParent", &R::itemParent), field("scroll", &R::scroll))
        .extends("QZExtendsView");
    using C = QZFriendRebateRecordView;
    registry
        .add<C>("QZFriendRebateRecordView", field("close", &C::close), field("RecordItem", &C::RecordItem),
                field("RecordItemContent", &C::RecordItemContent), field("ScrollRectControl", &C::ScrollRectControl))
        .extends("QZExtendsView");
    using U = QZFriendRebateRuleView;
    // Six texts here, against two on the old-invited rule page below; the keys des0 and des1 are
    // shared, but each belongs to its own class.
    registry
        .add<U>("QZFriendRebateRuleView", field("des0", &U::des0), field("des1", &U::des1), field("des2", &U::des2),
                field("des3", &U::des3), field("des4", &U::des4), field("des5", &U::des5), field("close", &U::close))
        .extends("QZExtendsView");

    using O = QZOldInvitedView;
    // The view tests these references before use, so a key left out raises no error there: the
    // button simply has no handler or the text stays as it was. info and hasNextPage are running
    // state, not template wiring, and so have no key.
    registry
        .add<O>("QZOldInvitedView", field("MyIDTxt", &O::MyIDTxt), field("FriendCountTxt", &O::FriendCountTxt),
                field("InvitationCountTxt", &O::InvitationCountTxt), field("InvitationTipsTxt", &O::InvitationTipsTxt),
                field("InvitationSingleRewardTxt", &O::InvitationSingleRewardTxt), field("Get", &O::Get),
                field("FriendRewardTxt", &O::FriendRewardTxt), field("RuleBtn", &O::RuleBtn),
                field("CloseBtn", &O::CloseBtn), field("FriendBtn", &O::FriendBtn), field("InvitedBtn", &O::InvitedBtn),
                field("RecordBtn", &O::RecordBtn), field("ItemP", &O::ItemP), field("Item", &O::Item),
                field("ScrollRectControl", &O::ScrollRectControl))
        .extends("QZExtendsView");
    // Start overwrites des0 and des1 with looked-up texts, so wording set in the template does not
    // last. Without close, OnClose is never bound to a button.
    registry
        .add<QZOldInvitedRuleView>("QZOldInvitedRuleView", field("des0", &QZOldInvitedRuleView::des0),
                                   field("des1", &QZOldInvitedRuleView::des1),
                                   field("close", &QZOldInvitedRuleView::close))
        .extends("QZExtendsView");
    // Both are optional to the icon: without light GlowOn stays false, without tips BadgeShown
    // does.
    registry.add<QZOldInvitedEntrance>("QZOldInvitedEntrance", field("light", &QZOldInvitedEntrance::light),
                                       field("tips", &QZOldInvitedEntrance::tips));

    // The component name InviteItem appears again below as a field key of QZInviteTaskView; the
    // two are separate names, one for a class and one for a member.
    registry.add<InviteItem>("InviteItem", field("avatar_btn", &InviteItem::avatar_btn),
                             field("task_content", &InviteItem::task_content),
                             field("taskItem", &InviteItem::taskItem));
    using I = QZInviteTaskView;
    registry
        .add<I>("QZInviteTaskView", field("closeBtn", &I::closeBtn), field("inviteBtn", &I::inviteBtn),
                field("creditCardBtn", &I::creditCardBtn), field("withdraw", &I::withdraw), field("slider", &I::slider),
                field("withdrawImg", &I::withdrawImg), field("inviteTargetText", &I::inviteTargetText),
                field("inviteReward", &I::inviteReward), field("sprite_withdraw", &I::sprite_withdraw),
                field("sprite_withdraw_grey", &I::sprite_withdraw_grey), field("InviteItem", &I::InviteItem),
                field("InviteItemContent", &I::InviteItemContent), field("guideView", &I::guideView),
                field("guideHand", &I::guideHand), field("userIdContent", &I::userIdContent),
                field("userIdBg", &I::userIdBg), field("userId_btn_ok", &I::userId_btn_ok),
                field("userIdText", &I::userIdText))
        .extends("QZExtendsView");

    using G = QZGuideView_FriendRebate;
    // The two guides use the same three keys but are added separately, because a member pointer
    // belongs to one class.
    registry
        .add<G>("QZGuideView_FriendRebate", field("guideHand", &G::guideHand), field("guideTextBg", &G::guideTextBg),
                field("guideText", &G::guideText))
        .extends("QZGuideBaseView");
    using H = QZGuideView_OldInvited;
    // QZOldInvitedView::Start shows this guide as its last step.
    registry
        .add<H>("QZGuideView_OldInvited", field("guideHand", &H::guideHand), field("guideTextBg", &H::guideTextBg),
                field("guideText", &H::guideText))
        .extends("QZGuideBaseView");
}

}  // namespace catmerge
