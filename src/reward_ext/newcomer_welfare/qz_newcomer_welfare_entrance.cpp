// SPDX-License-Identifier: MIT
#include "reward_ext/newcomer_welfare/qz_newcomer_welfare_entrance.h"

#include "common/process_state.h"
#include "common/text_patterns.h"
#include "engine/engine.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/number_text.h"
#include "reward/core/track_model.h"
#include "reward/view/view_helpers.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/newcomer_welfare/newcomer_welfare_models.h"

namespace catmerge {

namespace {

// Runs the campaign's icon: whether it shows, its countdown and its two tips. FlushUI hides the
// icon and, if the campaign runs, passes held or fetched data to CheckEntrance, which shows it
// while time is left. While enabled, the icon listens for new task lists and for growing counters,
// and it writes progress into the campaign it shares with the task page. Update counts down and
// ends the campaign through the guide state when time runs out.
engine::Ref<QZNewcomerWelfareEntrance> g_instance;

CATMERGE_PROCESS_STATE(QZNewcomerWelfareEntrance, StateLayer::RewardExt, [] { g_instance = {}; });

std::string symbol() {
    const auto& login = FrameConst::loginInfo;
    return login ? login->accountDto.symbol : std::string();
}

void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.get()) o->SetActive(shown);
}

}  // namespace

QZNewcomerWelfareEntrance* QZNewcomerWelfareEntrance::instance() { return g_instance.get(); }

void QZNewcomerWelfareEntrance::Awake() { g_instance = engine::Ref<QZNewcomerWelfareEntrance>(this); }

void QZNewcomerWelfareEntrance::Start() {
    if (auto* button = GetComponent<engine::ugui::Button>()) {
        button->onClick.AddListener([self = engine::Ref<QZNewcomerWelfareEntrance>(this)] {
            if (auto* icon = self.get()) icon->OpenBonusPool();
        });
    }
    FlushUI();
}

void QZNewcomerWelfareEntrance::OnEnable() {
    auto& model = QZNewcomerWelfareTaskModel::Instance();
    auto self = engine::Ref<QZNewcomerWelfareEntrance>(this);
    // Both ids are kept because OnDisable needs them to take the listeners off; otherwise each
    // enabling would add another pair.
    m_syncId = model.infoSyncListener.add([self](const NewcomerTaskData& data) {
        if (auto* icon = self.get()) icon->RefreshData(data);
    });
    m_dataId =
        QZNewcomerWelfareTaskModel::NewcomerWelfareDataListener().add([self](NewcomerWelfareTaskType type, int count) {
            if (auto* icon = self.get()) icon->AddData(type, count);
        });
}

void QZNewcomerWelfareEntrance::OnDisable() {
    // Peek may give null, and then there is no model to remove from. The counters' listener list
    // is static and needs no such check.
    if (auto* model = QZNewcomerWelfareTaskModel::Peek()) model->infoSyncListener.remove(m_syncId);
    QZNewcomerWelfareTaskModel::NewcomerWelfareDataListener().remove(m_dataId);
    m_syncId = m_dataId = 0;
}

void QZNewcomerWelfareEntrance::OnDestroy() {
    // Leaves the handle alone when it already belongs to another icon.
    if (g_instance.get() == this) g_instance = {};
}

void QZNewcomerWelfareEntrance::FlushUI() {
    if (!g_instance) g_instance = engine::Ref<QZNewcomerWelfareEntrance>(this);
    // Hidden first, so each early return below leaves the icon hidden; only CheckEntrance turns it
    // on.
    gameObject().SetActive(false);
    if (NewcomerWelfareGuide() != 1) return;
    QZNewcomerWelfareModel::Instance().isStar = false;
    if (!ZOZIVExtends::SceneEntrance(ExtendsSceneType::NewcomerWelfareTask)) return;
    auto& model = QZNewcomerWelfareTaskModel::Instance();
    // Held data spares the request. Without it the icon stays hidden until a list arrives, and a
    // failed request leaves it so.
    if (NewcomerTaskData data = model.Data()) {
        CheckEntrance(data);
        return;
    }
    model.ReqConfig(
        [self = engine::Ref<QZNewcomerWelfareEntrance>(this)](const NewcomerTaskData& data) {
            if (auto* icon = self.get()) icon->CheckEntrance(data);
        },
        {});
}

