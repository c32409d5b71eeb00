// SPDX-License-Identifier: MIT
#include "reward_ext/points_mall/help_pages.h"

#include "common/process_state.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/languages_tool.h"
#include "reward/core/time_mgr.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/withdraw/qz_withdraw_utils.h"
#include "reward/withdraw/withdraw_patterns.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/frame/sdk_extends_res_config.h"

namespace catmerge {

// Drives the help pages of the points mall and the page that asks for an email address before a
// payout. The question list opens the answer page and fills it by question number, or sends a
// support mail; both pages send mail through SupportMail, which keeps to a daily limit stored in
// the prefs. The confirm page takes its payout from its model, binds the typed address as an
// account and then applies for the payout. SetShowType therefore has to run before that page
// starts.
CATMERGE_CAMPAIGN_PAGE_MODEL(QZQuestionViewModel, ExtendsSceneType::Question);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZAnswerViewModel, ExtendsSceneType::Answer);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZConfirmInformationModel, ExtendsSceneType::ConfirmInformation);

namespace {

// Holds the answer page that woke last. Awake sets it, and OnDestroy or the registered reset
// empties it.
engine::Ref<QZAnswerView>& liveAnswer() {
    static engine::Ref<QZAnswerView> view;
    return view;
}

// A key that was never written reads as 0. For the day this means that no date is stored, as real
// days start at 1.
int prefInt(const char* key) { return engine::Prefs::current().GetInt(key, 0); }

std::string text(std::string_view key) { return LanguagesTool::Ins().GetTextByKey(key); }

template <class View>
void bindClose(View& view, const engine::Ref<engine::ugui::Button>& button) {
    // The click handler holds a Ref, so a tap after the page is gone does nothing; a locked page
    // ignores the tap.
    engine::Ref<View> self(&view);
    if (auto* b = button.get())
        b->onClick.AddListener([self] {
            View* v = self.get();
            if (v && !v->isLockView) v->Destroy();
        });
}

// The gate of the help pages is the points mall's; the pattern otherwise.
template <class Model>
bool beginHelpShow(Model& model, ExtendsSceneType key, ViewListener& given) {
    if (!ZOZIVExtends::SceneEntrance(ExtendsSceneType::PointsMall)) {
        // A refusal goes to the caller's listener directly and leaves the model's own listener
        // untouched.
        if (given) given->OnFail("");
        return false;
    }
    // An open page gives false without calling the listener, which is moved into the model only
    // when the result is true.
    if (model.ViewIsShow(key)) return false;
    model.listener = std::move(given);
    model.sceneType = key;
    return true;
}

}  // namespace

CATMERGE_PROCESS_STATE(QZAnswerView, StateLayer::RewardExt, [] { liveAnswer() = {}; });

// ---- models ----

int QZQuestionViewModel::QuestionCount() { return prefInt(kCountKey); }
void QZQuestionViewModel::SetQuestionCount(int count) { engine::Prefs::current().SetInt(kCountKey, count); }
int QZQuestionViewModel::QuestionYear() { return prefInt(kYearKey); }
int QZQuestionViewModel::QuestionMonth() { return prefInt(kMonthKey); }
int QZQuestionViewModel::QuestionDay() { return prefInt(kDayKey); }

// This check also writes: on a new local day it sets the count to 0 and stores today's date. With
// the 3rd stored and today the 4th, it resets and returns true; a second call that day compares
// the count with kMailsPerDay. It does not count the mail itself, Send does.
bool QZQuestionViewModel::CanSendMall() {
    const DateTime today = DateTime::LocalNow();
    if (QuestionDay() != 0 && QuestionYear() == today.Year() && QuestionMonth() == today.Month() &&
        QuestionDay() == today.Day())
        return QuestionCount() < kMailsPerDay;
    auto& prefs = engine::Prefs::current();
    SetQuestionCount(0);
    prefs.SetInt(kYearKey, today.Year());
    prefs.SetInt(kMonthKey, today.Month());
    prefs.SetInt(kDayKey, today.Day());
    return true;
}

