// SPDX-License-Identifier: MIT
#include "reward_ext/newcomer_welfare/newcomer_welfare_views.h"

#include <algorithm>
#include <cstdio>

#include "common/process_state.h"
#include "common/text_patterns.h"
#include "engine/engine.h"
#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/number_text.h"
#include "reward/core/track_model.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/newcomer_welfare/newcomer_welfare_models.h"
#include "reward_ext/newcomer_welfare/qz_newcomer_welfare_entrance.h"

namespace catmerge {

namespace {

// Draws the welcome popup and the task page and turns taps into claims, navigation and the
// cash-out. The page takes the shared campaign from the task model, groups its tasks by day and
// binds pooled tabs and rows to them. Rows hold plain pointers into that campaign, so whenever the
// page takes another one its rows must be bound again or emptied. A successful claim changes the
// campaign in place and redraws; a failed one reloads the list. Replies may come after a page has
// closed, which is why callbacks hold engine::Ref handles and check them.
engine::Ref<QZNewcomerWelfareTaskView> g_page;

CATMERGE_PROCESS_STATE(QZNewcomerWelfareTaskView, StateLayer::RewardExt, [] { g_page = {}; });

// Empty while there is no login info; amounts then appear without a symbol.
std::string symbol() {
    const auto& login = FrameConst::loginInfo;
    return login ? login->accountDto.symbol : std::string();
}

std::string text(const char* key) { return LanguagesTool::Ins().GetTextByKey(key); }

void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.get()) o->SetActive(shown);
}

// Gives an empty Ref when either the child or the component is missing, so a prefab lacking a part
// is noticed only where the Ref is checked.
template <class T>
engine::Ref<T> componentAt(engine::GameObject& root, std::string_view path) {
    engine::Transform* child = root.transform().find(path);
    return engine::Ref<T>(child ? child->gameObject().GetComponent<T>() : nullptr);
}

engine::Ref<engine::GameObject> objectAt(engine::GameObject& root, std::string_view path) {
    engine::Transform* child = root.transform().find(path);
    return engine::Ref<engine::GameObject>(child ? &child->gameObject() : nullptr);
}

// A pooled copy of `original` under `parent`, at scale 1 and without rotation.
engine::GameObject* copyUnder(engine::GameObject& original, engine::GameObject& parent) {
    engine::GameObject* copy = engine::Instantiate(original, &parent.transform(), false);
    if (copy == nullptr) return nullptr;
    copy->transform().setLocalScale({1, 1, 1});
    copy->transform().setLocalEulerAngles({0, 0, 0});
    return copy;
}

// Null for an unknown code: the claim still goes out, only without a tracking event.
const char* claimEvent(const std::string& gameCode) {
    if (gameCode == "game_level") return "newcomerstasks_gamelevel_claim_click";
    if (gameCode == "install") return "newcomerstasks_install_claim_click";
    if (gameCode == "ad_num") return "newcomerstasks_adnum_claim_click";
    if (gameCode == "invite") return "newcomerstasks_invite_claim_click";
    return nullptr;
}

// Needs both an open gate and a registered page, otherwise it does nothing. The "invite" task
// calls it for two pages in a row and relies on this to skip the one that is off.
void openIfOn(ExtendsSceneType key) {
    if (ZOZIVExtends::SceneEntrance(key) && ZOZIVExtends::HasPage(key)) ZOZIVExtends::ShowPage(key, nullptr);
}

}  // namespace

// ---- the welcome popup ----

void QZNewcomerWelfareView::Start() {
    // Set as soon as the popup starts, not when its button is pressed, so leaving the game with
    // the popup open still counts as a started campaign. FlushUI below shows the icon only in
    // state 1.
    SetNewcomerWelfareGuide(1);
    if (auto* button = withDrawBtn.get()) {
        button->onClick.AddListener([self = engine::Ref<QZNewcomerWelfareView>(this)] {
            auto* view = self.get();
            if (view == nullptr) return;
            if (auto* icon = QZNewcomerWelfareEntrance::instance()) icon->FlushUI();
            view->CloseView();
        });
    }
    Init();
}

