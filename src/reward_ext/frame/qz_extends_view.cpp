// SPDX-License-Identifier: MIT
#include "reward_ext/frame/qz_extends_view.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "reward/core/ad_model.h"
#include "reward/core/track_model.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

// The success callback may run after this function has returned, so it captures the event name and
// the values by copy. The line is logged only once sending succeeds.
void ReportExtendsPageEvent(const std::string& eventName, ExtendsSceneType type) {
    TrackValues values{{"page_name", std::string(toString(type))}};
    TrackModel::ReportEvent(eventName, values, [eventName, values] {
        engine::Log::info("<color=#808080>" + eventName + " " + nlohmann::ordered_json(values).dump() + "</color>");
    });
}

void QZExtendsView::Hide() { SDKUIManager::Instance().HideView(sceneType); }

// The view lock is cleared before the registry is asked to destroy the page.
void QZExtendsView::Destroy() {
    isLockView = false;
    SDKUIManager::Instance().DestroyView(sceneType);
}

void QZExtendsView::ReportEvent_pageQuitClick() { ReportExtendsPageEvent("page_quit_click", sceneType); }

void QZExtendsView::ReportEvent_buttomClickCancel() { ReportExtendsPageEvent("buttom_click_cancel", sceneType); }

// OnDisable passes the same key name to ShowBanner, so sceneType must not change while the page is
// enabled. The page's own hook runs after the banner call.
void QZExtendsView::OnEnable() {
    AdModel::HideBanner(std::string(toString(sceneType)));
    OnViewEnable();
}

void QZExtendsView::OnDisable() {
    AdModel::ShowBanner(std::string(toString(sceneType)));
    OnViewDisable();
}

}  // namespace catmerge
