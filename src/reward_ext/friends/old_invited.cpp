// SPDX-License-Identifier: MIT
#include "reward_ext/friends/old_invited.h"

#include <memory>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/bonus_pool_record/qz_bonus_pool_record.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/friends/friend_guides.h"
#include "reward_ext/friends/friend_rebate.h"
#include "reward_ext/friends/invitation_kit.h"

namespace catmerge {

// Runs the old-invited reward from its icon to the cash-out, with OldInvitedConfig as the record
// they share. A tap on the icon calls Show, which asks BeginShow, requests the record, stores it
// in commonData and opens the page; the page's Start then copies it into info and draws from that
// copy. A cash-out has to clear both the stored record and the copy. The rule page carries no data
// and opens without a request. Callbacks hold an engine::Ref to their component and test it, since
// a reply or click may come after the component is gone.
CATMERGE_CAMPAIGN_PAGE_MODEL(QZOldInvitedModel, ExtendsSceneType::OldInvited);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZOldInvitedRuleModel, ExtendsSceneType::OldInvitedRule);

namespace {

constexpr const char* kLabel = "老用户邀请";
using E = SDKExtendsReportEvent;

void report(const char* event) { SDKExtendsReport::Report(event); }

// Takes the handler as a member pointer so that the page's five buttons share one null check and
// one liveness check. A button absent from the template is skipped.
template <class F>
void bind(engine::ugui::Button* button, QZOldInvitedView* view, F f) {
    if (!button) return;
    engine::Ref<QZOldInvitedView> self(view);
    button->onClick.AddListener([self, f] {
        if (QZOldInvitedView* v = self.get()) (v->*f)();
    });
}

}  // namespace

// ---- model ----

const OldInvitedConfig* QZOldInvitedModel::Data() const { return std::any_cast<OldInvitedConfig>(&commonData); }

// The pointer form of any_cast gives null when commonData is empty or holds another type, so
// callers must test the result.
OldInvitedConfig* QZOldInvitedModel::MutableData() { return std::any_cast<OldInvitedConfig>(&commonData); }

int QZOldInvitedModel::HasShown() { return engine::Prefs::current().GetInt(kHasShownKey, 0); }

void QZOldInvitedModel::SetHasShown(int value) { engine::Prefs::current().SetInt(kHasShownKey, value); }

// Leaves the model untouched, so the icon can ask for the balance without opening a page. A
// refused reply, an unreadable record and a failed request all end in the log and in fail with the
// message; either callback may be empty.
void QZOldInvitedModel::ReqConfig(std::function<void(const OldInvitedConfig&)> success,
                                  std::function<void(const std::string&)> fail) {
    invitationGet(
        kPath, std::nullopt,
        [success, fail](const ServerReply& reply) {
            if (!reply.ok()) {
                logRefusal(kLabel, reply.msg);
                if (fail) fail(reply.msg);
                return;
            }
            // A reply marked ok can still carry data that does not read as the record, so this is
            // a second way to fail.
            auto record = readCampaignRecord<OldInvitedConfig>(reply.data);
            if (!record) {
                logRefusal(kLabel, record.error());
                if (fail) fail(record.error());
                return;
            }
            if (success) success(record.value());
        },
        [fail](const std::string& error) {
            logRefusal(kLabel, error);
            if (fail) fail(error);
        });
}

void QZOldInvitedModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::OldInvited, std::move(given))) return;
    ReqStar([] { Instance().ShowView(); }, {});
}

// For a caller that already has the record: no request and no loading display. commonData has to
// be set before ShowView, because the page reads it in Start.
void QZOldInvitedModel::Show(const OldInvitedConfig& info, ViewListener given) {
    if (!BeginShow(ExtendsSceneType::OldInvited, std::move(given))) return;
    commonData = info;
    ShowView();
}

// The flag is set before Show so that it is in place when ReqStar calls ShowLoading.
void QZOldInvitedModel::ShowWithLoading(ViewListener given) {
    isLoading = true;
    Show(std::move(given));
}

void QZOldInvitedModel::ShowWithoutLoading(ViewListener given) {
    isLoading = false;
    Show(std::move(given));
}

// Stores the callbacks before the request starts, so they are in place whenever the reply comes.
// The reply handlers reach the model through Instance() and capture nothing.
void QZOldInvitedModel::ReqStar(Action success, Action fail) {
    SetReqCallBack(std::move(success), std::move(fail));
    ShowLoading();
    ReqConfig(
        [](const OldInvitedConfig& info) {
            QZOldInvitedModel& m = Instance();
            m.HideLoading();
            // Must come before the success callback: Show's callback opens the page, which takes
            // its numbers from here.
            m.commonData = info;
            m.ReqSuccessCallback();
        },
        [](const std::string& message) {
            QZOldInvitedModel& m = Instance();
            m.HideLoading();
            m.Fail(message);
            m.ReqFailCallback();
        });
}

void QZOldInvitedRuleModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::OldInvitedRule, std::move(given))) return;
    ShowView();
}

// Nothing to load for the rules; Show above opens the page directly.
void QZOldInvitedRuleModel::ReqStar(Action, Action) {}

// ---- icon ----

void QZOldInvitedEntrance::Start() {
    engine::Ref<QZOldInvitedEntrance> self(this);
    if (auto* button = gameObject().GetComponent<engine::ugui::Button>())
        button->onClick.AddListener([self] {
            if (QZOldInvitedEntrance* e = self.get()) e->OpenView();
        });
    FlushUI();
}

// With the switch off the icon is hidden and neither the report nor the request is sent. The
// request gets no fail handler, so after a failure the icon keeps the light it had.
void QZOldInvitedEntrance::FlushUI() {
    const bool open = ZOZIVExtends::SceneEntrance(ExtendsSceneType::OldInvited);
    gameObject().SetActive(open);
    if (!open) return;
    report(E::OldInvited_entrance_show);
    engine::Ref<QZOldInvitedEntrance> self(this);
    QZOldInvitedModel::ReqConfig(
        [self](const OldInvitedConfig& info) {
            QZOldInvitedEntrance* e = self.get();
            QZOldInvitedModel& model = QZOldInvitedModel::Instance();
            // isShowPage is set by the page's Start, and HasShown survives between runs. In a run
            // where the page has not started yet but was seen before (false and 1), it opens with
            // the record just received, sparing a second request. This needs only the model, so it
            // works even if the icon is gone.
            if (!model.isShowPage && QZOldInvitedModel::HasShown() == 1) {
                if (e) e->setLit(false);
                model.Show(info, nullptr);
                return;
            }
            // With amount 5 and minAmount 5 the icon lights; with 0 and 0 it stays dark because of
            // the second test.
            if (e) e->setLit(info.amount >= info.minAmount && info.amount > 0);
        },
        {});
}

void QZOldInvitedEntrance::OpenView() {
    report(E::OldInvited_entrance_click);
    QZOldInvitedModel::Instance().Show(nullptr);
    // Goes dark at the tap, whatever comes of Show; the next FlushUI decides again from a new
    // balance.
    setLit(false);
}

// Either part may be missing. To light up, the animation is enabled and its object activated
// before Play; going dark stops it but leaves the object active, which is why GlowOn tests enabled
// and playing instead.
void QZOldInvitedEntrance::setLit(bool lit) {
    if (auto* l = light.get()) {
        l->setEnabled(lit);
        if (lit) {
            l->gameObject().SetActive(true);
            l->Play();
        } else {
            l->Stop();
        }
    }
    if (auto* t = tips.get()) t->SetActive(lit);
}

bool QZOldInvitedEntrance::BadgeShown() const {
    const engine::GameObject* t = tips.get();
    return t && t->activeSelf();
}

bool QZOldInvitedEntrance::GlowOn() const {
    const engine::ugui::Animation* l = light.get();
    return l && l->enabled() && l->isPlaying();
}

// ---- page ----

QZOldInvitedView* QZOldInvitedView::Live() {
    engine::GameObject* page = SDKUIManager::Instance().GetExtendsView(ExtendsSceneType::OldInvited);
    return page ? page->GetComponent<QZOldInvitedView>() : nullptr;
}

// The order matters: the record is copied before Init and RefreshFriends draw from it, and the
// guide comes last, over a filled page.
void QZOldInvitedView::Start() {
    report(E::OldInvited_page_show);
    QZOldInvitedModel::SetHasShown(1);
    QZOldInvitedModel& model = QZOldInvitedModel::Instance();
    model.isShowPage = true;
    applyNotchOffset(gameObject());
    // Without a stored record, info keeps its default values and the page still draws.
    if (const OldInvitedConfig* data = model.Data()) info = *data;
    bind(RuleBtn.get(), this, &QZOldInvitedView::RuleBtnOnClick);
    bind(CloseBtn.get(), this, &QZOldInvitedView::CloseBtnOnClick);
    bind(FriendBtn.get(), this, &QZOldInvitedView::FriendBtnOnClick);
    bind(InvitedBtn.get(), this, &QZOldInvitedView::InvitedBtnOnClick);
    bind(RecordBtn.get(), this, &QZOldInvitedView::RecordBtnOnClick);
    engine::Ref<QZOldInvitedView> self(this);
    if (auto* control = ScrollRectControl.get())
        control->OnBottom = [self] {
            if (QZOldInvitedView* v = self.get()) v->SetNextPage();
        };
    if (auto* t = MyIDTxt.get()) t->setText(userIdLine());
    Init();
    RefreshFriends();
    QZGuideView_OldInvited::ShowView(*this);
}