void QZNewcomerWelfareView::Init() {
    setShown(bg, true);
    setShown(icon, false);
    const NewcomerTaskData data = QZNewcomerWelfareTaskModel::Instance().Data();
    // With the default moneyStr, symbol "$" and amount 10 give "<size=70>$</size>10". Without
    // campaign data the amount is 0.
    setText(moneyTxt,
            text_patterns::formatPlaces(moneyStr, {symbol(), number_text::plain(data ? data->initAmount : 0)}));
}

void QZNewcomerWelfareView::CloseView() {
    if (isLockView) return;
    Destroy();
    ReportEvent_buttomClickCancel();
}

// ---- a day tab ----

void NewcomerWelfareTaskItemBtn::Init(int tabIndex, engine::GameObject& object, std::function<void(int)> clickEvent,
                                      QZNewcomerWelfareTaskView& page) {
    index = tabIndex;
    go = engine::Ref<engine::GameObject>(&object);
    m_click = std::move(clickEvent);
    // Tabs count from 0 and days from 1: tab 0 is labelled with 1.
    const std::string label = text_patterns::formatPlaces(text("DayY"), {std::to_string(index + 1)});
    for (const char* path : {"lock/dayTxt", "click/dayTxt", "layout/dayTxt"})
        setText(componentAt<engine::ugui::Text>(object, path), label);
    lockGo = objectAt(object, "lock");
    selectGo = objectAt(object, "click");
    redPoint = objectAt(object, "redPoint");
    if (auto* button = object.GetComponent<engine::ugui::Button>()) {
        // Init can run again on the same pooled object; without this, one tap would call several
        // listeners.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this, page = engine::Ref<QZNewcomerWelfareTaskView>(&page)] {
            // The page owns this tab through m_tabs, so the page must be checked before any member
            // of the tab is read.
            auto* view = page.get();
            if (view == nullptr) return;
            // Only state 2 is refused. The next day, state 1, can be opened and looked at, but its
            // rows are bound as locked.
            if (state == 2)
                view->ShowToast(text("Unlock tomorrow"));
            else if (m_click)
                m_click(index);
        });
    }
}

void NewcomerWelfareTaskItemBtn::SetState(int tabState) {
    state = tabState;
    // The "lock" child is shown for states 0 and 1 and hidden for 2, and a selected tab leaves it
    // as it is. This depends on isClick, so InitItemBtns selects a tab before it calls CheckDay.
    if (!isClick) setShown(lockGo, state < 2);
}

void NewcomerWelfareTaskItemBtn::ShowClick(bool selected) {
    isClick = selected;
    setShown(selectGo, selected);
}

void NewcomerWelfareTaskItemBtn::RedPoint(bool shown) { setShown(redPoint, shown); }

// ---- a task row ----

void NewcomerWelfareTaskItem::Init(int tabIndex, int rowIndex, engine::GameObject& row, QZNewcomerTaskItem& task,
                                   bool isUnlocked, QZNewcomerWelfareTaskView& page) {
    index = tabIndex;
    _index = rowIndex;
    go = engine::Ref<engine::GameObject>(&row);
    // Points into the campaign's own task list, which the page's data keeps alive. It has to be
    // set anew or cleared when the page takes another campaign.
    data = &task;
    unlock = isUnlocked;
    m_page = engine::Ref<QZNewcomerWelfareTaskView>(&page);
    desTxt = componentAt<engine::ugui::Text>(row, "desTxt");
    countTxt = componentAt<engine::ugui::Text>(row, "coutTxt");
    rewardTxt = componentAt<engine::ugui::Text>(row, "rewardBg/Text");
    goBtn = componentAt<engine::ugui::Button>(row, "goBtn");
    getBtn = componentAt<engine::ugui::Button>(row, "getBtn");
    received = objectAt(row, "riceived");
    bar = componentAt<engine::ugui::Image>(row, "barbg/Image");
    if (auto* button = goBtn.get()) {
        button->onClick.RemoveAllListeners();
        // Capturing the bare pointer works because m_rows holds each row in a unique_ptr: growing
        // the vector does not move the row. Old listeners go first, as the row is bound again for
        // every day shown.
        button->onClick.AddListener([this] { GoBtnClick(); });
    }
    if (auto* button = getBtn.get()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this] {
            if (data == nullptr) return;
            // Reported before GetBtnClick checks the lock, so a tap on a locked day is counted
            // too. The day is sent counting from 1.
            if (const char* event = claimEvent(data->gameCode))
                TrackModel::ReportEvent(event, {{"newcomer_day", std::to_string(index + 1)}});
            GetBtnClick();
        });
    }
    InitTask();
}

