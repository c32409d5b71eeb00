// SPDX-License-Identifier: MIT
#include "reward_ext/daily_task/daily_task_views.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/routine.h"
#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/selectable.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/games/sign_in.h"
#include "reward/guides/qz_guide_view.h"
#include "reward/view/overlays.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/daily_task/daily_task_model.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

namespace {

// Draws the daily-task page from the record shared with the model and handles its clicks. The page
// builds rows and ladder steps by copying templates, then hands each one a raw pointer into the
// record's vectors, so those vectors must not be resized while the copies are in use. A claim or a
// withdrawal changes the record first and then redraws from it. Callbacks that may outlive a page
// or row hold an engine::Ref and test it before use.
std::shared_ptr<engine::ugui::Sprite> atlasSprite(std::string_view name) {
    return engine::ugui::Sprite::resolve(std::string(TaskItem::kAtlas) + "/" + std::string(name));
}

void setSprite(const engine::Ref<engine::ugui::Image>& image, std::string_view name) {
    if (auto* i = image.get()) i->setSprite(atlasSprite(name));
}

// Copies of the first child of `content` (the template), the older copies gone.
template <class T>
std::vector<engine::Ref<T>> remake(engine::GameObject* content, std::vector<engine::Ref<T>>& old, std::size_t count) {
    // Only copies made here ever enter `old`, so the template is never destroyed and can be copied
    // again at the next update.
    for (auto& ref : old)
        if (T* item = ref.get()) engine::Destroy(&item->gameObject());
    old.clear();
    std::vector<engine::Ref<T>> made;
    if (content == nullptr || content->transform().childCount() == 0) return made;
    engine::GameObject& templ = content->transform().getChild(0)->gameObject();
    for (std::size_t i = 0; i < count; ++i) {
        engine::GameObject* copy = engine::Instantiate(templ, &content->transform(), false);
        // Stopping early returns fewer items than `count`, which is why callers bound their loops
        // by both sizes.
        if (copy == nullptr) break;
        copy->SetActive(true);
        made.emplace_back(copy->GetComponent<T>());
    }
    return made;
}

// The Ref is taken by value so that it lives in the coroutine's frame. The page may be closed
// during the wait, and then nothing is rebuilt.
engine::Routine rebuildLater(engine::Ref<QZDailyTaskView> page) {
    co_await engine::WaitForSeconds(QZDailyTaskView::kLayoutDelay);
    if (auto* view = page.get()) view->RefreshTaskItemContent();
}

}  // namespace

// ---- a task row ----

std::string_view TaskItem::IconOf(std::string_view gameCode) {
    static constexpr std::pair<std::string_view, std::string_view> kIcons[] = {
        {"Openbox__offline", "box_blue"},
        {"Openbox__popup", "box1"},
        {"Openbox__float", "giftBox"},
        {"Openbox__bubble", "box"},
        {"lazada", "lazada"},
        {"Checkin", "daily_task_entrance"},
        {"login", "daily_task_entrance"},
        {"invitation", "invate_icon"},
        {"LuckyWheel", "turntable_entrance"},
        {"LuckyScratch", "scratch_card_entrance"},
        {"Slot", "slot_entrance"},
    };
    // The match is exact and case-sensitive. ShowContent takes an empty result to mean that the
    // icon is left alone.
    for (const auto& [code, sprite] : kIcons)
        if (code == gameCode) return sprite;
    return {};
}

