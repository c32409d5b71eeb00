// SPDX-License-Identifier: MIT
#include "reward_ext/lucky_draw/registration.h"

#include "engine/ugui/template_values.h"
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_view.h"
#include "reward_ext/lucky_draw/rotary_table_panel.h"

namespace catmerge {

// Ties the names used in a page template to the lucky draw's components and their members, so that
// the template kit can fill those members. A string here must stay equal to the name in the
// template: a member can be renamed freely, but a changed string breaks the binding. State that
// code sets while a page runs, such as the turntable's cell arrays or the guide's current step, is
// left out.
void addLuckyDrawComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    using V = QZLuckyDrawPhoneView;
    // Both fields are lists, so one cell can light several objects for each state.
    registry.add<RotaryCell>("RotaryCell", field("turnEff", &RotaryCell::turnEff),
                             field("seletEff", &RotaryCell::seletEff));
    // The cells are not bound one by one: only their parent rewardImgTran is, and Init collects
    // its children. setrewardTime is a plain number, so a template can change the interval a spin
    // starts from, and with it the length of the speed curve.
    registry.add<RotaryTablePanel>("RotaryTablePanel", field("drawBtn", &RotaryTablePanel::drawBtn),
                                   field("jumpTgl", &RotaryTablePanel::jumpTgl),
                                   field("rewardImgTran", &RotaryTablePanel::rewardImgTran),
                                   field("eff_TurnFrame", &RotaryTablePanel::eff_TurnFrame),
                                   field("eff_SelectFrame", &RotaryTablePanel::eff_SelectFrame),
                                   field("setrewardTime", &RotaryTablePanel::setrewardTime));
    registry.add<LuckyDrawTaskItem>("LuckyDrawTaskItem", field("nameTxt", &LuckyDrawTaskItem::nameTxt),
                                    field("taskCountTxt", &LuckyDrawTaskItem::taskCountTxt),
                                    field("rewardCountTxt", &LuckyDrawTaskItem::rewardCountTxt),
                                    field("redeemButton", &LuckyDrawTaskItem::redeemButton),
                                    field("redeemButton_NoClick", &LuckyDrawTaskItem::redeemButton_NoClick));
    // The guide canvases are six single fields, the number in kGuideSteps, so a further step that
    // lifts its own canvas needs a new member and a new entry here.
    registry
        .add<V>("QZLuckyDrawPhoneView", field("close", &V::close), field("peraturanBtn", &V::peraturanBtn),
                field("drawBtn", &V::drawBtn), field("phoneRedeemBtn", &V::phoneRedeemBtn),
                field("lazadaRedeemBtn", &V::lazadaRedeemBtn), field("title", &V::title),
                field("tweenTxt", &V::tweenTxt), field("keyTxt", &V::keyTxt), field("phoneInfoTxt", &V::phoneInfoTxt),
                field("phoneInfoCountTxt", &V::phoneInfoCountTxt), field("phoneIcon", &V::phoneIcon),
                field("phonePrecent", &V::phonePrecent), field("lazadaInfoTxt", &V::lazadaInfoTxt),
                field("lazadaCountTxt", &V::lazadaCountTxt), field("lazadaIcon", &V::lazadaIcon),
                field("lazadaPrecent", &V::lazadaPrecent), field("viewScrollRect", &V::viewScrollRect),
                field("tablePanel", &V::tablePanel), field("toast", &V::toast), field("toastTxt", &V::toastTxt),
                field("TipsView", &V::TipsView), field("TipsIcon", &V::TipsIcon), field("TipsOk", &V::TipsOk),
                field("luckyDrawTaskItems", &V::luckyDrawTaskItems), field("guidemask", &V::guidemask),
                field("mask", &V::mask), field("TextBg", &V::TextBg), field("guideButton", &V::guideButton),
                field("hand", &V::hand), field("guideText", &V::guideText), field("guideCanvas0", &V::guideCanvas0),
                field("guideCanvas1", &V::guideCanvas1), field("guideCanvas2", &V::guideCanvas2),
                field("guideCanvas3", &V::guideCanvas3), field("guideCanvas4", &V::guideCanvas4),
                field("guideCanvas5", &V::guideCanvas5))
        .extends("QZExtendsView");
    // This close is the rule page's own member, separate from the draw page's field of the same
    // name.
    registry
        .add<QZLuckyDrawRuleView>(
            "QZLuckyDrawRuleView", field("data", &QZLuckyDrawRuleView::data),
            field("close", &QZLuckyDrawRuleView::close), field("rule1", &QZLuckyDrawRuleView::rule1),
            field("rule2", &QZLuckyDrawRuleView::rule2), field("rule3", &QZLuckyDrawRuleView::rule3))
        .extends("QZExtendsView");
}

}  // namespace catmerge