void QZQuestionViewModel::Show(ViewListener given) {
    if (beginHelpShow(*this, ExtendsSceneType::Question, given)) ShowView();
}

void QZAnswerViewModel::Show(ViewListener given) {
    if (beginHelpShow(*this, ExtendsSceneType::Answer, given)) ShowView();
}

void QZConfirmInformationModel::SetShowType(PointsMallEnum tab, WithdrawRequest info, std::function<void()> success) {
    pointsMallEnum = tab;
    withdrawInfo = std::move(info);
    withdrawSuccess = std::move(success);
}

void QZConfirmInformationModel::Show(ViewListener given) {
    if (BeginShow(ExtendsSceneType::ConfirmInformation, std::move(given))) ShowView();
}

// ---- the mail button ----

bool SupportMail::Send(engine::Component& owner, const std::string& address) {
    if (!QZQuestionViewModel::CanSendMall()) {
        QZToastView::Show(text("QuestionToast"), false, 2);
        return false;
    }
    // A tap during the pause is dropped without a toast and without using up one of the day's
    // mails.
    if (showingEmail) return false;
    showingEmail = true;
    owner.StartCoroutine(clearLater());
    // Counts on CanSendMall having run first, so that the first mail of a new day stores 1 and
    // does not add to yesterday's count. The mail is counted when it is handed over, whatever the
    // user then does with it.
    QZQuestionViewModel::SetQuestionCount(QZQuestionViewModel::QuestionCount() + 1);
    PlatformUtil::GetInstance().SendEmail(address, "", text("email_tips"));
    return true;
}

engine::Routine SupportMail::clearLater() {
    // Until this wait ends, showingEmail makes Send refuse another mail.
    co_await engine::WaitForSeconds{kMailPauseSeconds};
    showingEmail = false;
}

// ---- question list and answer ----

void QZQuestionView::Start() {
    bindClose(*this, close);
    engine::Ref<QZQuestionView> self(this);
    // The position in this array is the question number passed to OpenAnswer, so the order
    // matters: 0 to 3 open answers and 4 sends a mail.
    const engine::Ref<engine::ugui::Button>* buttons[] = {&Q0, &Q1, &Q2, &Q3, &Q4};
    for (int i = 0; i < 5; ++i)
        if (auto* b = buttons[i]->get())
            b->onClick.AddListener([self, i] {
                if (QZQuestionView* v = self.get()) v->OpenAnswer(i);
            });
}

void QZQuestionView::OpenAnswer(int i) {
    if (i == 4) {
        mail.Send(*this, SDKExtendsResConfig::Instance().questionMailAddress);
        return;
    }
    if (i < 0 || i > 4) return;
    QZAnswerViewModel::Instance().Show(ViewListener{});
    // Only an answer page that is open now is filled (the gate may have said no).
    QZAnswerView* answer = QZAnswerView::Instance();
    engine::GameObject* open = SDKUIManager::Instance().GetExtendsView(ExtendsSceneType::Answer);
    // The live page may be an older one, so it must be the very object that the view manager has
    // open under Answer. Init depends on Awake having registered the page.
    if (answer && open && &answer->gameObject() == open) answer->Init(i);
}

QZAnswerView* QZAnswerView::Instance() { return liveAnswer().get(); }

void QZAnswerView::Awake() { liveAnswer() = engine::Ref<QZAnswerView>(this); }

void QZAnswerView::OnDestroy() {
    // Clears the entry only if it is still this page, so that an old page destroyed late does not
    // wipe out a newer one.
    if (liveAnswer().get() == this) liveAnswer() = {};
}

void QZAnswerView::Start() {
    bindClose(*this, close);
    engine::Ref<QZAnswerView> self(this);
    if (auto* b = sendMall.get())
        b->onClick.AddListener([self] {
            if (QZAnswerView* v = self.get()) v->mail.Send(*v, SDKExtendsResConfig::Instance().answerMailAddress);
        });
}

