// SPDX-License-Identifier: MIT
#include "reward_ext/novice/novice_task_views.h"

#include <memory>

#include "common/process_state.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "engine/ugui/template_values.h"
#include "reward/core/ad_model.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/view/audio_manager.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/frame/page_controls.h"
#include "reward_ext/frame/sdk_extends_report.h"

namespace catmerge {

namespace tween = engine::tween;

namespace {

// Runs the two pages of the new-user envelope. The gift box plays its opening animation, closes
// itself and hands the model's record to the reward page, which shows the amount and either starts
// a withdrawal (cash) or leads to the points mall (coins). The record on screen sits in the static
// withdrawAmount, which outlives any single page; the reset registered here empties it.
CATMERGE_PROCESS_STATE(QZNoviceTaskRewardView, StateLayer::RewardExt,
                       [] { QZNoviceTaskRewardView::withdrawAmount.reset(); });

// Every event of the envelope's ad is ignored.
void playEnvelopeAd() {
    auto callbacks = std::make_shared<AdCallbacks>();
    AdModel::Play(QZNoviceTaskRewardView::kAdPlacement, AdType::reward, BannerType::size_smart, callbacks, true);
}

}  // namespace

void QZNoviceTaskRewardView::Show(const QZNewUserAmount& amount) {
    // Stored before the page opens, so that Start has a record even when the model holds none.
    withdrawAmount = amount;
    SDKUIManager::Instance().ShowView(ExtendsSceneType::NoviceTaskReward, nullptr);
}

void QZNoviceTaskRewardView::Start() {
    NoviceTaskModel& model = NoviceTaskModel::Instance();
    // The model's record, when there is one, replaces whatever Show stored.
    if (QZNewUserAmount* held = model.amount()) withdrawAmount = *held;
    if (!withdrawAmount) {
        engine::Log::error("the new-user envelope page has no envelope");
        // The default record has rewardType 0, so the page appears as a coin envelope of 0 and the
        // dereference below stays valid.
        withdrawAmount = QZNewUserAmount{};
    }
    const QZNewUserAmount& amount = *withdrawAmount;
    const auto& login = FrameConst::loginInfo;
    if (amount.isCash()) {
        const std::string symbol = login ? login->accountDto.symbol : std::string();
        if (auto* t = amountText.get()) t->setText(symbol + DoubleExtensions::ToCurrencyString(amount.cash, true));
        if (auto* b = noThanksBtn.get()) b->transform().setLocalScale(engine::Vec3::one());
    } else {
        if (auto* t = amountText.get()) t->setText(DoubleExtensions::ToCurrencyString(amount.cash, true));
        // A scale of zero hides the button without deactivating its object, so it can still be
        // bound below.
        if (auto* b = noThanksBtn.get()) b->transform().setLocalScale(engine::Vec3{0, 0, 0});
    }
    if (engine::GameObject* l = light.get()) {
        // From a start at 0, half a turn in 2 s is 90 degrees a second, then it starts over. The
        // tween is endless, so it carries the light's transform as its target, by which OnDestroy
        // stops it.
        tween::localRotate(l->transform(), engine::Vec3{0, 0, 180}, kLightTurnSeconds)
            .setEase(tween::Ease::Linear)
            .setLoops(tween::kEndless, tween::LoopType::Restart)
            .setTarget(&l->transform(), *l);
    }
    BindClick(withdrawBtn.get(), this, &QZNoviceTaskRewardView::OnWithdrawClick);
    BindClick(noThanksBtn.get(), this, &QZNoviceTaskRewardView::OnNoThanksBtnClick);
    BindClick(closeBtn.get(), this, &QZNoviceTaskRewardView::CloseView);
    SDKExtendsReport::Report(SDKExtendsReportEvent::novice_task_page_show);
}

void QZNoviceTaskRewardView::OnDestroy() {
    if (engine::GameObject* l = light.get()) tween::killTweensOf(&l->transform());
}

void QZNoviceTaskRewardView::OnWithdrawClick() { Withdraw(); }

void QZNoviceTaskRewardView::Withdraw() {
    SDKExtendsReport::Report(SDKExtendsReportEvent::novice_task_withdraw_click);
    if (!withdrawAmount) return;
    QZNewUserAmount& amount = *withdrawAmount;
    if (amount.isCash()) {
        auto info = std::make_shared<QZWithdrawInfo>();
        info->amount = amount.cash;
        info->type = QZWithdrawType::new_user_envelope;
        info->id = 1;
        // The withdrawal may succeed after this page is gone, so the callback holds a Ref and its
        // own copy of the ad flag. The ad plays even if the page no longer exists.
        engine::Ref<QZNoviceTaskRewardView> self(this);
        const bool video = amount.video == 1;
        QZWithdrawView::ShowView(info, [self, video] {
            SDKExtendsReport::Report(SDKExtendsReportEvent::novice_task_withdraw_success);
            SDKExtendsAFReport::Report(SDKExtendsReportEvent::novice_task_withdraw_success);
            if (QZNoviceTaskRewardView* v = self.get(); v && !v->isLockView) v->Destroy();
            if (video) playEnvelopeAd();
        });
        // The cash page stays open behind the withdraw page and closes only on success.
        return;
    }
    // A mall that does not open is only logged: the page still closes and the ad still plays,
    // since the coins were credited before the page opened.
    if (!ZOZIVExtends::ShowPage(ExtendsSceneType::PointsMall, nullptr))
        engine::Log::warning("the coin envelope's points mall did not open");
    if (!isLockView) Destroy();
    if (amount.video == 1) {
        // The flag goes from 1 to 0 in both copies. Start copies the model's record over the
        // static one, so clearing only the static copy would let the ad play again on the next
        // opening.
        amount.video = 0;
        if (QZNewUserAmount* held = NoviceTaskModel::Instance().amount()) held->video = 0;
        playEnvelopeAd();
    }
}

void QZNoviceTaskRewardView::CloseView() {
    if (isLockView) return;
    // Stops a no-thanks tap in the same frame from reporting a close as well.
    m_closing = true;
    Destroy();
}

void QZNoviceTaskRewardView::OnNoThanksBtnClick() {
    // One report per close: a locked page does not close, and a page already
    // closing (its object goes at the end of the frame) closes no second time.
    if (isLockView || m_closing) return;
    m_closing = true;
    SDKExtendsReport::Report(SDKExtendsReportEvent::novice_task_withdraw_close);
    Destroy();
}

// ---- gift box ----

void QZNoviceTaskView::Start() {
    BindClick(root.get(), this, &QZNoviceTaskView::OpenBox);
    if (auto* t = title.get()) {
        // Country ID gets titleImgId and every other country titleImgEn. The native size is taken
        // after the sprite is set, because it depends on the sprite.
        const bool indonesia = LanguagesTool::Ins().GetCountryCode() == ECountryCode::ID;
        t->setSprite(indonesia ? titleImgId : titleImgEn);
        t->SetNativeSize();
    }
    SDKExtendsReport::Report(SDKExtendsReportEvent::novice_task_page_show);
}

void QZNoviceTaskView::OpenBox() {
    if (isLockView) return;
    // The lock turns away further taps and also keeps CloseView from closing the page until
    // opened() lifts it.
    isLockView = true;
    AudioManager::Play(SoundName::GameEnsure, 1);
    if (auto* a = boxAni.get()) a->Stop("popupBoxIdle");
    engine::GameObject* box = boxBtn.get();
    engine::GameObject* open = openBox.get();
    engine::Ref<QZNoviceTaskView> self(this);
    auto done = [self] {
        if (QZNoviceTaskView* v = self.get()) v->opened();
    };
    // Without a box object there is nothing to animate, so the reward page follows at once and the
    // lock does not stay on.
    if (!box) {
        done();
        return;
    }
    engine::Transform& t = box->transform();
    auto seq = boxOpenSequence(t);
    // After the opening part the box shrinks for 0.3 s, the open box grows for 0.3 s and a pause
    // of 1 s follows, 1.6 s in all; without an open box it is 1.3 s.
    seq.append(tween::scale(t, 0.0f, 0.3f));
    if (open) {
        // Scaled to zero before it is activated, so it does not appear at full size before its
        // turn.
        open->transform().setLocalScale(engine::Vec3{0, 0, 0});
        open->SetActive(true);
        seq.append(tween::scale(open->transform(), 1.0f, 0.3f));
    }
    seq.appendInterval(1.0f);
    // The box's transform is the target by which stopBox finds the sequence.
    seq.setTarget(&t, *box).onComplete(done);
}

void QZNoviceTaskView::stopBox() {
    if (engine::GameObject* b = boxBtn.get()) tween::killTweensOf(&b->transform());
}

void QZNoviceTaskView::opened() {
    stopBox();
    // Must come before CloseView, which returns at once on a locked page. Passing false keeps this
    // close from being reported as a cancel.
    isLockView = false;
    CloseView(false);
    NoviceTaskModel& model = NoviceTaskModel::Instance();
    QZNoviceTaskRewardView::Show(model.amount() ? *model.amount() : QZNewUserAmount{});
}

void QZNoviceTaskView::CloseView(bool isClickQuit) {
    if (isLockView) return;
    stopBox();
    Destroy();
    if (isClickQuit) ReportEvent_buttomClickCancel();
}

void registerNovicePageComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    // The strings are the names used in the templates; both pages build on QZExtendsView.
    registry
        .add<QZNoviceTaskRewardView>("QZNoviceTaskRewardView", field("amountText", &QZNoviceTaskRewardView::amountText),
                                     field("light", &QZNoviceTaskRewardView::light),
                                     field("noThanksBtn", &QZNoviceTaskRewardView::noThanksBtn),
                                     field("withdrawBtn", &QZNoviceTaskRewardView::withdrawBtn),
                                     field("closeBtn", &QZNoviceTaskRewardView::closeBtn))
        .extends("QZExtendsView");
    registry
        .add<QZNoviceTaskView>("QZNoviceTaskView", field("root", &QZNoviceTaskView::root),
                               field("boxAni", &QZNoviceTaskView::boxAni), field("title", &QZNoviceTaskView::title),
                               field("titleImgEn", &QZNoviceTaskView::titleImgEn),
                               field("titleImgId", &QZNoviceTaskView::titleImgId),
                               field("boxBtn", &QZNoviceTaskView::boxBtn), field("openBox", &QZNoviceTaskView::openBox))
        .extends("QZExtendsView");
}

}  // namespace catmerge