void TaskItem::ShowContent(QZDailyTaskView* taskView, TaskInfo* info) {
    m_page = engine::Ref<QZDailyTaskView>(taskView);
    m_info = info;
    if (info == nullptr) return;
    setText(moneyText, QZDailyTaskView::MoneyText(info->amount));
    auto* button = claimBtn.get();
    // A row is drawn again after its claim. Clearing the listeners first keeps one action per
    // button, and leaves a finished task with none.
    if (button != nullptr) button->onClick.RemoveAllListeners();
    if (std::string_view sprite = IconOf(info->gameCode); !sprite.empty()) setSprite(icon, sprite);
    auto* label = taskBtnText.get();
    // The claimed flag is tested before the levels, so it wins whatever the counts are. Otherwise
    // a task at 2 of 3 shows GO, and one at 3 of 3 shows Claim.
    if (info->taked == 1) {
        setText(taskProgress, "");
        if (label) label->gameObject().SetActive(true);
        setSprite(taskBtnText, "Finished");
        setSprite(claimBtnBg, "btn_grey");
    } else if (info->currentLevel < info->levels) {
        if (label) label->gameObject().SetActive(false);
        setSprite(claimBtnBg, "btn_yellow");
        setText(taskProgress, "GO");
        if (button) button->onClick.AddListener([this] { OnGoClick(); });
    } else {
        setText(taskProgress, "");
        if (label) label->gameObject().SetActive(true);
        setSprite(taskBtnText, "Claim");
        setSprite(claimBtnBg, "btn_yellow");
        if (button) button->onClick.AddListener([this] { OnClaimClick(); });
    }
    setText(taskTitle, info->title + " <color=\"#19D71E\">" + std::to_string(info->currentLevel) + "</color>/" +
                           std::to_string(info->levels));
    // Sizes are reset after the sprites are chosen, since the native size comes from the current
    // sprite.
    if (label) label->SetNativeSize();
    if (auto* bg = claimBtnBg.get()) bg->SetNativeSize();
}

void TaskItem::OnGoClick() {
    QZDailyTaskView* page = m_page.get();
    if (page == nullptr || m_info == nullptr) return;
    auto listener = std::make_shared<DailyTaskListener>(page);
    const std::string& code = m_info->gameCode;
    // For these codes GO only closes the page and opens nothing itself. A code that matches no
    // branch leaves the page as it is.
    if (code == "Slot" || code == "LuckyWheel" || code == "LuckyScratch" || code == "Openbox__bubble" ||
        code == "Openbox__float" || code == "Openbox__popup") {
        page->CloseView();
    } else if (code == "Checkin") {
        // The sign-in's own gate decides; when it refuses, this page stays open.
        SignInModel::Instance().Show(listener);
    } else if (code == "invitation") {
        if (ZOZIVExtends::HasPage(ExtendsSceneType::InviteTask))
            ZOZIVExtends::ShowPage(ExtendsSceneType::InviteTask, listener);
    }
}

void TaskItem::OnClaimClick() {
    if (m_page.get() == nullptr || m_info == nullptr) return;
    ZOZIVExtends::ShowLoading();
    // The code is copied because the reply may come after the row and its TaskInfo are gone, and
    // the report still needs it.
    const std::string code = m_info->gameCode;
    auto self = engine::Ref<TaskItem>(this);
    DailyTaskModel::Instance().ReqFinished(
        code,
        [self, code] {
            ZOZIVExtends::HideLoading();
            QZToastView::Show("Success", false, 2);
            TaskItem* row = self.get();
            QZDailyTaskView* page = row ? row->m_page.get() : nullptr;
            // If the page was closed or its rows were remade while the claim ran, the toast has
            // been shown but the held record is left unchanged.
            if (row == nullptr || page == nullptr || row->m_info == nullptr || !page->data) return;
            TaskInfo& info = *row->m_info;
            // The flag must be set before the row is redrawn, or the claim button would get its
            // listener back. Likewise the total grows before UpdateProgress: with 8 points and a
            // task worth 2, a step at 10 becomes withdrawable at once.
            info.taked = 1;
            row->ShowContent(page, &info);
            page->data->totalScore += info.amount;
            page->UpdateProgress();
            SDKExtendsReport::Report(SDKExtendsReportEvent::daily_task_click_claim,
                                     TrackValues{{"gameCode", code}, {"levels", std::to_string(info.levels)}});
        },
        [](const std::string&) {
            ZOZIVExtends::HideLoading();
            QZToastView::ShowNetworkError();
        });
}

// ---- a ladder step ----