// Redraws from the bound task and the local counter without touching listeners, so RefreshData can
// call it again after a claim.
void NewcomerWelfareTaskItem::InitTask() {
    if (data == nullptr) return;
    const int c = NewcomerCounter(data->gameCode);
    setText(desTxt, data->title);
    // The count is capped at the goal: a counter of 12 with 10 levels reads (10/10).
    setText(countTxt, text_patterns::formatPlaces(
                          countStr, {std::to_string(std::min(c, data->levels)), std::to_string(data->levels)}));
    if (auto* fill = bar.get()) fill->setFillAmount(NewcomerFill(c, data->levels));
    setText(rewardTxt, symbol() + number_text::plain(data->amount));
    const bool taken = data->taked == 1;
    setShown(received, taken);
    // Exactly one of the three is shown. With 5 levels, a counter of 3 shows goBtn and 5 shows
    // getBtn; once taked is 1 only the received mark is left.
    if (auto* b = goBtn.get()) b->gameObject().SetActive(!taken && c < data->levels);
    if (auto* b = getBtn.get()) b->gameObject().SetActive(!taken && c >= data->levels);
}

// For "game_level" and "ad_num" closing the page is the whole action; "install" and "invite" also
// open other pages. An unknown code leaves the page open.
void NewcomerWelfareTaskItem::GoBtnClick() {
    auto* page = m_page.get();
    if (page == nullptr || data == nullptr) return;
    const std::string code = data->gameCode;
    if (code == "game_level" || code == "ad_num") {
        page->CloseView();
    } else if (code == "install") {
        page->CloseView();
        openIfOn(ExtendsSceneType::IntegralWall);
    } else if (code == "invite") {
        page->CloseView();
        openIfOn(ExtendsSceneType::FriendRebate);
        openIfOn(ExtendsSceneType::OldInvited);
    }
}

void NewcomerWelfareTaskItem::GetBtnClick() {
    auto* page = m_page.get();
    if (page == nullptr || data == nullptr) return;
    // The lock was fixed when the row was bound, from the day count of that moment.
    if (!unlock) {
        page->ShowToast(text("Unlock tomorrow"));
        return;
    }
    ZOZIVExtends::ShowLoading();
    const int id = data->id;
    // The id and the campaign are kept by value because the reply may find the page closed, or
    // this row already bound to another task.
    const NewcomerTaskData campaign = page->data;
    QZNewcomerWelfareTaskModel::Instance().TakeNewcomerTask(
        id,
        [pageRef = m_page, campaign, id] {
            ZOZIVExtends::HideLoading();
            if (!campaign) return;
            for (QZNewcomerTaskItem& task : campaign->taskList) {
                // The task is looked up by id rather than through the row. One already marked as
                // taken is skipped, so its reward cannot be added twice.
                if (task.id != id || task.taked == 1) continue;
                task.taked = 1;
                // A balance of 3 and a reward of 2 make 5 at once, without waiting for a new list.
                campaign->amount += task.amount;
            }
            // A page that has meanwhile taken a newer campaign is left alone; its rows no longer
            // belong to this one.
            if (auto* view = pageRef.get(); view != nullptr && view->data == campaign) view->RefreshData(false);
        },
        [pageRef = m_page](const std::string&) {
            ZOZIVExtends::HideLoading();
            // After a failure the list is fetched again, so the rows follow what the server holds.
            if (auto* view = pageRef.get()) view->RefreshData(true);
        });
}

// ---- the task page ----

QZNewcomerWelfareTaskView* QZNewcomerWelfareTaskView::Instance() { return g_page.get(); }

