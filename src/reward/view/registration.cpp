// SPDX-License-Identifier: MIT
#include "reward/view/registration.h"

#include <vector>

#include "engine/ugui/template_values.h"
#include "framework/ui/screen_fit.h"
#include "reward/boxes/registration.h"
#include "reward/core/qz_log.h"
#include "reward/games/registration.h"
#include "reward/guides/qz_rate_view.h"
#include "reward/guides/registration.h"
#include "reward/testpanel/registration.h"
#include "reward/view/audio_manager.h"
#include "reward/view/overlays.h"
#include "reward/view/qz_entrance.h"
#include "reward/view/qz_view.h"
#include "reward/withdraw/registration.h"

namespace engine {
// Fills a component registry with the types that reward view templates can name, tying field names
// in the templates to members of those types. Registration starts with the framework's types when
// they are absent, goes on to the views of this layer and the other reward registrations, and ends
// with the kits that other layers handed in. A kit therefore has to be in the list before a
// registry is filled, because a later one does not reach it. The guarded entry point can be called
// repeatedly and takes the presence of one type as the sign that the set is there.
template <>
struct TemplateEnum<catmerge::SceneType> {
    // The strings repeat the enumerator spellings, so the text "FloatBox" stands for
    // SceneType::FloatBox. Changing a string changes what existing templates have to write.
    static constexpr std::pair<catmerge::SceneType, const char*> values[] = {
        {catmerge::SceneType::None, "None"},
        {catmerge::SceneType::FloatBox, "FloatBox"},
        {catmerge::SceneType::BubbleBox, "BubbleBox"},
        {catmerge::SceneType::PopupBox, "PopupBox"},
        {catmerge::SceneType::OfflineBox, "OfflineBox"},
        {catmerge::SceneType::SignIn, "SignIn"},
        {catmerge::SceneType::Slot, "Slot"},
        {catmerge::SceneType::Turntable, "Turntable"},
        {catmerge::SceneType::ScratchCard, "ScratchCard"},
        {catmerge::SceneType::Loading, "Loading"},
        {catmerge::SceneType::Toast, "Toast"},
        {catmerge::SceneType::Settlement, "Settlement"},
        {catmerge::SceneType::Balance, "Balance"},
        {catmerge::SceneType::Log, "Log"},
        {catmerge::SceneType::AdLoad, "AdLoad"},
        {catmerge::SceneType::Achievement, "Achievement"},
        {catmerge::SceneType::Empty, "Empty"},
    };
};

template <>
struct TemplateEnum<catmerge::ViewAniType> {
    static constexpr std::pair<catmerge::ViewAniType, const char*> values[] = {
        {catmerge::ViewAniType::None, "None"},
        {catmerge::ViewAniType::Scale_Outback, "Scale_Outback"},
    };
};
}  // namespace engine

namespace catmerge {

namespace {

std::vector<ViewComponentKit>& kits() {
    // Built on the first call, so a kit added from another file's static initialiser finds a live
    // list whatever order the files are initialised in.
    static std::vector<ViewComponentKit> list;
    return list;
}

}  // namespace

bool addViewComponentKit(ViewComponentKit kit) {
    // A null kit is dropped here, which lets the registration loop call each stored pointer
    // without a test. Duplicates are kept, so a kit added twice runs twice.
    if (kit) kits().push_back(kit);
    return true;
}

void registerRewardViewComponents(engine::ComponentRegistry& registry) {
    using namespace engine;
    // One type stands for the framework's whole set, so a registry that already has it does not
    // get the set again.
    if (!registry.has("ButtonCustom")) registerFrameworkComponents(registry);

    // The two base views come first because entries further down name them in extends.
    registry.add<QZView>("QZView", field("isLockView", &QZView::isLockView));
    registry.add<QZCommonView>("QZCommonView", field("isLockView", &QZCommonView::isLockView));
    registry.add<QZViewAdjust>("QZViewAdjust");
    registry.add<QZViewAni>("QZViewAni", field("viewType", &QZViewAni::viewType));

    registry.add<QZLoadingView>("QZLoadingView").extends("QZView");
    registry
        .add<QZToastView>("QZToastView", field("toast", &QZToastView::toast),
                          field("contentText", &QZToastView::contentText),
                          field("canvasGroup", &QZToastView::canvasGroup))
        .extends("QZView");
    registry
        .add<QZAdLoadView>("QZAdLoadView", field("text", &QZAdLoadView::text),
                           field("interval", &QZAdLoadView::interval))
        .extends("QZView");
    registry
        .add<QZLog>("QZLog", field("logRoot", &QZLog::logRoot), field("textParent", &QZLog::textParent),
                    field("logTxtObj", &QZLog::logTxtObj), field("switchBtn", &QZLog::switchBtn),
                    field("clearBtn", &QZLog::clearBtn), field("copyBtn", &QZLog::copyBtn),
                    field("configText", &QZLog::configText), field("configCopyBtn", &QZLog::configCopyBtn),
                    field("showAdDebugBtn", &QZLog::showAdDebugBtn), field("closeBtn", &QZLog::closeBtn))
        .extends("QZView");
    // Extends QZCommonView rather than QZView: RateView is a SceneCommonType key, and the view
    // manager looks for a QZCommonView on the root of such a template.
    registry
        .add<QZRateView>("QZRateView", field("btn_close", &QZRateView::btn_close), field("btn_ok", &QZRateView::btn_ok),
                         field("img_stars", &QZRateView::img_stars), field("img_star", &QZRateView::img_star),
                         field("img_star_grey", &QZRateView::img_star_grey), field("titleText", &QZRateView::titleText),
                         field("contentText", &QZRateView::contentText))
        .extends("QZCommonView");
    registry.add<AudioManager>("AudioManager", field("soundEnabled", &AudioManager::soundEnabled));
    registry.add<QZEntrance>("QZEntrance", field("sceneType", &QZEntrance::sceneType));
    registerWithdrawViewComponents(registry);
    registerRewardActivityComponents(registry);
    registerRewardGameComponents(registry);
    registerGuideViewComponents(registry);
    registerTestPanelComponents(registry);
    // Kits run in the order they were added. Across source files that order follows static
    // initialisation, so a kit should not count on the types of another kit.
    for (ViewComponentKit kit : kits()) kit(registry);
}

void ensureRewardViewComponents(engine::ComponentRegistry& registry) {
    if (!registry.has("QZView")) registerRewardViewComponents(registry);
}

}  // namespace catmerge
