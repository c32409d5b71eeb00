// SPDX-License-Identifier: MIT
// What the developer panel of the reward layer reaches of the campaign pages:
// their entrance icons, their page models by key, the christmas tree's level
// step and the daily-task page's guide.
#include <string_view>

#include "engine/object.h"
#include "reward/testpanel/dev_panel_campaigns.h"
#include "reward_ext/christmas/christmas_task_model.h"
#include "reward_ext/daily_task/daily_task_model.h"
#include "reward_ext/frame/extends_scene_type.h"
#include "reward_ext/frame/qz_entrance_base.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

namespace {

bool flushEntrance(engine::GameObject& icon) {
    auto* entrance = icon.GetComponent<QZEntranceBase>();
    if (!entrance) return false;
    entrance->FlushUI();
    return true;
}

bool showPage(std::string_view page, ViewListener listener) {
    auto key = extendsSceneTypeFromName(page);
    if (!key || !ZOZIVExtends::HasPage(*key)) return false;
    return ZOZIVExtends::ShowPage(*key, std::move(listener));
}

DevPanelCampaigns links() {
    DevPanelCampaigns out;
    out.flushEntrance = &flushEntrance;
    out.showPage = &showPage;
    out.addChristmasTaskLevel = [] { QZChristmasTaskModel::Instance().AddChristmasTaskLevel(); };
    out.showDailyTaskGuide = [] { DailyTaskModel::Instance().ShowGuideView(nullptr); };
    return out;
}

[[maybe_unused]] const bool kRegistered = RegisterDevPanelCampaigns(links());

}  // namespace

}  // namespace catmerge