void LineItem::ShowContent(WithdrawAmount* withdrawAmount, bool showLine, std::function<void(WithdrawAmount&)> action) {
    m_step = withdrawAmount;
    m_action = std::move(action);
    if (m_step == nullptr) return;
    const bool withdrawable = m_step->status == WithdrawAmount::kWithdrawable;
    // The button and the icon are exclusive: the button shows only for a withdrawable step, the
    // icon for every other status.
    if (auto* b = btn.get()) {
        b->gameObject().SetActive(withdrawable);
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { OnBtnClick(); });
    }
    if (auto* i = icon.get()) i->SetActive(!withdrawable);
    if (auto* l = Line.get()) l->gameObject().SetActive(showLine);
    setText(moneyText, QZDailyTaskView::MoneyText(m_step->amount));
}

void LineItem::OnBtnClick() {
    if (m_step != nullptr && m_action) m_action(*m_step);
}

// ---- the page ----

std::string QZDailyTaskView::MoneyText(double amount) {
    const auto& login = FrameConst::loginInfo;
    // Without login info the amount is written with no currency symbol.
    return (login ? login->accountDto.symbol : std::string()) + DoubleExtensions::ToCurrencyString(amount, true);
}

void QZDailyTaskView::Start() {
    // This may be null if no start request has succeeded. UpdateView then returns early and the
    // page keeps its template content.
    data = DailyTaskModel::Instance().Data();
    auto self = engine::Ref<QZDailyTaskView>(this);
    if (auto* b = closeBtn.get())
        b->onClick.AddListener([self] {
            if (auto* view = self.get()) view->CloseView();
        });
    if (auto* b = btn_credit.get())
        b->onClick.AddListener([self] {
            if (auto* view = self.get()) view->OnCreditClick();
        });
    UpdateView();
    SDKExtendsReport::Report(SDKExtendsReportEvent::daily_task_page_show);
}

void QZDailyTaskView::UpdateView() {
    if (!data) return;
    setText(remainDaysText, std::to_string(data->remainDays));
    UpdateProgress();
    UpdateTasks();
}

void QZDailyTaskView::UpdateProgress() {
    if (!data) return;
    auto& steps = data->withdrawAmounts;
    const double total = data->totalScore;
    if (auto* fill = progress.get()) fill->setFillAmount(LadderFill(total, steps));
    m_lines = remake<LineItem>(lineItemContent.get(), m_lines, steps.size());
    const float n = static_cast<float>(steps.size());
    for (std::size_t i = 0; i < steps.size() && i < m_lines.size(); ++i) {
        WithdrawAmount& step = steps[i];
        // Steps reached through claims on this page are unlocked here, without a new start reply.
        // A withdrawn step must be skipped, or it would be offered for cash-out again. This comes
        // before ShowContent, which picks button or icon by the status.
        if (total >= step.amount && step.status != WithdrawAmount::kWithdrawn)
            step.status = WithdrawAmount::kWithdrawable;
        LineItem* line = m_lines[i].get();
        if (line == nullptr) continue;
        // Markers stand at equal distances whatever the amounts: with 4 steps they are at 137.5,
        // 275, 412.5 and 550. LadderFill gives each step the same equal share, so the bar's
        // fraction matches a marker's when its step is just reached.
        if (auto* rect = engine::ugui::rectOf(line->gameObject()))
            rect->setAnchoredPosition({kLadderWidth / n * static_cast<float>(i + 1), 0});
        line->ShowContent(&step, i + 1 < steps.size(), [self = engine::Ref<QZDailyTaskView>(this)](WithdrawAmount& s) {
            if (auto* view = self.get()) view->OnWithdrawClick(s);
        });
    }
    const bool withdrawn = std::any_of(steps.begin(), steps.end(),
                                       [](const WithdrawAmount& s) { return s.status == WithdrawAmount::kWithdrawn; });
    if (withdrawn && QZWithdrawView::AccountCurrency() == "USD") {
        if (auto* credit = btn_credit.get()) {
            credit->gameObject().SetActive(true);
            auto& prefs = engine::Prefs::current();
            // The key is written before the guide opens, so the guide is tried once even when
            // ShowView returns null.
            if (prefs.GetInt(kGuideKey, 0) == 0) {
                prefs.SetInt(kGuideKey, 1);
                if (QZGuideView* guide = QZGuideView::ShowView()) guide->ShowButton(credit);
            }
        }
    }
}

