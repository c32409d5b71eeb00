// SPDX-License-Identifier: MIT
#include "reward_ext/wall/registration.h"

#include "engine/ugui/template_values.h"
#include "reward_ext/wall/integral_wall_view.h"
#include "reward_ext/wall/qz_banner_item.h"
#include "reward_ext/wall/qz_guide_view_integral_wall.h"

namespace catmerge {

// Tells the template registry which component types the offer wall has and which of their members
// a template can fill. Each entry pairs a type name with fields, and each field ties a text name
// to a member pointer, so renaming a C++ member does not rename the field. Types that build on
// another registered type name it through extends.
void addIntegralWallComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    registry.add<QZGifImage>("QZGifImage", field("image", &QZGifImage::image));
    // The colour and background fields come in matching sets for install, claim, go and received;
    // a new state needs both of its fields listed here.
    registry.add<QZIntegralWallItem>(
        "QZIntegralWallItem", field("task_content", &QZIntegralWallItem::task_content),
        field("taskItem", &QZIntegralWallItem::taskItem), field("installColor", &QZIntegralWallItem::installColor),
        field("claimColor", &QZIntegralWallItem::claimColor), field("goColor", &QZIntegralWallItem::goColor),
        field("receivedColor", &QZIntegralWallItem::receivedColor), field("installBg", &QZIntegralWallItem::installBg),
        field("claimBg", &QZIntegralWallItem::claimBg), field("goBg", &QZIntegralWallItem::goBg),
        field("receivedBg", &QZIntegralWallItem::receivedBg), field("coinIcon", &QZIntegralWallItem::coinIcon),
        field("moneyIcon", &QZIntegralWallItem::moneyIcon));
    // The call to extends belongs to the type just added and names the base by text, so the
    // compiler cannot catch a misspelt base name.
    registry
        .add<QZIntegralWallView>(
            "QZIntegralWallView", field("closeBtn", &QZIntegralWallView::closeBtn),
            field("helpBtn", &QZIntegralWallView::helpBtn), field("withdrawBtn", &QZIntegralWallView::withdrawBtn),
            field("GameItem", &QZIntegralWallView::GameItem), field("OKSpinItem", &QZIntegralWallView::OKSpinItem),
            field("GameItemContent", &QZIntegralWallView::GameItemContent),
            field("ScrollRect", &QZIntegralWallView::ScrollRect),
            field("WithdrawObj", &QZIntegralWallView::WithdrawObj),
            field("CanWithdrawTxt", &QZIntegralWallView::CanWithdrawTxt),
            field("TotalWithdrawTxt", &QZIntegralWallView::TotalWithdrawTxt),
            field("takeText", &QZIntegralWallView::takeText))
        .extends("QZExtendsView");
    // Each title variant is a field of its own, so a further one needs a member in the view and an
    // entry here.
    registry
        .add<QZIntegralWallHomeView>(
            "QZIntegralWallHomeView", field("close", &QZIntegralWallHomeView::close),
            field("open", &QZIntegralWallHomeView::open), field("img", &QZIntegralWallHomeView::img),
            field("title_text", &QZIntegralWallHomeView::title_text),
            field("title_en", &QZIntegralWallHomeView::title_en), field("title_id", &QZIntegralWallHomeView::title_id),
            field("title_br", &QZIntegralWallHomeView::title_br), field("title_ru", &QZIntegralWallHomeView::title_ru))
        .extends("QZExtendsView");
    registry
        .add<QZIntegralWallRuleView>("QZIntegralWallRuleView", field("des0", &QZIntegralWallRuleView::des0),
                                     field("des1", &QZIntegralWallRuleView::des1),
                                     field("close", &QZIntegralWallRuleView::close))
        .extends("QZExtendsView");
    // Only the slides are bound. bannerItem and showCount are run-time state and are left out on
    // purpose of the template's fields.
    registry.add<QZBannerItem>("QZBannerItem", field("items", &QZBannerItem::items));
    // integralWallView is not listed because ShowView sets it in code after the view has been
    // created.
    registry
        .add<QZGuideView_IntegralWall>("QZGuideView_IntegralWall",
                                       field("guideHand", &QZGuideView_IntegralWall::guideHand))
        .extends("QZGuideBaseView");
}

}  // namespace catmerge