void QZNewcomerWelfareTaskView::Start() {
    g_page = engine::Ref<QZNewcomerWelfareTaskView>(this);
    auto self = engine::Ref<QZNewcomerWelfareTaskView>(this);
    if (auto* button = closeBtn.get())
        button->onClick.AddListener([self] {
            if (auto* view = self.get()) view->CloseView();
        });
    if (auto* button = withDrawBtn.get())
        button->onClick.AddListener([self] {
            if (auto* view = self.get()) view->WithdrawClick();
        });
    Init();
}

void QZNewcomerWelfareTaskView::OnDestroy() {
    // Another page may have started before this one is destroyed; its handle must stay.
    if (g_page.get() == this) g_page = {};
}

// The order matters: InitData fills the day count and the task groups that the tabs are built
// from, and the red points need the tabs.
void QZNewcomerWelfareTaskView::Init() {
    InitData();
    InitItemBtns();
    CheckRedPoint();
}

void QZNewcomerWelfareTaskView::InitData() {
    data = QZNewcomerWelfareTaskModel::Instance().Data();
    // Cleared even when there is no new data: the old pointers lead into the previous campaign,
    // which the assignment above may have released.
    taskList.clear();
    if (!data) return;
    const std::int64_t left = data->LeftSeconds();
    updateTime = static_cast<float>(left);
    TimingEvent(static_cast<int>(updateTime));
    // Keyed by day from 1, in the list's order within a day. The pointers hold only while data
    // keeps this campaign and its list is not resized.
    for (QZNewcomerTaskItem& task : data->taskList) taskList[task.day].push_back(&task);
    setBalance();
    // Counts the days opened so far. With a duration of 7 and 561600 seconds left, 6 whole days
    // remain and the result is 1; in the last 24 hours it is 7.
    dayCount = data->duration - static_cast<int>(left / 86400);
    if (auto* button = withDrawBtn.get()) button->setInteractable(data->withdraw == 0);
}

void QZNewcomerWelfareTaskView::setBalance() {
    if (!data) return;
    setText(moneyTxt, text_patterns::formatPlaces(moneyStr, {symbol(), number_text::plain(data->amount)}));
    setText(TitileMoneyTxt, symbol() + number_text::plain(data->withdrawAmount));
    if (auto* fill = bar.get()) fill->setFillAmount(NewcomerFill(data->amount, data->withdrawAmount));
}

void QZNewcomerWelfareTaskView::InitItemBtns() {
    // Hiding every tab first means that a missing template or parent leaves none showing.
    for (auto& tab : m_tabs) setShown(tab->go, false);
    engine::GameObject* templ = itemBtn.get();
    engine::GameObject* parent = itemBtnsContent.get();
    if (templ == nullptr || parent == nullptr) return;
    for (int i = 0; i < kTabs; ++i) {
        // The pool grows only while it is short of seven; a second call reuses the tabs it finds.
        if (static_cast<int>(m_tabs.size()) <= i) {
            engine::GameObject* copy = copyUnder(*templ, *parent);
            if (copy == nullptr) return;
            auto tab = std::make_unique<NewcomerWelfareTaskItemBtn>();
            tab->go = engine::Ref<engine::GameObject>(copy);
            m_tabs.push_back(std::move(tab));
        }
        NewcomerWelfareTaskItemBtn& tab = *m_tabs[static_cast<std::size_t>(i)];
        engine::GameObject* object = tab.go.get();
        if (object == nullptr) continue;
        object->SetActive(true);
        // Moving each tab to the end in loop order leaves them in day order.
        object->transform().setAsLastSibling();
        tab.Init(
            i, *object, [this](int index) { TaskBtnClick(index); }, *this);
    }
    // Opens the latest open day, held to the last tab: a day count of 3 selects tab 2, and 9
    // selects tab 6.
    TaskBtnClick(std::min(kTabs, dayCount) - 1);
    // This is an integer division: day counts 1 to 6 give 0 and 7 gives 1, so the strip moves to
    // its other end only from day 7.
    if (auto* strip = itemBtnSR.get()) strip->setHorizontalNormalizedPosition(static_cast<float>(dayCount / kTabs));
    CheckDay(dayCount);
}

