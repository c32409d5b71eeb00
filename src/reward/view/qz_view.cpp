// SPDX-License-Identifier: MIT
#include "reward/view/qz_view.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/canvas.h"
#include "reward/core/ad_model.h"
#include "reward/core/frame_const.h"
#include "reward/core/track_model.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace {

// Gives reward views their shared behaviour: closing through the UI manager, page analytics,
// banner handling, canvas fitting and the pop-in animation. Closing and reporting both work from
// the view's sceneType, so it must be set before either is used. Common views wrap their enable
// and disable hooks around the banner calls, while the two helper components act on their own
// object when it wakes or is enabled.
void reportPageEvent(const std::string& eventName, SceneType type) {
    std::string page = FrameConst::pageNameOf(type);
    if (page.empty()) {
        engine::Log::error(eventName + " not sent: the view " + std::string(toString(type)) + " has no page name");
        return;
    }
    TrackModel::ReportEventLogged(eventName, TrackValues{{"page_name", page}});
}

}  // namespace

void QZView::Hide() { SDKUIManager::Instance().HideView(sceneType); }

void QZView::Destroy() {
    isLockView = false;
    SDKUIManager::Instance().DestroyView(sceneType);
}

void QZView::QuitView() {
    // Tested first because Destroy clears the lock; a refused close sends no event.
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

void QZView::ReportEvent_pageQuitClick() { reportPageEvent("page_quit_click", sceneType); }

void QZView::ReportEvent_buttomClickCancel() { reportPageEvent("buttom_click_cancel", sceneType); }

void QZCommonView::Hide() { SDKUIManager::Instance().HideView(sceneType); }

void QZCommonView::Destroy() {
    isLockView = false;
    SDKUIManager::Instance().DestroyView(sceneType);
}

void QZCommonView::OnEnable() {
    // OnDisable passes the same name to ShowBanner, so sceneType must not change while the view is
    // enabled.
    AdModel::HideBanner(std::string(toString(sceneType)));
    OnViewEnable();
}

void QZCommonView::OnDisable() {
    AdModel::ShowBanner(std::string(toString(sceneType)));
    OnViewDisable();
}

float QZViewAdjust::MatchFor(int width, int height) {
    if (height == 0) return 1;
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    // 1080 x 1920 gives 0.5625 and matches height; 1080 x 2340 gives about 0.46 and matches width.
    return aspect >= kReferenceAspect ? 1.0f : 0.0f;
}

void QZViewAdjust::Awake() {
    auto* scaler = GetComponent<engine::ugui::CanvasScaler>();
    if (!scaler) return;
    const auto& screen = engine().screen();
    scaler->matchWidthOrHeight = MatchFor(screen.width, screen.height);
}

void QZViewAni::OnEnable() {
    if (viewType != ViewAniType::Scale_Outback) return;
    // Re-enabling within the 0.5 s would otherwise leave the old tween driving the scale against
    // the new one.
    if (m_tween) m_tween.kill();
    transform().setLocalScale(engine::Vec3{0.85f, 0.85f, 0.85f});
    m_tween = engine::tween::scale(transform(), 1.0f, 0.5f).setEase(engine::tween::Ease::OutBack);
}

}  // namespace catmerge
