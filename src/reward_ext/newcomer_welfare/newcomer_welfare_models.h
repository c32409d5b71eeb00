// SPDX-License-Identifier: MIT
// The page models of the newcomer welfare: the task page's, which is the only
// holder of the campaign data, and the welcome popup's.
//
// The campaign data is one shared QZnewcomerTask: the icon, the task page and
// its rows keep the same object and change it in place (progress copied from
// the local counters, a claim, the cash-out). Every successful task-list reply
// replaces it and is announced on infoSyncListener; a reply with code 100 ends
// the campaign (guide state -1).
//
// The guide state "NewcomerWelfareGuide" (preferences, integer): 0 the welcome
// popup has not been shown, 1 the campaign runs, -1 it is over. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "reward/core/multicast.h"
#include "reward/core/player_info.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/newcomer_welfare/newcomer_records.h"

namespace catmerge {

// The guide state over its preferences key.
int NewcomerWelfareGuide();
void SetNewcomerWelfareGuide(int state);

class QZNewcomerWelfareTaskModel : public ZOZIVExtends::ViewModel<QZNewcomerWelfareTaskModel> {
public:
    static constexpr const char* kModelName = "QZNewcomerWelfareTaskModel";
    static constexpr const char* kListPath = "/api/newcomer_task";
    static constexpr const char* kTakePath = "/api/newcomer_task/take";
    static constexpr int kOverCode = 100;

    // The campaign data after every successful task-list reply.
    Multicast<const NewcomerTaskData&> infoSyncListener;
    // The player-info store's counters as they grow (kind, added count).
    static Multicast<NewcomerWelfareTaskType, int>& NewcomerWelfareDataListener() {
        return PlayerInfo::NewcomerWelfareDataListener;
    }

    // The campaign data held; null before the first successful reply.
    NewcomerTaskData Data() const;

    void ReqConfig(std::function<void(const NewcomerTaskData&)> success, std::function<void(const std::string&)> fail);
    void TakeNewcomerTask(int id, std::function<void()> success, std::function<void(const std::string&)> fail);

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

class QZNewcomerWelfareModel : public ZOZIVExtends::ViewModel<QZNewcomerWelfareModel> {
public:
    static constexpr const char* kModelName = "QZNewcomerWelfareModel";

    // A running campaign is shown on the icon: the icon's and the task page's
    // countdowns tick only while it is true.
    bool isStar = false;

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

}  // namespace catmerge
