// SPDX-License-Identifier: MIT
#include "reward_ext/friends/invite_task.h"

#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/tween.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/selectable.h"
#include "reward/guides/qz_guide_view.h"
#include "reward/view/qz_scroll_grid.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/friends/invitation_kit.h"

namespace catmerge {

// Runs the invite task from the first request to the cash-out. InviteTaskModel requests page 1,
// keeps it as commonData and then opens the view, whose Start copies the record into info and
// inviteds. Later pages are appended to inviteds alone, and the grid's cells are filled from that
// vector through OnCellUpdate. Start also picks the grid's template cell, and for wide rows the
// first cell count is set only after two delayed calls. The view's listeners hold a Ref to it and
// do nothing once it is gone.
CATMERGE_CAMPAIGN_PAGE_MODEL(InviteTaskModel, ExtendsSceneType::InviteTask);

namespace {

constexpr const char* kLabel = "邀请任务";
// A page counts as full with more than nine rows, the same test as in takeNextPage: 10 friends
// suggest another page, 9 end the list.
constexpr int kFullPage = 9;
// A first friend with this many games needs the wider off-screen cell.
constexpr std::size_t kWideRowGames = 4;
constexpr float kLayoutDelay = 0.1f;

// The listener keeps a Ref instead of the raw pointer, so a click after the view is gone does
// nothing. A button that isn't set is skipped.
template <class F>
void bind(engine::ugui::Button* button, QZInviteTaskView* view, F f) {
    if (!button) return;
    engine::Ref<QZInviteTaskView> self(view);
    button->onClick.AddListener([self, f] {
        if (QZInviteTaskView* v = self.get()) (v->*f)();
    });
}

}  // namespace

// ---- model ----

const KDData_Invite* InviteTaskModel::Data() const { return std::any_cast<KDData_Invite>(&commonData); }

// A refused code, an unreadable record and a transport error all end in `fail` with a message,
// after being logged. The record is only handed over, not stored, so the view can load later pages
// without replacing commonData.
void InviteTaskModel::ReqPage(int page, std::function<void(const KDData_Invite&)> finish,
                              std::function<void(const std::string&)> fail) {
    // Page 1 is sent as {"data":{"pageNo":1,"pageSize":10}}.
    invitationPost(
        kPath, Json{{"data", {{"pageNo", page}, {"pageSize", kPageSize}}}},
        [finish, fail](const ServerReply& reply) {
            if (!reply.ok()) {
                logRefusal(kLabel, reply.msg);
                if (fail) fail(reply.msg);
                return;
            }
            auto record = readCampaignRecord<KDData_Invite>(reply.data);
            if (!record) {
                logRefusal(kLabel, record.error());
                if (fail) fail(record.error());
                return;
            }
            if (finish) finish(record.value());
        },
        [fail](const std::string& error) {
            logRefusal(kLabel, error);
            if (fail) fail(error);
        });
}

void InviteTaskModel::Show(ViewListener given) {
    // While the page is up, a second Show changes nothing, so the first listener stays in place.
    if (ViewIsShow(ExtendsSceneType::InviteTask)) return;
    listener = std::move(given);
    sceneType = ExtendsSceneType::InviteTask;
    ReqStar({}, {});
}

void InviteTaskModel::ReqStar(Action success, Action fail) {
    // The callbacks are stored before the request, since without an active host the failure
    // arrives before ReqPage returns.
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    ReqPage(
        1,
        [](const KDData_Invite& data) {
            InviteTaskModel& m = Instance();
            // Must be stored before ShowView, because the view's Start reads its first page from
            // here through Data().
            m.commonData = data;
            m.HideLoading();
            m.ShowView();
            m.ReqSuccessCallback();
        },
        [](const std::string& message) {
            InviteTaskModel& m = Instance();
            m.HideLoading();
            m.Fail(message);
            m.ReqFailCallback();
        });
}

// ---- row ----

void InviteItem::Start() {
    engine::Ref<InviteItem> self(this);
    if (auto* b = avatar_btn.get())
        b->onClick.AddListener([self] {
            if (InviteItem* i = self.get()) i->ShowAvatar();
        });
}

// Can run many times on the same item, as the grid reuses its cells, so the previous friend's rows
// are cleared before anything else. A friend without games then shows an empty list.
void InviteItem::ShowContent(QZInviteTaskView* taskView, const InviteFriendInfo& friendInfo) {
    page = engine::Ref<QZInviteTaskView>(taskView);
    // Copied, because the entry passed in may sit in the view's inviteds, which can move in memory
    // when a page is appended.
    info = friendInfo;
    hasInfo = true;
    clearRowsButFirst(task_content.get());
    if (!info.games) return;
    for (const TaskInfo& game : *info.games) {
        engine::GameObject* row = addRow(taskItem.get(), task_content.get());
        // A missing template or parent would fail for the remaining games too, so the loop ends
        // here.
        if (!row) return;
        setChildText(*row, "des", game.title);
        // Only the reached level is coloured: level 3 of 10 becomes "<color=#03AE07>3</color>/10".
        setChildText(*row, "progress",
                     formatText("<color=#03AE07>{0}</color>/{1}",
                                {std::to_string(game.currentLevel), std::to_string(game.levels)}));
    }
}

void InviteItem::ShowAvatar() {
    // Before the first ShowContent there is no id to show, and the view may be gone by the time of
    // the click.
    QZInviteTaskView* view = page.get();
    if (view && hasInfo) view->ShowUserId(info.userId);
}

// ---- page ----

QZInviteTaskView* QZInviteTaskView::Live() {
    engine::GameObject* p = SDKUIManager::Instance().GetExtendsView(ExtendsSceneType::InviteTask);
    return p ? p->GetComponent<QZInviteTaskView>() : nullptr;
}

// Not capped at 1. With a target of 5, 12 completed and 1 taken it gives (12 - 5) / 5 = 1.4, so an
// award is waiting; once that is taken it gives 2 / 5 = 0.4.
float QZInviteTaskView::Progress(const KDData_Invite& data) {
    if (data.inviteTarget == 0) return 0;
    const float done = static_cast<float>(data.inviteCompleted) -
                       static_cast<float>(data.inviteTarget) * static_cast<float>(data.taked);
    return done / static_cast<float>(data.inviteTarget);
}

QZScrollGridVertical* QZInviteTaskView::Grid() const {
    engine::GameObject* content = InviteItemContent.get();
    return content ? content->GetComponent<QZScrollGridVertical>() : nullptr;
}

void QZInviteTaskView::Awake() {
    InitUserId();
    engine::Ref<QZInviteTaskView> self(this);
    // Invoke finds the delayed steps by these names, so they must match the strings in
    // setupCellTemplate and UpdateInviteInfo.
    exposeMethod("UpdateInviteInfo", [self] {
        if (QZInviteTaskView* v = self.get()) v->UpdateInviteInfo();
    });
    exposeMethod("UpdateScrollGridVertical", [self] {
        if (QZInviteTaskView* v = self.get()) v->UpdateScrollGridVertical();
    });
}

void QZInviteTaskView::InitUserId() {
    // The id panel is hidden by a scale of zero; ShowUserId sets it back to 1.
    if (engine::GameObject* c = userIdContent.get()) c->transform().setLocalScale({0, 0, 0});
    bind(userId_btn_ok.get(), this, &QZInviteTaskView::CloseUserIdBg);
}

void QZInviteTaskView::Start() {
    bind(closeBtn.get(), this, &QZInviteTaskView::CloseView);
    if (auto* b = closeBtn.get()) {
        engine::Transform& t = b->gameObject().transform();
        // The close button starts invisible and grows to full size only after the delay.
        t.setLocalScale({0, 0, 0});
        engine::tween::scale(t, 1.0f, 0.5f).setDelay(3);
    }
    bind(inviteBtn.get(), this, &QZInviteTaskView::Invite);
    bind(withdraw.get(), this, &QZInviteTaskView::OnWithDraw);
    bind(creditCardBtn.get(), this, &QZInviteTaskView::OnCreditClick);
    engine::Ref<QZInviteTaskView> self(this);
    // Added before setupCellTemplate, which may set the cell count at once; cells updated without
    // the listener would stay unfilled.
    if (QZScrollGridVertical* grid = Grid())
        grid->AddCellListener([self](QZScrollGridCell& cell) {
            if (QZInviteTaskView* v = self.get()) v->OnCellUpdate(cell);
        });
    // Data() is null when commonData holds no such record; info then keeps its zero defaults,
    // which give an empty bar and no cash-out.
    if (const KDData_Invite* data = InviteTaskModel::Instance().Data()) info = *data;
    inviteds = info.friendInviteds ? *info.friendInviteds : std::vector<InviteFriendInfo>{};
    UpdateView(info);
    // Page 1 came with the model, so scrolling continues at page 2.
    invitePage = 2;
    hasNextPage = static_cast<int>(inviteds.size()) > kFullPage;
    if (engine::GameObject* content = InviteItemContent.get())
        if (auto* control = content->GetComponent<QZScrollRectControl>())
            control->OnBottom = [self] {
                if (QZInviteTaskView* v = self.get()) v->SetNextPage();
            };
    SDKExtendsReport::TrackInvitePageShow();
    setupCellTemplate();
}

// Needs inviteds filled and the grid present, so Start calls it last. Only the first friend
// decides the template: 4 games or more take the wide path, 3 the plain one.
void QZInviteTaskView::setupCellTemplate() {
    QZScrollGridVertical* grid = Grid();
    if (inviteds.empty() || !grid) return;
    const InviteFriendInfo& first = inviteds.front();
    if (first.games && first.games->size() >= kWideRowGames) {
        engine::GameObject* copy = addRow(InviteItem.get(), InviteItemContent.get());
        if (copy) {
            // The type is qualified because the view's own member InviteItem hides its name here.
            if (auto* item = copy->GetComponent<catmerge::InviteItem>()) item->ShowContent(this, first);
            // The copy serves as the grid's template, so it has to stay alive and is moved far out
            // of sight instead of being destroyed.
            copy->transform().setLocalPosition({10000, 10000, 0});
            grid->tempCell = engine::Ref<engine::GameObject>(copy);
            // The wide path takes two waits of 0.1: this one before the spacing is changed, and
            // another before the cells are counted.
            Invoke("UpdateInviteInfo", kLayoutDelay);
            return;
        }
    }
    // Also reached when the wide copy could not be made.
    grid->tempCell = InviteItem;
    UpdateScrollGridVertical();
}

void QZInviteTaskView::UpdateInviteInfo() {
    if (QZScrollGridVertical* grid = Grid())
        if (engine::GameObject* cell = grid->tempCell.get())
            if (auto* layout = cell->GetComponentInChildren<engine::ugui::HorizontalLayoutGroup>(true))
                layout->spacing = 1;
    Invoke("UpdateScrollGridVertical", kLayoutDelay);
}

void QZInviteTaskView::UpdateScrollGridVertical() {
    // Takes the total number of friends, not the number just added.
    if (QZScrollGridVertical* grid = Grid()) grid->SetCellCount(static_cast<int>(inviteds.size()));
}

void QZInviteTaskView::OnCellUpdate(QZScrollGridCell& cell) {
    // Guards the vector access against a cell index outside the loaded friends.
    if (cell.index < 0 || cell.index >= static_cast<int>(inviteds.size())) return;
    if (auto* item = cell.gameObject().GetComponent<catmerge::InviteItem>())
        item->ShowContent(this, inviteds[static_cast<std::size_t>(cell.index)]);
}

// Redraws everything from the given record, so it serves both the first display and the update
// after a cash-out.
void QZInviteTaskView::UpdateView(const KDData_Invite& data) {
    if (auto* t = inviteTargetText.get())
        t->setText(formatText(textOf("invite_x_friends"), {std::to_string(data.inviteTarget)}));
    if (auto* t = inviteReward.get()) t->setText(moneyText(data.award.amount));
    progress = Progress(data);
    if (auto* s = slider.get()) s->setFillAmount(progress);
    // Reaching the target exactly is enough: 5 of 5 with none taken gives 1. The button stays
    // pressable below that and only its sprite turns grey, so OnWithDraw checks this flag again.
    isCanWithDraw = data.inviteTarget != 0 && progress >= 1;
    if (auto* img = withdrawImg.get()) img->setSprite(isCanWithDraw ? sprite_withdraw : sprite_withdraw_grey);
    if (data.taked >= 1 && accountCurrency() == "USD") {
        if (auto* b = creditCardBtn.get()) b->gameObject().SetActive(true);
        engine::Prefs& prefs = engine::Prefs::current();
        if (prefs.GetInt(kGuideKey, 0) == 0) {
            // Stored before the guide opens, so the hint is not tried again even if ShowView
            // returns null.
            prefs.SetInt(kGuideKey, 1);
            if (QZGuideView* guide = QZGuideView::ShowView()) guide->ShowButton(creditCardBtn.get());
        }
    }
}

void QZInviteTaskView::OnWithDraw() {
    if (!isCanWithDraw) return;
    auto request = std::make_shared<QZWithdrawInfo>();
    request->amount = 0;
    request->type = QZWithdrawType::invitation;
    request->id = -1;
    request->withdrawType = info.award.coinRuleName;
    request->payIcon = info.award.sysIcon;
    engine::Ref<QZInviteTaskView> self(this);
    QZWithdrawView::ShowView(request, [self] {
        QZInviteTaskView* v = self.get();
        if (!v) return;
        // The counts are adjusted locally instead of being requested again. With a target of 5 and
        // 7 completed, taking the first award moves progress from 1.4 to 0.4 and greys the button.
        // The model's commonData keeps the old counts.
        ++v->info.taked;
        --v->info.canTakeNum;
        v->UpdateView(v->info);
    });
}

void QZInviteTaskView::OnCreditClick() { QZCreditCardView::ShowView(); }

void QZInviteTaskView::SetNextPage() {
    if (!hasNextPage) {
        engine::Log::info("invite task: no more friends to load");
        return;
    }
    engine::Ref<QZInviteTaskView> self(this);
    // The page number and the flag move only in takeNextPage, so after a failed request the next
    // scroll to the bottom asks for the same page again.
    GetInviteTaskInfo(invitePage, [self](const KDData_Invite& data) {
        QZInviteTaskView* v = self.get();
        if (!v || !takeNextPage(data.friendInviteds, v->hasNextPage, v->invitePage)) return;
        // The list can be dereferenced here because takeNextPage returns true only when it is
        // present and not empty.
        v->inviteds.insert(v->inviteds.end(), data.friendInviteds->begin(), data.friendInviteds->end());
        v->UpdateScrollGridVertical();
    });
}

// The overlay is taken down on both outcomes, but a failure is not passed on: `finish` simply
// doesn't run.
void QZInviteTaskView::GetInviteTaskInfo(int page, std::function<void(const KDData_Invite&)> finish) {
    ZOZIVExtends::ShowLoading();
    InviteTaskModel::ReqPage(
        page,
        [finish](const KDData_Invite& data) {
            ZOZIVExtends::HideLoading();
            if (finish) finish(data);
        },
        [](const std::string&) { ZOZIVExtends::HideLoading(); });
}

void QZInviteTaskView::Invite() {
    // A press during the guide ends the guide first, so its hand and raised button are gone before
    // the share sheet opens.
    if (isGuideing) NextGuide();
    // Tracked when the platform answers, not at the moment of the press.
    shareInvitation([] { SDKExtendsReport::TrackInviteClick(); });
}

void QZInviteTaskView::StartGuide() {
    engine::ugui::Button* button = inviteBtn.get();
    // Without a button the guide never starts, so isGuideing stays false and Invite has nothing to
    // end.
    if (!button) return;
    isGuideing = true;
    // Remembered so that NextGuide can undo the sorting on the same button.
    guideTarget = inviteBtn;
    if (engine::GameObject* g = guideView.get()) g->SetActive(true);
    if (engine::GameObject* hand = guideHand.get()) {
        if (engine::Transform* parent = button->gameObject().transform().parent())
            hand->transform().setPosition(QZGuideBaseView::worldPositionOf(parent->gameObject()));
        QZGuideBaseView::pulse(*hand);
    }
    auto* canvas = gameObject().GetComponent<engine::ugui::Canvas>();
    QZGuideBaseView::AddCanvasComponent(&button->gameObject(), canvas ? canvas->sortingOrder() : 0);
}

void QZInviteTaskView::NextGuide() {
    // Read before the reset, which would otherwise lose the button whose sorting is turned off
    // below.
    engine::ugui::Button* button = guideTarget.get();
    guideTarget.reset();
    isGuideing = false;
    if (engine::GameObject* g = guideView.get()) g->SetActive(false);
    // Stops the hand's tweens, which would otherwise go on after the guide is hidden.
    if (engine::GameObject* hand = guideHand.get()) engine::tween::killTweensOf(&hand->transform());
    if (button)
        if (auto* c = button->gameObject().GetComponent<engine::ugui::Canvas>()) c->setOverrideSorting(false);
}

void QZInviteTaskView::ShowUserId(const std::string& userId) {
    if (auto* t = userIdText.get()) t->setText(userId);
    if (engine::GameObject* bg = userIdBg.get()) bg->SetActive(true);
    if (engine::GameObject* c = userIdContent.get()) c->transform().setLocalScale({1, 1, 1});
}

void QZInviteTaskView::CloseUserIdBg() {
    if (engine::GameObject* bg = userIdBg.get()) bg->SetActive(false);
    if (engine::GameObject* c = userIdContent.get()) c->transform().setLocalScale({0, 0, 0});
}

void QZInviteTaskView::CloseView() {
    // A locked view ignores the close button.
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

}  // namespace catmerge
