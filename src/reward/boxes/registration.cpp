// SPDX-License-Identifier: MIT
#include "reward/boxes/registration.h"

#include "engine/ugui/template_values.h"
#include "framework/ui/screen_fit.h"
#include "reward/boxes/box_views.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/view/settlement.h"

namespace catmerge {

// Connects the names used in view templates to the C++ members of the settlement view, the reward
// popup, the box views, the gift cell and the fade. Each entry gives a type name and its fields:
// the string is what a template writes, the member pointer is where the value lands. A base is
// also named by string, so it must be in the registry before this runs. Renaming a member
// therefore leaves templates alone, while changing a string breaks those that use it.
void registerRewardActivityComponents(engine::ComponentRegistry& registry) {
    using namespace engine;
    registry
        .add<QZSettlementView>(
            "QZSettlementView", field("root", &QZSettlementView::root), field("getBtn", &QZSettlementView::getBtn),
            field("getLayout", &QZSettlementView::getLayout), field("playIcon", &QZSettlementView::playIcon),
            field("doubleIcon", &QZSettlementView::doubleIcon), field("awardLayout", &QZSettlementView::awardLayout),
            field("awardIcon", &QZSettlementView::awardIcon), field("awardTxt", &QZSettlementView::awardTxt),
            field("balanceLayout", &QZSettlementView::balanceLayout),
            field("balanceIcon", &QZSettlementView::balanceIcon), field("balanceTxt", &QZSettlementView::balanceTxt),
            field("closeBtn", &QZSettlementView::closeBtn))
        .extends("QZView");
    // The popup's base is QZCommonView, matching its C++ class. The debug tap count and time are
    // not listed, as they are run-time state.
    registry
        .add<QZRewardView>(
            "QZRewardView", field("closeBtn", &QZRewardView::closeBtn),
            field("balanceContent", &QZRewardView::balanceContent), field("balanceTxt", &QZRewardView::balanceTxt),
            field("bonusContent", &QZRewardView::bonusContent), field("bonusTxt", &QZRewardView::bonusTxt),
            field("moneyContent", &QZRewardView::moneyContent), field("moneyTxt", &QZRewardView::moneyTxt),
            field("debugBtn", &QZRewardView::debugBtn))
        .extends("QZCommonView");
    // path is only the fallback for when the model supplies no points; flyTime applies to both.
    registry
        .add<QZFloatBoxView>("QZFloatBoxView", field("boxRoot", &QZFloatBoxView::boxRoot),
                             field("boxBtn", &QZFloatBoxView::boxBtn), field("path", &QZFloatBoxView::path),
                             field("flyTime", &QZFloatBoxView::flyTime))
        .extends("QZView");
    registry
        .add<QZBubbleBoxView>("QZBubbleBoxView", field("root", &QZBubbleBoxView::root),
                              field("box", &QZBubbleBoxView::box), field("bubbleBtn", &QZBubbleBoxView::bubbleBtn),
                              field("ani", &QZBubbleBoxView::ani), field("lizi", &QZBubbleBoxView::lizi))
        .extends("QZView");
    registry
        .add<QZPopupBoxView>(
            "QZPopupBoxView", field("boxBtn", &QZPopupBoxView::boxBtn),
            field("boxTextBtn", &QZPopupBoxView::boxTextBtn), field("openBox", &QZPopupBoxView::openBox),
            field("noThanksBtn", &QZPopupBoxView::noThanksBtn), field("boxAni", &QZPopupBoxView::boxAni))
        .extends("QZView");
    // Derives straight from engine::Component, so it names no base. A template's index is
    // overwritten by Init, and the callback is set in code.
    registry.add<GiftItem>("GiftItem", field("close", &GiftItem::close), field("open", &GiftItem::open),
                           field("bg", &GiftItem::bg), field("index", &GiftItem::index),
                           field("idle", &GiftItem::idle));
    // The order of items in the template decides the index each gift reports.
    registry
        .add<QZOfflineBoxView>("QZOfflineBoxView", field("items", &QZOfflineBoxView::items),
                               field("noThankBtn", &QZOfflineBoxView::noThankBtn),
                               field("openAwardPos", &QZOfflineBoxView::openAwardPos))
        .extends("QZView");
    // The delay is an integer number of seconds. image may be left empty, in which case Start
    // looks on its own object.
    registry.add<QZNoThanksFade>("QZNoThanksFade", field("noThankDelayTime", &QZNoThanksFade::noThankDelayTime),
                                 field("image", &QZNoThanksFade::image));
}

}  // namespace catmerge
