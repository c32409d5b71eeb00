// SPDX-License-Identifier: MIT
// DailyTaskModel: the page model of the daily-task page and of its guide page.
//
// Its data (commonData) is the last start reply, shared with the page, which
// changes it in place (claims, the points total, step states). The model
// consults no switch of its own: the gate (ZOZIVExtends::SceneEntrance) never
// allows the page's keys, so the page opens only when a caller invokes the
// model (the driver, the developer panel, a row's page reopening it).
//
// DailyTaskListener is the listener of a page a task row opens: that page's
// showing closes the daily-task page, its end opens the daily-task page again.
#pragma once

#include <functional>
#include <string>

#include "engine/object.h"
#include "reward/view/sdk_view_life_listener.h"
#include "reward_ext/daily_task/daily_task_records.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

class QZDailyTaskView;

class DailyTaskModel : public ZOZIVExtends::ViewModel<DailyTaskModel> {
public:
    static constexpr const char* kModelName = "DailyTaskModel";
    static constexpr const char* kStartPath = "/api/game/daily_task/start";
    static constexpr const char* kFinishedPath = "/api/game/daily_task/finished";

    // The data held; null before the first successful start request.
    DailyTaskData Data() const;

    void Show(ViewListener listener) override;
    void ShowGuideView(ViewListener listener);
    void ReqStar(Action success, Action fail) override;
    // The claim of the day's task of `gameCode`: `success` on code 0, `fail`
    // with the message (or the transport's error text) otherwise.
    void ReqFinished(const std::string& gameCode, std::function<void()> success,
                     std::function<void(const std::string&)> fail);
};

class DailyTaskListener : public SDKViewLifeListener {
public:
    explicit DailyTaskListener(QZDailyTaskView* taskView);

    engine::Ref<QZDailyTaskView> taskView;

    void OnShow() override;
    void OnOpen() override {}
    void OnFail(const std::string&) override {}
    void OnHide() override {}
    void OnDestroy() override;
};

}  // namespace catmerge
