// SPDX-License-Identifier: MIT
// What the campaign pages register with the reward layer they are built on:
// their key space with the view registry, their view component types with the
// reward views' template kit (the page base, the generic entrance icon, the
// guide hand; a page adds its own types here), and their share link id with
// the log view. The reward layer knows none of it otherwise.
#include "reward/view/registration.h"

#include <array>
#include <utility>

#include "engine/template.h"
#include "engine/ugui/template_values.h"
#include "reward/core/qz_log.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_entrance.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_view.h"
#include "reward_ext/bonus_pool_record/qz_bonus_pool_record.h"
#include "reward_ext/christmas/christmas_views.h"
#include "reward_ext/daily_bonus/qz_daily_bonus_entrance.h"
#include "reward_ext/daily_bonus/qz_daily_bonus_view.h"
#include "reward_ext/daily_task/registration.h"
#include "reward_ext/frame/extends_scene_type.h"
#include "reward_ext/frame/friend_reward_guide.h"
#include "reward_ext/frame/qz_extends_entrance.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/sdk_extends_res_config.h"
#include "reward_ext/friends/registration.h"
#include "reward_ext/lucky_draw/registration.h"
#include "reward_ext/new_wheel/new_wheel_views.h"
#include "reward_ext/newcomer_welfare/registration.h"
#include "reward_ext/novice/novice_task_views.h"
#include "reward_ext/points_mall/registration.h"
#include "reward_ext/wall/registration.h"

namespace engine {
// Every key by its member name.
template <>
struct TemplateEnum<catmerge::ExtendsSceneType> {
    // Built by a lambda that runs at compile time. The position i serves both as the key's numeric
    // value and as the index of its name, so the keys must run from 0 without gaps and the name
    // list must stand in the same order. With i = 2, the key whose value is 2 is paired with the
    // third name. Assigning a pair in a constant expression needs C++20.
    static constexpr auto values = [] {
        std::array<std::pair<catmerge::ExtendsSceneType, const char*>, catmerge::kExtendsSceneTypeCount> out{};
        // The bound follows kExtendsSceneTypeCount. If the name array were shorter than the count,
        // reading past its end would not be a constant expression and the build would stop here.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = {static_cast<catmerge::ExtendsSceneType>(i), catmerge::kExtendsSceneTypeNames[i]};
        return out;
    }();
};
}  // namespace engine