void QZNewcomerWelfareTaskView::ClickOneItemBtn(int index) {
    for (std::size_t i = 0; i < m_tabs.size(); ++i) m_tabs[i]->ShowClick(static_cast<int>(i) == index);
}

void QZNewcomerWelfareTaskView::CheckDay(int days) {
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        const int at = static_cast<int>(i);
        // Tabs count from 0, so the tab at index `days` is the first one not yet open. With days
        // at 2, tabs 0 and 1 get state 0, tab 2 gets 1 and tabs 3 to 6 get 2.
        m_tabs[i]->SetState(at > days ? 2 : at == days ? 1 : 0);
    }
}

void QZNewcomerWelfareTaskView::TaskBtnClick(int index) {
    // A tap on the tab already shown keeps the rows and the scroll position. nowIndex starts at
    // -1, so the first real selection gets through.
    if (index == nowIndex) return;
    nowIndex = index;
    ClickOneItemBtn(index);
    for (auto* row : m_shownRows) setShown(row->go, false);
    m_shownRows.clear();
    engine::GameObject* templ = item.get();
    engine::GameObject* parent = itemContent.get();
    // A day without tasks is not in the map and leaves the list empty.
    auto day = taskList.find(index + 1);
    if (templ != nullptr && parent != nullptr && day != taskList.end()) {
        for (std::size_t i = 0; i < day->second.size(); ++i) {
            if (m_rows.size() <= i) {
                engine::GameObject* copy = copyUnder(*templ, *parent);
                // The rows bound so far stay usable when a copy fails.
                if (copy == nullptr) break;
                auto row = std::make_unique<NewcomerWelfareTaskItem>();
                row->go = engine::Ref<engine::GameObject>(copy);
                m_rows.push_back(std::move(row));
            }
            NewcomerWelfareTaskItem& row = *m_rows[i];
            engine::GameObject* object = row.go.get();
            if (object == nullptr) continue;
            object->SetActive(true);
            object->transform().setAsLastSibling();
            // With a day count of 2, rows under tabs 0 and 1 can be claimed, while those under tab
            // 2 only answer with the toast.
            row.Init(index, static_cast<int>(i), *object, *day->second[i], index < dayCount, *this);
            m_shownRows.push_back(&row);
        }
    }
    if (auto* list = itemSR.get()) list->setVerticalNormalizedPosition(1);
}

void QZNewcomerWelfareTaskView::CheckRedPoint() {
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        const int at = static_cast<int>(i);
        bool due = false;
        if (at <= dayCount) {
            auto day = taskList.find(at + 1);
            // The same test that shows getBtn in InitTask; the two must change together.
            if (day != taskList.end())
                for (const QZNewcomerTaskItem* task : day->second)
                    due = due || (task->taked != 1 && NewcomerCounter(task->gameCode) >= task->levels);
        }
        m_tabs[i]->RedPoint(due);
    }
}

// 93784 seconds give "01:02:03:04": days, hours, minutes, seconds. A negative time reads as all
// zeros, and the largest int is 24855 days, so the text fits the buffer.
std::string QZNewcomerWelfareTaskView::TimeText(int time, bool) {
    const int t = std::max(0, time);
    char out[32];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d:%02d", t / 86400, t % 86400 / 3600, t % 3600 / 60, t % 60);
    return out;
}

void QZNewcomerWelfareTaskView::TimingEvent(int time) { setText(timeTxt, text("Deadline") + TimeText(time, false)); }

void QZNewcomerWelfareTaskView::Update() {
    if (!QZNewcomerWelfareModel::Instance().isStar) return;
    m_time += engine().time().deltaTime;
    if (m_time < QZNewcomerWelfareEntrance::kTragetTime) return;
    // Time beyond the step is dropped rather than carried over, so the countdown is approximate
    // until InitData reads LeftSeconds again.
    m_time = 0;
    updateTime -= 0.5f;
    TimingEvent(static_cast<int>(updateTime));
}

