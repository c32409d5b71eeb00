// SPDX-License-Identifier: MIT
// QZNewcomerWelfareEntrance: the newcomer welfare's icon on the main screen.
//
// While the campaign runs (guide state 1) and its page's switch is on, the
// icon shows with the cash-out amount and counts the campaign down in steps
// of 0.5 s; at 0 it hides and the campaign is over (guide state -1). It copies
// the local counters into the shared campaign data as they grow, and shows two
// tips: the days left once they are few (tipsDay or fewer), and the sum of the
// rewards that can be claimed now. A tap opens the task page.
//
// The glue finds it by the key of the welcome popup (NewcomerWelfare), which
// is the campaign's guide-hand key.
#pragma once

#include <string>

#include "engine/object.h"
#include "reward/core/multicast.h"
#include "reward/core/player_info.h"
#include "reward_ext/frame/qz_entrance_base.h"
#include "reward_ext/newcomer_welfare/newcomer_records.h"

namespace engine::ugui {
class Text;
}

namespace catmerge {

class QZNewcomerWelfareEntrance : public QZEntranceBase {
public:
    static constexpr float kTragetTime = 0.5f;

    // The icon made last; null when none lives.
    static QZNewcomerWelfareEntrance* instance();

    engine::Ref<engine::GameObject> day;
    engine::Ref<engine::GameObject> des;
    engine::Ref<engine::ugui::Text> dayTxt;
    engine::Ref<engine::ugui::Text> moneyTxt;
    engine::Ref<engine::ugui::Text> desTxt;
    std::string moneyStr = "<size=15>{0}</size>{1}";
    int tipsDay = 3;
    float tragetTime = kTragetTime;
    float updateTime = 0;
    int dayCount = 0;
    NewcomerTaskData task;

    ExtendsSceneType EntranceKey() const override { return ExtendsSceneType::NewcomerWelfare; }
    void FlushUI() override;
    void CheckEntrance(const NewcomerTaskData& items);
    void RefreshData(const NewcomerTaskData& items);
    void CheckDayTips();
    void CheckTaskTips(const NewcomerTaskData& items);
    void AddData(NewcomerWelfareTaskType taskType, int addCount);
    void OpenBonusPool();
    void Init() {}

    // The claimable sum the claim tip shows (0: hidden).
    double ClaimableSum() const { return m_claimable; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float m_time = 0;
    double m_claimable = 0;
    Multicast<const NewcomerTaskData&>::Id m_syncId = 0;
    Multicast<NewcomerWelfareTaskType, int>::Id m_dataId = 0;
};

}  // namespace catmerge