namespace catmerge {

namespace {

// Builds the callbacks through which the view registry reaches the campaign pages. It runs during
// static initialisation, so it only stores lambdas; the config is read when the registry calls
// one, not when it is stored.
SDKUIManager::ExtendsSpace campaignPages() {
    SDKUIManager::ExtendsSpace space;
    space.row = [](ExtendsSceneType type) { return SDKExtendsResConfig::Instance().GetConfig(type); };
    // The lookup asks for the page base QZExtendsView, so a registered page type has to derive
    // from it to be found. The stated return type turns the result into the common view base.
    space.view = [](engine::GameObject& object) -> QZViewBase* { return object.GetComponent<QZExtendsView>(); };
    // The cast is not checked at run time: the view passed in must be a QZExtendsView, as one
    // obtained through the view callback above is. The key set here is what Hide, Destroy, the
    // banner calls and the page events later use.
    space.setKey = [](QZViewBase& view, ExtendsSceneType type) { static_cast<QZExtendsView&>(view).sceneType = type; };
    space.name = [](ExtendsSceneType type) { return toString(type); };
    return space;
}

// The bonus pool, its rule and record pages, and the daily bonus.
void addBonusPoolComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    // Each field ties a name in quotes to a member pointer. The compiler checks the pointer but
    // not the quoted text, so renaming a member leaves the template name as it was. The entrances
    // in this function name no base type, while its pages name QZExtendsView.
    registry.add<QZBonusPoolEntrance>("QZBonusPoolEntrance", field("bonusTxt", &QZBonusPoolEntrance::bonusTxt),
                                      field("timeTex", &QZBonusPoolEntrance::timeTex),
                                      field("targetTime", &QZBonusPoolEntrance::targetTime));
    registry
        .add<QZBonusPoolView>(
            "QZBonusPoolView", field("closeBtn", &QZBonusPoolView::closeBtn),
            field("helpBtn", &QZBonusPoolView::helpBtn), field("withdrawBtn", &QZBonusPoolView::withdrawBtn),
            field("tipBtn", &QZBonusPoolView::tipBtn), field("recordBtn", &QZBonusPoolView::recordBtn),
            field("todayCoin", &QZBonusPoolView::todayCoin), field("todayAmount", &QZBonusPoolView::todayAmount),
            field("tomorrowCoin", &QZBonusPoolView::tomorrowCoin),
            field("tomorrowAmount", &QZBonusPoolView::tomorrowAmount))
        .extends("QZExtendsView");
    registry
        .add<QZBonusPoolRuleView>("QZBonusPoolRuleView", field("close", &QZBonusPoolRuleView::close),
                                  field("bonusPoolRule2", &QZBonusPoolRuleView::bonusPoolRule2))
        .extends("QZExtendsView");
    // The field names here mix cases, "close" beside "RecordItem", and the quoted text has to keep
    // that spelling to match the member it stands for.
    registry
        .add<QZBonusPoolRecordView>("QZBonusPoolRecordView", field("close", &QZBonusPoolRecordView::close),
                                    field("RecordItem", &QZBonusPoolRecordView::RecordItem),
                                    field("RecordItemContent", &QZBonusPoolRecordView::RecordItemContent))
        .extends("QZExtendsView");
    registry.add<QZDailyBonusEntrance>("QZDailyBonusEntrance", field("timeTex", &QZDailyBonusEntrance::timeTex),
                                       field("tips", &QZDailyBonusEntrance::tips),
                                       field("targetTime", &QZDailyBonusEntrance::targetTime));
    using V = QZDailyBonusView;
    // V only shortens the member pointers; the registered name is still spelled out in full. The
    // base is given as text too, so it must match the name under which addPageComponents adds
    // QZExtendsView.
    registry
        .add<V>("QZDailyBonusView", field("bonusObj", &V::bonusObj), field("totalBonus", &V::totalBonus),
                field("rankText", &V::rankText), field("todayBonusText", &V::todayBonusText),
                field("otherRankText0", &V::otherRankText0), field("otherRankText1", &V::otherRankText1),
                field("otherRankText2", &V::otherRankText2), field("recordBtn", &V::recordBtn),
                field("withdrawBtn", &V::withdrawBtn), field("noThanksBtn", &V::noThanksBtn),
                field("bonusRewardObj", &V::bonusRewardObj), field("bonusAmountText", &V::bonusAmountText),
                field("bonusCloseBtn", &V::bonusCloseBtn), field("bonusWithdrawBtn", &V::bonusWithdrawBtn),
                field("noviceObj", &V::noviceObj), field("amountText", &V::amountText), field("light", &V::light),
                field("noNoviceThanksBtn", &V::noNoviceThanksBtn), field("noviceWithdrawBtn", &V::noviceWithdrawBtn))
        .extends("QZExtendsView");
}

// Handed over as a function pointer in kRegistered and works on whatever registry it is given. A
// new page group needs its own call in this function, or its component types are not added by this
// kit.
void addPageComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    // Added ahead of the page groups below that name it as their base. sceneType is left out of
    // the fields because a page gets its key through the setKey callback.
    registry.add<QZExtendsView>("QZExtendsView", field("isLockView", &QZExtendsView::isLockView));
    // Here sceneType is a field, unlike on the pages: the icon is told by its template which page
    // it opens. The glow and the badge may be left unset, as the icon then looks for them among
    // its children.
    registry.add<QZExtendsEntrance>("QZExtendsEntrance", field("sceneType", &QZExtendsEntrance::sceneType),
                                    field("integralWallLight", &QZExtendsEntrance::integralWallLight),
                                    field("integralWallTips", &QZExtendsEntrance::integralWallTips));
    // Its base, QZGuideBaseView, is not added by this function, so it has to be known to the
    // registry from elsewhere.
    registry
        .add<FriendRewardGuide>("FriendRewardGuide", field("guideHand", &FriendRewardGuide::guideHand),
                                field("guideTextBg", &FriendRewardGuide::guideTextBg),
                                field("guideText", &FriendRewardGuide::guideText),
                                field("guideIndex", &FriendRewardGuide::guideIndex))
        .extends("QZGuideBaseView");
    addLuckyDrawComponents(registry);
    addBonusPoolComponents(registry);
    addInvitationPageComponents(registry);
    addPointsMallComponents(registry);
    addIntegralWallComponents(registry);
    registerNovicePageComponents(registry);
    registerChristmasPageComponents(registry);
    registerNewWheelPageComponents(registry);
    addNewcomerWelfareComponents(registry);
    addDailyTaskComponents(registry);
}

// Registered by address, so the link id is read from the config on each call and not fixed at
// start-up. The result is a copy that the caller owns.
std::string shareLinkId() { return SDKExtendsResConfig::Instance().shareConfig.OneLinkId_Android; }

// Initialising this constant is what performs the registration; its value is not read, hence
// maybe_unused. The calls run from left to right and stop at the first that returns false, so a
// refused key space would also leave out the component kit and the share link source. No other
// file can name this constant, so if the code is put in a static library, the linker may drop it
// unless told to keep it.
[[maybe_unused]] const bool kRegistered = SDKUIManager::RegisterExtendsSpace(campaignPages()) &&
                                          addViewComponentKit(&addPageComponents) &&
                                          QZLog::SetShareLinkSource(&shareLinkId);

}  // namespace

}  // namespace catmerge
