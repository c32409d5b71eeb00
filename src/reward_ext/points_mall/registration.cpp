// SPDX-License-Identifier: MIT
#include "reward_ext/points_mall/registration.h"

#include "engine/ugui/template_values.h"
#include "reward_ext/points_mall/help_pages.h"
#include "reward_ext/points_mall/points_mall.h"
#include "reward_ext/points_mall/points_mall_guide.h"

namespace catmerge {

// Hands the component registry the text names and bindable members of the points mall page, its
// list rows, its help pages and its guide. Each entry pairs a C++ type with a text name, and each
// field pairs a text name with a member pointer. Renaming a member therefore changes the pointer
// but not the text, while removing one stops the build. Types with a base view name that base as
// text through extends. The function only adds to the registry it is given and keeps no state.
void addPointsMallComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    using V = QZPointsMallView;
    // The pointers below resolve through the alias V, so it has to stay in front of this chain.
    // The texts repeat the member spelling exactly, including its mixed case, such as "MoneyBtn"
    // beside "convertBtn".
    registry
        .add<V>("QZPointsMallView", field("close", &V::close), field("convertBtn", &V::convertBtn),
                field("recordBtn", &V::recordBtn), field("question", &V::question), field("MoneyBtn", &V::MoneyBtn),
                field("GiftBtn", &V::GiftBtn), field("GoodsBtn", &V::GoodsBtn),
                field("creditCardBtn", &V::creditCardBtn), field("sendEmailBtn", &V::sendEmailBtn),
                field("arrows", &V::arrows), field("taskInfo", &V::taskInfo), field("toast", &V::toast),
                field("Content", &V::Content), field("taskGroupContent", &V::taskGroupContent),
                field("money", &V::money), field("cash", &V::cash), field("toastText", &V::toastText),
                field("moneyGroup", &V::moneyGroup), field("cardGroup", &V::cardGroup),
                field("goodsGroup", &V::goodsGroup), field("taskInfoItem", &V::taskInfoItem), field("body", &V::body))
        .extends("QZExtendsView");
    // The row types from here to PointsMallTaskInfoItem name no base through extends, unlike the
    // pages around them.
    registry.add<MoneyGroupItem>("MoneyGroupItem", field("localColor", &MoneyGroupItem::localColor),
                                 field("newRewardBg", &MoneyGroupItem::newRewardBg),
                                 field("normalRewardBg", &MoneyGroupItem::normalRewardBg));
    registry.add<CardGroupItem>("CardGroupItem", field("loadSprite", &CardGroupItem::loadSprite));
    registry.add<GoodsGroupItem>("GoodsGroupItem", field("loadSprite", &GoodsGroupItem::loadSprite));
    // Registered by name alone: the entry makes the type known but lists no member.
    registry.add<PointsMallTaskInfoItem>("PointsMallTaskInfoItem");
    registry
        .add<QZPointsMallRecordView>("QZPointsMallRecordView", field("close", &QZPointsMallRecordView::close),
                                     field("RecordItem", &QZPointsMallRecordView::RecordItem),
                                     field("RecordItemContent", &QZPointsMallRecordView::RecordItemContent))
        .extends("QZExtendsView");
    registry.add<QZPointsMallRuleView>("QZPointsMallRuleView", field("close", &QZPointsMallRuleView::close))
        .extends("QZExtendsView");
    // The five questions are separate fields Q0 to Q4, not a list, so another question needs both
    // a member and a field here.
    registry
        .add<QZQuestionView>("QZQuestionView", field("close", &QZQuestionView::close), field("Q0", &QZQuestionView::Q0),
                             field("Q1", &QZQuestionView::Q1), field("Q2", &QZQuestionView::Q2),
                             field("Q3", &QZQuestionView::Q3), field("Q4", &QZQuestionView::Q4))
        .extends("QZExtendsView");
    registry
        .add<QZAnswerView>("QZAnswerView", field("close", &QZAnswerView::close),
                           field("sendMall", &QZAnswerView::sendMall), field("desText", &QZAnswerView::desText),
                           field("questionText", &QZAnswerView::questionText))
        .extends("QZExtendsView");
    using C = QZConfirmInformationView;
    registry
        .add<C>("QZConfirmInformationView", field("name", &C::name), field("phone", &C::phone),
                field("address", &C::address), field("code", &C::code), field("mail", &C::mail), field("ok", &C::ok),
                field("close", &C::close), field("bg", &C::bg))
        .extends("QZExtendsView");
    // The base named here is the guide base, as in the class declaration, not the page base used
    // above. pointsMallView, item, showItem, guideIndex and isBreakClick stay out of the entry
    // although they are public.
    registry
        .add<QZGuideView_PointsMall>("QZGuideView_PointsMall", field("guideHand", &QZGuideView_PointsMall::guideHand),
                                     field("guideTextBg", &QZGuideView_PointsMall::guideTextBg),
                                     field("guideText", &QZGuideView_PointsMall::guideText))
        .extends("QZGuideBaseView");
}

}  // namespace catmerge