void QZDailyTaskView::UpdateTasks() {
    if (!data) return;
    m_tasks = remake<TaskItem>(taskItemContent.get(), m_tasks, data->tasks.size());
    for (std::size_t i = 0; i < data->tasks.size() && i < m_tasks.size(); ++i)
        if (TaskItem* row = m_tasks[i].get()) row->ShowContent(this, &data->tasks[i]);
    // The row layout is rebuilt after a short delay rather than in this call.
    StartCoroutine(rebuildLater(engine::Ref<QZDailyTaskView>(this)));
}

void QZDailyTaskView::RefreshTaskItemContent() {
    if (auto* content = taskItemContent.get())
        if (auto* rect = engine::ugui::rectOf(*content))
            engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

void QZDailyTaskView::OnWithdrawClick(WithdrawAmount& step) {
    // The status is checked again at the click because it lives in the shared record and may have
    // changed since the step was drawn.
    if (step.status != WithdrawAmount::kWithdrawable) {
        engine::Log::info("DailyTask: step " + std::to_string(step.id) + " cannot be withdrawn now");
        return;
    }
    auto info = std::make_shared<QZWithdrawInfo>();
    info->amount = step.amount;
    info->type = QZWithdrawType::daily_task;
    info->id = step.id;
    if (data) {
        info->withdrawType = data->withdrawType;
        info->payIcon = data->withdrawTypeIcon;
    }
    const std::int32_t id = step.id;
    // The callback holds the record itself and the step's id, not the step's address. The
    // withdrawal is thus marked even after the page has closed, and on the record it was made from
    // if a newer start reply has replaced the model's.
    QZWithdrawView::ShowView(info, [campaign = data, id, self = engine::Ref<QZDailyTaskView>(this)] {
        if (!campaign) return;
        for (WithdrawAmount& s : campaign->withdrawAmounts)
            if (s.id == id) s.status = WithdrawAmount::kWithdrawn;
        // The page is redrawn only if it still shows that same record.
        if (auto* view = self.get(); view != nullptr && view->data == campaign) view->UpdateProgress();
    });
    SDKExtendsReport::Report(SDKExtendsReportEvent::daily_task_withdraw_click,
                             TrackValues{{"amount", DoubleExtensions::ToCurrencyString(step.amount, true)},
                                         {"withdraw_id", std::to_string(id)}});
}

void QZDailyTaskView::OnCreditClick() { QZCreditCardView::ShowView(); }

void QZDailyTaskView::CloseView() {
    // A locked page ignores the request entirely: it is not destroyed and no quit is reported.
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

std::vector<LineItem*> QZDailyTaskView::Lines() const {
    std::vector<LineItem*> out;
    for (const auto& ref : m_lines)
        if (LineItem* line = ref.get()) out.push_back(line);
    // Destroyed items are skipped, so a position in the result may differ from the step's index in
    // the record.
    return out;
}

std::vector<TaskItem*> QZDailyTaskView::Tasks() const {
    std::vector<TaskItem*> out;
    for (const auto& ref : m_tasks)
        if (TaskItem* row = ref.get()) out.push_back(row);
    return out;
}

// ---- the guide page ----

void QZDailyTaskGuideView::Start() {
    if (auto* b = btn.get())
        b->onClick.AddListener([self = engine::Ref<QZDailyTaskGuideView>(this)] {
            if (auto* view = self.get()) view->OpenView();
        });
}

// The guide is closed before the task page is requested. If the guide is locked it stays open, but
// the request is still made. Passing null drops the listener that was given to ShowGuideView.
void QZDailyTaskGuideView::OpenView() {
    CloseView();
    DailyTaskModel::Instance().Show(nullptr);
}

void QZDailyTaskGuideView::CloseView() {
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

}  // namespace catmerge