void QZNewcomerWelfareTaskView::WithdrawClick() {
    // withdraw turns nonzero once the cash-out is done, and there is only one.
    if (!data || data->withdraw != 0) return;
    TrackModel::ReportEvent("newcomerstasks_withdraw_click", {});
    // A target of 0 is refused as well, so an unset amount cannot be cashed out. With a target of
    // 10, a balance of 9 gets the toast and 10 goes on.
    if (!(data->withdrawAmount > 0) || data->amount < data->withdrawAmount) {
        ShowToast(text("Please complete the following tasks first"));
        return;
    }
    auto info = std::make_shared<QZWithdrawInfo>();
    // Pays the campaign's fixed amount, not the balance, which may be higher.
    info->amount = data->withdrawAmount;
    info->type = QZWithdrawType::newcomer_task;
    info->id = 1;
    QZWithdrawView::ShowView(info, [campaign = data, self = engine::Ref<QZNewcomerWelfareTaskView>(this)] {
        // The captured campaign keeps the flag settable after the page has closed; only the button
        // needs a living page.
        campaign->withdraw = 1;
        if (auto* view = self.get())
            if (auto* button = view->withDrawBtn.get()) button->setInteractable(false);
    });
}

void QZNewcomerWelfareTaskView::ShowToast(const std::string& message) {
    setShown(toast, true);
    setText(toastTxt, message);
    // Without this, the earlier toast's timer would hide the new message. A second toast at 1.5
    // seconds now stays until 3.5 instead of vanishing at 2.
    if (m_toastRoutine.running()) StopCoroutine(m_toastRoutine);
    m_toastRoutine = StartCoroutine(hideToastLater());
}

engine::Routine QZNewcomerWelfareTaskView::hideToastLater() {
    co_await engine::WaitForSeconds(kToastSeconds);
    setShown(toast, false);
}

void QZNewcomerWelfareTaskView::RefreshData(bool netRequest) {
    // A local redraw needs rows to redraw, so an empty page asks the server even when netRequest
    // is false.
    if (netRequest || m_shownRows.empty()) {
        ZOZIVExtends::ShowLoading();
        QZNewcomerWelfareTaskModel::Instance().ReqConfig(
            [self = engine::Ref<QZNewcomerWelfareTaskView>(this)](const NewcomerTaskData&) {
                ZOZIVExtends::HideLoading();
                auto* view = self.get();
                if (view == nullptr) return;
                // This replaces the campaign, after which the shown rows point at old tasks. The
                // loop below binds them again before anything can read them.
                view->InitData();
                auto day = view->taskList.find(view->nowIndex + 1);
                for (std::size_t i = 0; i < view->m_shownRows.size(); ++i) {
                    NewcomerWelfareTaskItem& row = *view->m_shownRows[i];
                    if (day == view->taskList.end() || i >= day->second.size()) {
                        // Null makes the row's buttons do nothing and marks it for the erase
                        // below. The pooled object itself stays in m_rows.
                        row.data = nullptr;
                        setShown(row.go, false);
                        continue;
                    }
                    if (auto* object = row.go.get())
                        row.Init(view->nowIndex, static_cast<int>(i), *object, *day->second[i],
                                 view->nowIndex < view->dayCount, *view);
                }
                std::erase_if(view->m_shownRows,
                              [](const NewcomerWelfareTaskItem* row) { return row->data == nullptr; });
                view->CheckRedPoint();
            },
            [](const std::string&) { ZOZIVExtends::HideLoading(); });
        return;
    }
    // The claim has already changed the shared campaign, so drawing it again is enough.
    for (auto* row : m_shownRows) row->InitTask();
    setBalance();
    CheckRedPoint();
}

void QZNewcomerWelfareTaskView::CloseView() {
    if (isLockView) return;
    Destroy();
    ReportEvent_buttomClickCancel();
}

// The list is a copy, but the rows belong to the page and die with it.
std::vector<const NewcomerWelfareTaskItem*> QZNewcomerWelfareTaskView::ShownRows() const {
    return {m_shownRows.begin(), m_shownRows.end()};
}

}  // namespace catmerge