void QZAnswerView::Init(int questionIndex) {
    // The number is built into the text keys: 2 gives Question2Q and Answer2A.
    const std::string i = std::to_string(questionIndex);
    if (auto* t = questionText.get()) t->setText(text("Question" + i + "Q"));
    if (auto* t = desText.get()) t->setText(text("Answer" + i + "A"));
}

// ---- confirm information ----

void QZConfirmInformationView::Start() {
    SDKExtendsReport::Report(SDKExtendsReportEvent::Points_Mall_information_page_show);
    engine::Ref<QZConfirmInformationView> self(this);
    if (auto* b = ok.get())
        b->onClick.AddListener([self] {
            if (QZConfirmInformationView* v = self.get()) v->OnOk();
        });
    if (auto* b = close.get())
        b->onClick.AddListener([self] {
            if (QZConfirmInformationView* v = self.get()) v->CloseView();
        });
    auto& model = QZConfirmInformationModel::Instance();
    // The page works on its own copies, so a later SetShowType does not change the payout of a
    // page already started.
    pointsMallEnum = model.pointsMallEnum;
    _withdrawInfo = model.withdrawInfo;
    _withdrawSuccess = model.withdrawSuccess;
    const std::string stored = engine::Prefs::current().GetString(kEmailKey);
    if (!stored.empty())
        if (auto* field = mail.get()) field->setText(stored);
}

void QZConfirmInformationView::CloseView() {
    if (isLockView) return;
    Destroy();
    // Only this way out reports a quit; a paid request destroys the page directly.
    ReportEvent_pageQuitClick();
}

void QZConfirmInformationView::OnOk() {
    if (busy) return;
    auto* field = mail.get();
    const std::string typed = field ? field->text() : std::string();
    if (!withdraw_patterns::matches(withdraw_patterns::Field::Email, typed)) {
        QZToastView::ShowEmailFail();
        return;
    }
    // Checked before busy is set, so the page does not stay blocked.
    if (!_withdrawInfo) {
        engine::Log::error("the confirm-information page has no payout to apply for");
        return;
    }
    const std::string address = withdraw_patterns::trim(typed);
    // Blocks a second tap while the request runs. The payout's result and both of the other
    // callbacks clear it again, so the user can retry after a failure.
    busy = true;
    ZOZIVExtends::ShowLoading();
    engine::Ref<QZConfirmInformationView> self(this);
    // Copied out of the page so that the payout can go on and success can run even if the page is
    // destroyed meanwhile.
    WithdrawRequest info = _withdrawInfo;
    std::function<void()> success = _withdrawSuccess;
    // Any tab other than Goods is sent as a gift card.
    const std::string kind = pointsMallEnum == PointsMallEnum::Goods ? "goods" : "giftcard";
    QZWithdrawUtils::BindAccount(
        QZWithdrawUtils::Exts{{"payeeAccount", address}, {"payeeName", ""}}, kind,
        [self, info, success, address](const std::string& wallet) {
            // The address is remembered only once the account is bound, so a refused one is not
            // filled in next time. The wallet handed back becomes the payout's withdrawType before
            // Withdraw is called.
            engine::Prefs::current().SetString(kEmailKey, address);
            info->withdrawType = wallet;
            QZWithdrawUtils::Withdraw(info, [self, success](bool paid) {
                QZConfirmInformationView* v = self.get();
                if (v) v->busy = false;
                // An unpaid request leaves the page open with the typed address, and success is
                // not called.
                if (!paid) return;
                if (success) success();
                if (v) v->Destroy();
            });
        },
        [self] {
            if (QZConfirmInformationView* v = self.get()) v->busy = false;
        },
        [self] {
            if (QZConfirmInformationView* v = self.get()) v->busy = false;
        });
}

}  // namespace catmerge