void QZNewcomerWelfareEntrance::CheckEntrance(const NewcomerTaskData& items) {
    // Has to come first: it sets the updateTime tested next.
    RefreshData(items);
    if (updateTime > 0) {
        gameObject().SetActive(true);
        QZNewcomerWelfareModel::Instance().isStar = true;
    } else {
        gameObject().SetActive(false);
    }
}

void QZNewcomerWelfareEntrance::RefreshData(const NewcomerTaskData& items) {
    if (!items) return;
    task = items;
    for (QZNewcomerTaskItem& item : items->taskList) {
        // Progress flows two ways. For these three codes the local counter overwrites the task's
        // level; for "invite" the level in the list is written to the local counter.
        if (item.gameCode == "ad_num" || item.gameCode == "game_level" || item.gameCode == "install")
            item.currentLevel = NewcomerCounter(item.gameCode);
        else if (item.gameCode == "invite")
            PlayerInfo::SetNewcomerWelfareData(NewcomerWelfareTaskType::invite, item.currentLevel);
    }
    // Set before the tips, since CheckTaskTips works out the open days from it.
    updateTime = static_cast<float>(items->LeftSeconds());
    dayCount = WholeDaysLeft(updateTime);
    setText(moneyTxt, text_patterns::formatPlaces(moneyStr, {symbol(), number_text::plain(items->withdrawAmount)}));
    CheckDayTips();
    CheckTaskTips(items);
}

void QZNewcomerWelfareEntrance::CheckDayTips() {
    // Shown only near the end: with tipsDay at 3, 3 days left show the tip and 4 do not.
    const bool shown = tipsDay >= dayCount;
    setShown(day, shown);
    if (shown)
        setText(dayTxt, text_patterns::formatPlaces(LanguagesTool::Ins().GetTextByKey("Y days remaining"),
                                                    {std::to_string(dayCount)}));
}

void QZNewcomerWelfareEntrance::CheckTaskTips(const NewcomerTaskData& items) {
    m_claimable = 0;
    if (items) {
        // With a duration of 7 and 5 whole days left, days 1 and 2 are open; finished tasks of
        // later days do not count yet.
        const int openDays = items->duration - WholeDaysLeft(updateTime);
        for (const QZNewcomerTaskItem& item : items->taskList)
            if (item.taked != 1 && item.day <= openDays && NewcomerCounter(item.gameCode) >= item.levels)
                m_claimable += item.amount;
    }
    const bool shown = m_claimable > 0;
    setShown(des, shown);
    if (shown)
        setText(desTxt, LanguagesTool::Ins().GetTextByKey("Claim") +
                            text_patterns::formatPlaces("{0}{1}", {symbol(), number_text::plain(m_claimable)}));
}

void QZNewcomerWelfareEntrance::AddData(NewcomerWelfareTaskType taskType, int addCount) {
    if (!task) return;
    const std::string_view kind = toString(taskType);
    for (QZNewcomerTaskItem& item : task->taskList)
        if (item.gameCode == kind) item.currentLevel += addCount;
    CheckTaskTips(task);
}

void QZNewcomerWelfareEntrance::OpenBonusPool() {
    TrackModel::ReportEvent("newcomerstasks_icon_click", {});
    QZNewcomerWelfareTaskModel::Instance().Show(nullptr);
}

void QZNewcomerWelfareEntrance::Update() {
    if (!QZNewcomerWelfareModel::Instance().isStar) return;
    m_time += engine().time().deltaTime;
    if (m_time < tragetTime) return;
    m_time = 0;
    updateTime -= 0.5f;
    if (updateTime <= 0) {
        gameObject().SetActive(false);
        // With -1 saved, FlushUI returns before showing the icon and the welcome popup stays away,
        // as it needs state 0.
        SetNewcomerWelfareGuide(-1);
    }
}

}  // namespace catmerge
