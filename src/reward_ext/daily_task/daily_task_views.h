// SPDX-License-Identifier: MIT
// The daily-task page, its rows and its guide page.
//
//   QZDailyTaskView       the day's tasks and the withdraw ladder: a bar
//                         filled by the points total over the steps, each
//                         reached step cashed out once (business code
//                         daily_task, the step's id); a USD account that has
//                         cashed out sees the virtual-card button, pointed at
//                         once by the guide ("QZ_SHOW_DAILY_TASK_GUIDE").
//   TaskItem              one task: GO leads to where it is done (by its game
//                         code), the claim button claims it on the server.
//   LineItem              one ladder step: its amount, its withdraw button
//                         while it can be cashed out, else its icon.
//   QZDailyTaskGuideView  one button that opens the daily-task page.
//
// Rows and steps are copies of the first child of their content object (the
// template), remade at each update.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "reward_ext/daily_task/daily_task_records.h"
#include "reward_ext/frame/qz_extends_view.h"

namespace engine::ugui {
class Button;
class Image;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class QZDailyTaskView;

class TaskItem : public engine::Component {
public:
    static constexpr const char* kAtlas = "UI/Atlas/DailyTask";

    engine::Ref<engine::ugui::Button> claimBtn;
    engine::Ref<engine::ugui::Image> claimBtnBg;
    engine::Ref<engine::ugui::Image> icon;
    engine::Ref<engine::ugui::Text> taskTitle;
    engine::Ref<engine::ugui::Text> taskProgress;
    engine::Ref<engine::ugui::Image> taskBtnText;
    engine::Ref<engine::ugui::Text> moneyText;

    // The sprite of a game code's icon; "" for a code that keeps the template's.
    static std::string_view IconOf(std::string_view gameCode);

    void ShowContent(QZDailyTaskView* taskView, TaskInfo* info);
    void OnGoClick();
    void OnClaimClick();
    const TaskInfo* Info() const { return m_info; }

private:
    engine::Ref<QZDailyTaskView> m_page;
    TaskInfo* m_info = nullptr;
};

class LineItem : public engine::Component {
public:
    engine::Ref<engine::ugui::Image> Line;
    engine::Ref<engine::ugui::Text> moneyText;
    engine::Ref<engine::ugui::Button> btn;
    engine::Ref<engine::GameObject> icon;

    void ShowContent(WithdrawAmount* withdrawAmount, bool showLine, std::function<void(WithdrawAmount&)> action);
    void OnBtnClick();
    const WithdrawAmount* Step() const { return m_step; }

private:
    WithdrawAmount* m_step = nullptr;
    std::function<void(WithdrawAmount&)> m_action;
};

class QZDailyTaskView : public QZExtendsView {
public:
    static constexpr const char* kGuideKey = "QZ_SHOW_DAILY_TASK_GUIDE";
    static constexpr float kLadderWidth = 550;
    static constexpr float kLayoutDelay = 0.15f;

    engine::Ref<engine::ugui::Button> closeBtn;
    engine::Ref<engine::ugui::Button> btn_credit;
    engine::Ref<engine::ugui::Text> remainDaysText;
    engine::Ref<engine::ugui::Image> progress;
    engine::Ref<engine::GameObject> lineItemContent;
    engine::Ref<engine::GameObject> taskItemContent;
    DailyTaskData data;

    // The account's currency symbol and the amount as the page writes money.
    static std::string MoneyText(double amount);

    void UpdateView();
    void UpdateProgress();
    void UpdateTasks();
    void RefreshTaskItemContent();
    void OnWithdrawClick(WithdrawAmount& step);
    void OnCreditClick();
    void CloseView();

    // For the driver and tests: the steps and rows shown, in order.
    std::vector<LineItem*> Lines() const;
    std::vector<TaskItem*> Tasks() const;

    void Start() override;

private:
    std::vector<engine::Ref<LineItem>> m_lines;
    std::vector<engine::Ref<TaskItem>> m_tasks;
};

class QZDailyTaskGuideView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> btn;

    void OpenView();
    void CloseView();

    void Start() override;
};

}  // namespace catmerge
