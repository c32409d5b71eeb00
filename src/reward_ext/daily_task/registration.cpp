// SPDX-License-Identifier: MIT
#include "reward_ext/daily_task/registration.h"

#include "engine/ugui/template_values.h"
#include "reward_ext/daily_task/daily_task_views.h"

namespace catmerge {

// Registers the component types of the daily-task page, so that view templates can name them and
// bind their members. Each add ties a type name and its field names, given as text, to a C++ type
// and its member pointers, so a renamed member needs its text here and in the templates kept in
// step. The two page views also name "QZExtendsView" as their parent, which
// registerCampaignFrameComponents adds.
void addDailyTaskComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    registry
        .add<QZDailyTaskView>("QZDailyTaskView", field("closeBtn", &QZDailyTaskView::closeBtn),
                              field("btn_credit", &QZDailyTaskView::btn_credit),
                              field("remainDaysText", &QZDailyTaskView::remainDaysText),
                              field("progress", &QZDailyTaskView::progress),
                              field("lineItemContent", &QZDailyTaskView::lineItemContent),
                              field("taskItemContent", &QZDailyTaskView::taskItemContent))
        .extends("QZExtendsView");
    registry.add<QZDailyTaskGuideView>("QZDailyTaskGuideView", field("btn", &QZDailyTaskGuideView::btn))
        .extends("QZExtendsView");
    // TaskItem and LineItem name no parent, unlike the two views above.
    registry.add<TaskItem>("TaskItem", field("claimBtn", &TaskItem::claimBtn),
                           field("claimBtnBg", &TaskItem::claimBtnBg), field("icon", &TaskItem::icon),
                           field("taskTitle", &TaskItem::taskTitle), field("taskProgress", &TaskItem::taskProgress),
                           field("taskBtnText", &TaskItem::taskBtnText), field("moneyText", &TaskItem::moneyText));
    registry.add<LineItem>("LineItem", field("Line", &LineItem::Line), field("moneyText", &LineItem::moneyText),
                           field("btn", &LineItem::btn), field("icon", &LineItem::icon));
}

}  // namespace catmerge