bool QZOldInvitedView::CanWithdraw() const { return info.amount > 0 && info.amount >= info.minAmount; }

// Redraws the texts and the cash-out button from info, not the friend rows. It runs again after a
// cash-out; the amount is then 0, so the button closes and the claim report is not repeated.
void QZOldInvitedView::Init() {
    if (auto* t = InvitationCountTxt.get())
        t->setText(formatText(textOf("OldInvited_num"),
                              {"<color=#E8F95C>" + std::to_string(info.rewardInviteNum) + "</color>"}));
    if (auto* t = Get.get()) t->setText(textOf("GET") + ":");
    if (auto* t = FriendRewardTxt.get()) t->setText(moneyText(info.amount));
    if (auto* t = InvitationTipsTxt.get()) t->setText(formatText(textOf("OldInvited_tips"), {}));
    if (auto* t = InvitationSingleRewardTxt.get()) t->setText(moneyText(info.singleInviteAmount));
    if (auto* t = FriendCountTxt.get())
        t->setText(formatText(textOf("OldInvited_total_num"), {std::to_string(info.invitedUserNum)}));
    const bool can = CanWithdraw();
    setPressable(FriendBtn.get(), can, color1, color2);
    if (can) report(E::OldInvited_Claim_show);
}

// Old rows go first, so a repeated call does not double the list. The list itself is optional;
// without it no rows are added.
void QZOldInvitedView::RefreshFriends() {
    clearRowsButFirst(ItemP.get());
    if (info.invitedAdRebates)
        for (const auto& f : *info.invitedAdRebates) AddFriendItem(f);
}

// A row without a FriendRebateItem is still returned, just unfilled.
engine::GameObject* QZOldInvitedView::AddFriendItem(const OldInvitedAdRebates& friendInfo) {
    engine::GameObject* row = addRow(Item.get(), ItemP.get());
    if (auto* item = row ? row->GetComponent<FriendRebateItem>() : nullptr) item->ShowContent(friendInfo);
    return row;
}

std::vector<engine::GameObject*> QZOldInvitedView::FriendRows() const { return madeRows(ItemP.get()); }

void QZOldInvitedView::SetNextPage() {
    // The whole list comes in one reply.
    if (!hasNextPage) engine::Log::info("old invited: no more friends to load");
}

void QZOldInvitedView::FriendBtnOnClick() {
    // A balance of 0 or less is never cashed out, whatever the minimum says.
    if (!CanWithdraw()) return;
    auto request = std::make_shared<QZWithdrawInfo>();
    request->amount = info.amount;
    request->type = QZWithdrawType::old_invited;
    request->id = 1;
    engine::Ref<QZOldInvitedView> self(this);
    QZWithdrawView::ShowView(request, [self] {
        // The stored record is cleared even if the page has been closed meanwhile; the page's copy
        // is cleared and redrawn only while the page lives.
        if (OldInvitedConfig* data = QZOldInvitedModel::Instance().MutableData()) {
            data->amount = 0;
            data->rewardInviteNum = 0;
        }
        if (QZOldInvitedView* v = self.get()) {
            v->info.amount = 0;
            v->info.rewardInviteNum = 0;
            v->Init();
        }
    });
    // Reached only past the balance check, so refused presses are not counted.
    report(E::OldInvited_Claim_click);
}

void QZOldInvitedView::InvitedBtnOnClick() {
    // The report is handed over as a callback, so shareInvitation decides when it is sent.
    shareInvitation([] { report(E::OldInvited_invite_click); });
}

void QZOldInvitedView::RecordBtnOnClick() {
    report(E::OldInvited_record_click);
    // USD accounts get the credit card page; other currencies get the record page for this
    // business.
    if (accountCurrency() == "USD") {
        QZCreditCardView::ShowView();
        return;
    }
    QZBonusPoolRecordModel::Instance().Show(QZWithdrawType::old_invited);
}

void QZOldInvitedView::RuleBtnOnClick() {
    report(E::OldInvited_rule_click);
    QZOldInvitedRuleModel::Instance().Show(nullptr);
}

void QZOldInvitedView::CloseBtnOnClick() {
    Destroy();
    ReportEvent_pageQuitClick();
}

void QZOldInvitedRuleView::Start() {
    engine::Ref<QZOldInvitedRuleView> self(this);
    if (auto* b = close.get())
        b->onClick.AddListener([self] {
            if (QZOldInvitedRuleView* v = self.get()) v->OnClose();
        });
    if (auto* t = des0.get()) t->setText(textOf("OldInvited_rule1"));
    if (auto* t = des1.get()) t->setText(textOf("OldInvited_rule2"));
}

void QZOldInvitedRuleView::OnClose() {
    // While the view is locked a press on close does nothing.
    if (!isLockView) Destroy();
}

}  // namespace catmerge
