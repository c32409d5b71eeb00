// SPDX-License-Identifier: MIT
#include "reward/view/sdk_view_life_listener.h"

#include "engine/log.h"
#include "framework/ui/gdialog.h"
#include "reward/boxes/box_models.h"
#include "reward/testpanel/dev_panel_campaigns.h"

namespace catmerge {

// Writes each life event of a view to the log under the listener's type text, and closes the
// dialog linked to the view if there still is one. The two demo listeners differ in what follows
// the log line: one hands an empty value to closeEv on destroy, the other compares type with fixed
// names to choose a follow-up.
void SDKViewLifeListener::OnCloseDialog() {
    if (GDialog* d = dialog.get()) d->closeDialog();
}

void SDKDemoLifeListener::OnShow() { engine::Log::info(type + " OnShow"); }
void SDKDemoLifeListener::OnOpen() { engine::Log::info(type + " OnOpen"); }
void SDKDemoLifeListener::OnFail(const std::string& error) {
    engine::Log::info("<color=#FF0000>" + type + " OnFail</color> " + error);
}
void SDKDemoLifeListener::OnHide() { engine::Log::info(type + " OnHide"); }
void SDKDemoLifeListener::OnDestroy() {
    engine::Log::info(type + " OnDestroy");
    if (closeEv) closeEv(std::any{});
}

void SDKDemoExtendsLifeListener::OnShow() { engine::Log::info(type + " OnShow"); }
void SDKDemoExtendsLifeListener::OnOpen() { engine::Log::info(type + " OnOpen"); }
void SDKDemoExtendsLifeListener::OnFail(const std::string& error) {
    engine::Log::info("<color=#FF0000>" + type + " OnFail</color> " + error);
    if (type == "NoviceTask") PopupBoxModel::Instance().Show(nullptr);
}
void SDKDemoExtendsLifeListener::OnHide() { engine::Log::info(type + " OnHide"); }
void SDKDemoExtendsLifeListener::OnDestroy() {
    engine::Log::info(type + " OnDestroy");
    if (type != "sign_in") return;
    // The guide is an optional hook: while it is unset, the destroy still completes and a warning
    // marks the skipped step.
    if (const auto& guide = devPanelCampaigns().showDailyTaskGuide)
        guide();
    else
        engine::Log::warning("sign_in: the daily-task guide is not part of this build");
}

}  // namespace catmerge
