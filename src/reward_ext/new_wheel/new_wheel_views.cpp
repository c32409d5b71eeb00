// SPDX-License-Identifier: MIT
#include "reward_ext/new_wheel/new_wheel_views.h"

#include <random>

#include "common/number_format.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/physics2d.h"
#include "engine/ugui/selectable.h"
#include "engine/ugui/template_values.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/core/languages_tool.h"
#include "reward/core/sdk_report.h"
#include "reward/guides/qz_guide_new_wheel.h"
#include "reward/view/audio_manager.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/bonus_pool_record/qz_bonus_pool_record.h"
#include "reward_ext/frame/page_controls.h"
#include "reward_ext/frame/sdk_extends_report.h"

namespace catmerge {

namespace tween = engine::tween;
using Ev = SDKExtendsReportEvent;

namespace {

// The record page of a business code is the withdraw record page's; without
// it in the build the tap is only logged.
TrackValues configValues() {
    // The id is read from the model at each report, so events carry the configuration loaded at
    // that moment.
    return TrackValues{{"configId", std::to_string(QZNewWheelModel::Instance().ItemConfig.id)}};
}

// Animates a graphic's colour through a bare pointer, so the tween must be killed before the
// graphic goes away. The Graphic pointer set as target is what the killTweensOf calls in this
// class look up.
tween::Tween colorTo(engine::ugui::Graphic& graphic, engine::Color to, float seconds) {
    engine::ugui::Graphic* g = &graphic;
    return tween::to([g] { return g->color(); }, [g](engine::Color c) { g->setColor(c); }, to, seconds)
        .setTarget(g, graphic);
}

}  // namespace

// ---- slice ----

std::string QZNewWheelItem::AwardText(double rate) { return "x" + formatNumber(rate * 100, "#") + "%"; }

// Depends on index, so Layout must store it before the colour is reset; slices 0, 2 and 4 take
// xColor, slices 1, 3 and 5 yColor.
std::string QZNewWheelItem::ownColor() const { return index % 2 == 0 ? xColor : yColor; }

void QZNewWheelItem::Layout(float angle, int sliceIndex, const QZNewWheelInfo& info) {
    data = info;
    index = sliceIndex;
    if (auto* bg = bgImage.get()) bg->setFillAmount(angle / 360);
    transform().setLocalEulerAngles(engine::Vec3{0, 0, (static_cast<float>(index) + 0.5f) * angle});
    if (engine::GameObject* c = containerTrans.get())
        c->transform().setLocalEulerAngles(engine::Vec3{0, 0, -0.5f * angle});
    // More than six slices make each narrower than 60 degrees, so icon and text shrink in
    // proportion: 8 slices of 45 degrees give a scale of 0.75. Wider slices keep the template's
    // scale.
    if (angle < 60) {
        const float k = angle / 60;
        if (auto* i = iconImage.get()) i->transform().setLocalScale(engine::Vec3{k, k, 1});
        if (auto* t = awardText.get()) t->transform().setLocalScale(engine::Vec3{k, k, 1});
    }
    ResetColor();
    if (auto* t = awardText.get()) t->setText(AwardText(info.rate));
    if (auto* i = iconImage.get()) {
        // Types count from 1, so type 1 shows icons[0]. A type outside the list leaves the
        // template's sprite in place.
        const auto slot = static_cast<std::size_t>(info.type - 1);
        if (info.type >= 1 && slot < icons.size()) i->setSprite(icons[slot]);
    }
}

// Flashes the slice: it holds the highlight for 0.3 s, fades to its own colour over 0.7 s and
// returns to the highlight in 0.3 s. It then stays highlighted until ResetColor runs, which Play
// does for the slices before the next spin.
void QZNewWheelItem::AwardEffect() {
    engine::ugui::Image* bg = bgImage.get();
    if (!bg) return;
    // An earlier colour tween would keep writing to the same image and fight the new sequence. The
    // cast yields the same Graphic pointer that colorTo registers as its target.
    tween::killTweensOf(static_cast<engine::ugui::Graphic*>(bg));
    const engine::Color highlight = SDKTool::HexToColor(rewardColor);
    bg->setColor(highlight);
    tween::sequence()
        .append(colorTo(*bg, highlight, 0.3f))
        .append(colorTo(*bg, SDKTool::HexToColor(ownColor()), 0.7f))
        .append(colorTo(*bg, highlight, 0.3f))
        .setTarget(static_cast<engine::ugui::Graphic*>(bg), *bg);
}

// The running flash is killed before the colour is set, otherwise its next step would paint over
// it.
void QZNewWheelItem::ResetColor() {
    if (auto* bg = bgImage.get()) {
        tween::killTweensOf(static_cast<engine::ugui::Graphic*>(bg));
        bg->setColor(SDKTool::HexToColor(ownColor()));
    }
}

void QZNewWheelItem::OnDestroy() {
    if (auto* bg = bgImage.get()) tween::killTweensOf(static_cast<engine::ugui::Graphic*>(bg));
}

// ---- page ----

std::pair<int, int> QZNewWheelView::JitterRange(int slices) {
    // With 8 slices s is 45 and h is 22, giving {-20, 20}, which stays inside the slice's 22.5
    // degrees on either side. Above 90 slices h drops below 2, the bounds would cross, and the
    // result is {0, 0}.
    if (slices <= 0) return {0, 0};
    const float s = 360.0f / static_cast<float>(slices);
    const int h = static_cast<int>(s) / 2;
    if (h - 2 < 2 - h) return {0, 0};
    return {2 - h, h - 2};
}

// Four full turns backwards, then back by the slice's own content angle so that it ends at the top
// position, plus the jitter. Slice 3 of 8 with jitter 5 gives -1440 - 135 + 5 = -1570. The caller
// must pass a slice count above 0.
float QZNewWheelView::SpinAngle(int slices, int index, int jitter) {
    const float s = 360.0f / static_cast<float>(slices);
    return -1440.0f - s * static_cast<float>(index) + static_cast<float>(jitter);
}

void QZNewWheelView::Start() {
    BindClick(playBtn.get(), this, &QZNewWheelView::PlayClick);
    BindClick(recordBtn.get(), this, &QZNewWheelView::OnRecordClick);
    BindClick(debugBtn.get(), this, &QZNewWheelView::OpenDebug);
    if (auto* b = backBtn.get()) {
        engine::Ref<QZNewWheelView> self(this);
        b->onClick.AddListener([self] {
            if (auto* v = self.get()) v->CloseView(true);
        });
        // The back button starts at zero size and grows in over half a second after a three-second
        // delay.
        b->transform().setLocalScale(engine::Vec3{0, 0, 0});
        tween::scale(b->transform(), 1.0f, 0.5f).setDelay(3.0f).setTarget(&b->transform(), b->gameObject());
    }
    QZNewWheelModel& model = QZNewWheelModel::Instance();
    // isHideAds means that the next spin skips the ad. When isPlay asks for an immediate spin, the
    // guide is not shown.
    if (!model.isPlay) isHideAds = QZGuideView_NewWheel::ShowView(playBtn.get());
    if (engine::GameObject* tips = isAdTips.get()) tips->SetActive(!isHideAds);
    layoutWheel();
    SDKExtendsReport::Report(Ev::NewWheel_page_show, configValues());
    // This has to follow layoutWheel: its UpdateBtn switches the play button on, and the spin
    // needs the slices in place. isPlay is cleared so that the next page opens normally, and
    // isHideAds is set before PlayClick, which reads it.
    if (model.isPlay) {
        if (auto* b = playBtn.get()) b->gameObject().SetActive(false);
        model.isPlay = false;
        isHideAds = true;
        PlayClick();
    }
}

void QZNewWheelView::OnDestroy() {
    // Stops a spin still running, so that its tween does not go on turning the wheel of a
    // destroyed page.
    if (engine::GameObject* w = itemParent.get()) tween::killTweensOf(&w->transform());
}

void QZNewWheelView::layoutWheel() {
    UpdateBtn();
    engine::GameObject* wheel = itemParent.get();
    engine::GameObject* ori = itemOri.get();
    // A new layout replaces the slices on the wheel: never a second copy of them.
    for (auto& item : items)
        if (QZNewWheelItem* old = item.get()) {
            // The label was moved under textParent when the slice was built, so destroying the
            // slice alone would leave the old text on the page.
            if (auto* t = old->awardText.get()) engine::Destroy(&t->gameObject());
            engine::Destroy(&old->gameObject());
        }
    items.clear();
    const auto& slices = QZNewWheelModel::Instance().ItemConfig.wheelRewards;
    // Checked before the division by the slice count below. On this path items stays empty, so a
    // later Play finds no winner.
    if (!wheel || !ori || slices.empty()) {
        engine::Log::error("the new lucky wheel has no slices or no slice template to lay out");
        return;
    }
    const float angle = 360.0f / static_cast<float>(slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        engine::GameObject* copy = engine::Instantiate(*ori, &wheel->transform());
        if (!copy) continue;
        copy->SetActive(true);
        // Each copy goes in front of the earlier ones in sibling order, so slice 0 ends up behind
        // the others in the list.
        copy->transform().setSiblingIndex(0);
        auto* item = copy->GetComponent<QZNewWheelItem>();
        if (!item) continue;
        // Layout comes before the label is reparented: the move keeps the world placement, so the
        // text must already be turned and scaled with its slice.
        item->Layout(angle, static_cast<int>(i), slices[i]);
        if (auto* label = item->awardText.get(); label && textParent)
            label->transform().setParent(&textParent->transform(), true);
        items.emplace_back(item);
    }
}

void QZNewWheelView::UpdateBtn() {
    const QZNewWheelOpenConfig& open = QZNewWheelModel::Instance().OpenConfig;
    // -1 marks a limit not yet worked out; it is computed once per page, and the clamp at 0 keeps
    // the result from being -1 again. With levelMax 5, currentLevel 4 and levelMaxPerRound 3 the
    // page allows min(3, 1) = 1 spin.
    if (levelMaxPerRound == -1)
        levelMaxPerRound = std::max(0, std::min(open.levelMaxPerRound, open.levelMax - open.currentLevel));
    // The test for at least one spin keeps a page whose limit is 0 from closing as soon as it is
    // laid out. CloseView does nothing while isLockView is set, so endRoutine releases the lock
    // before coming here.
    if (playTimes >= 1 && playTimes >= levelMaxPerRound) {
        CloseView(false);
        return;
    }
    if (auto* t = currentText.get())
        t->setText(LanguagesTool::Ins().GetTextByKey("Freetimes") + ":" + std::to_string(playTimes) + "/" +
                   std::to_string(levelMaxPerRound));
    if (auto* b = playBtn.get()) b->gameObject().SetActive(true);
}

void QZNewWheelView::PlayClick() {
    AudioManager::Play(SoundName::GameEnsure, 1);
    if (isLockView) return;
    SDKExtendsReport::Report(Ev::NewWheel_spin_click, configValues());
    // Held from the tap until the spin is over, so that a second tap cannot start another ad or
    // request. Each way out has to release it: an ad that does not lead to a spin, a failed
    // request, an unknown slice, or endRoutine.
    isLockView = true;
    if (isHideAds) {
        // The free spin is used up before the request is sent, so a retry after a failed request
        // goes through an ad.
        isHideAds = false;
        settle();
        return;
    }
    // The page may be destroyed while the ad runs, so the callbacks reach it through a Ref and do
    // nothing once it is gone.
    engine::Ref<QZNewWheelView> self(this);
    playPageAd(
        kAdPlacement,
        [self] {
            if (auto* v = self.get()) v->isLockView = false;
        },
        [self](bool watched) {
            QZNewWheelView* v = self.get();
            if (!v) return;
            if (watched)
                v->settle();
            else
                v->isLockView = false;
        });
}

void QZNewWheelView::settle() {
    engine::Ref<QZNewWheelView> self(this);
    QZNewWheelModel::Instance().ReqFinished(
        [self](const QZNewWheelReward& reward) {
            if (auto* v = self.get()) v->Play(reward);
        },
        [self](const std::string&) {
            QZNewWheelView* v = self.get();
            if (!v) return;
            // Besides rebuilding the slices, this runs UpdateBtn, which brings back the play
            // button that an immediate spin from Start has hidden. playTimes is untouched, so a
            // failed spin does not count.
            v->layoutWheel();
            v->isLockView = false;
        });
}

// Turns the wheel to the slice whose id the server returned. The outcome is fixed before the wheel
// moves; only the jitter is drawn locally.
void QZNewWheelView::Play(const QZNewWheelReward& reward) {
    if (auto* p = pointer.get()) p->setEnabled(true);
    SDKReport::Report(SDKReportEvent::lucky_wheel_play);
    QZNewWheelItem* winner = nullptr;
    int winnerIndex = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        QZNewWheelItem* item = items[i].get();
        if (!item) continue;
        // Clears the highlight left by the previous win. The loop runs to the end for this reason,
        // so if two slices share an id the later one is chosen.
        item->ResetColor();
        if (item->data.id == reward.wheelId) {
            winner = item;
            winnerIndex = static_cast<int>(i);
        }
    }
    if (!winner) {
        engine::Log::error("not find awardid->" + std::to_string(reward.wheelId));
        // The lock is released before the new layout, and the spin is not counted since endRoutine
        // is never reached.
        isLockView = false;
        layoutWheel();
        return;
    }
    if (auto* l = light.get()) {
        // The animation is stopped first, so that it cannot overwrite the plain white set on the
        // light for the duration of the spin.
        if (auto* a = l->gameObject().GetComponent<engine::ugui::Animation>()) a->Stop("light");
        l->setColor(engine::Color{1, 1, 1, 1});
    }
    const int n = static_cast<int>(items.size());
    const auto [low, high] = JitterRange(n);
    static std::mt19937 random{std::random_device{}()};
    // Both bounds are inclusive. The generator is static, seeded once and shared by later spins
    // and pages.
    const int jitter = low == high ? low : std::uniform_int_distribution<int>(low, high)(random);
    const float angle = SpinAngle(n, winnerIndex, jitter);
    lastSpinAngle = angle;
    engine::GameObject* wheel = itemParent.get();
    engine::Ref<QZNewWheelView> self(this);
    engine::Ref<QZNewWheelItem> won(winner);
    // The reward is copied into the closure because the spin outlasts the callback that passed it
    // by reference.
    auto ended = [self, won, reward] {
        if (auto* v = self.get()) v->spinEnded(won.get(), reward);
    };
    // Without a wheel to turn the spin ends at once, so the reward is still shown and the lock
    // still released.
    if (!wheel) {
        ended();
        return;
    }
    engine::Transform& t = wheel->transform();
    tween::localRotate(t, engine::Vec3{0, 0, angle}, kSpinSeconds)
        .setEase(tween::Ease::OutCirc)
        .setTarget(&t, *wheel)
        .onComplete(ended);
}

void QZNewWheelView::spinEnded(QZNewWheelItem* winner, QZNewWheelReward reward) {
    if (auto* l = light.get()) l->setColor(engine::Color{1, 1, 1, 1});
    if (engine::GameObject* w = itemParent.get()) tween::killTweensOf(&w->transform());
    // The slice may have been destroyed during the spin; a blank record then stands in for the
    // report values, and the reward is handed on unchanged.
    QZNewWheelInfo info = winner ? winner->data : QZNewWheelInfo{};
    if (winner) winner->AwardEffect();
    // The routine runs on the SDKGaming host and not on the page, so the reward still appears if
    // the page is destroyed during the wait.
    if (SDKGaming* host = SDKGaming::instance) host->StartCoroutine(endRoutine(info, reward));
    if (auto* l = light.get())
        if (auto* a = l->gameObject().GetComponent<engine::ugui::Animation>()) a->Play("light");
    if (auto* p = pointer.get()) p->setEnabled(false);
}

// Takes both records by value because the coroutine outlives its caller's arguments. After the
// wait it shows the reward, then counts the spin if the page still exists.
engine::Routine QZNewWheelView::endRoutine(QZNewWheelInfo winner, QZNewWheelReward reward) {
    engine::Ref<QZNewWheelView> self(this);
    co_await engine::WaitForSeconds(static_cast<float>(kEndWaitSeconds));
    QZNewWheelView* v = self.get();
    // Released before UpdateBtn below, whose CloseView would otherwise refuse to close the page
    // after its last spin.
    if (v) v->isLockView = false;
    const TrackValues values{{"rewardId", std::to_string(winner.id)},
                             {"rewardType", std::to_string(winner.type)},
                             {"rewardRate", formatNumber(winner.rate * 100, "#")}};
    QZWithdrawInfo payout;
    payout.amount = reward.withdrawAmount;
    payout.type = QZWithdrawType::new_lucky_wheel;
    payout.id = 1;
    payout.withdrawType = "Paypal";
    // Decides by addCoin, not coin. Coins 50 with cash 2 open one page carrying both and report
    // only the coin event; if neither is above 0, no page opens but the spin still counts.
    if (reward.addCoin > 0) {
        // A spin that also won cash keeps it: the coins' page offers the payout as it closes.
        if (reward.withdrawAmount > 0)
            QZRewardView::ShowView(reward.addCoin, payout);
        else
            QZRewardView::ShowView(reward.addCoin);
        SDKExtendsReport::Report(Ev::NewWheel_diamond_get, values);
    } else if (reward.withdrawAmount > 0) {
        QZRewardView::ShowView(payout);
        SDKExtendsReport::Report(Ev::NewWheel_money_get, values);
    }
    // Looked up again because a reward page may have been opened since the last check.
    v = self.get();
    if (!v) co_return;
    if (engine::GameObject* tips = v->isAdTips.get()) tips->SetActive(!v->isHideAds);
    v->playTimes += 1;
    // Must follow the increment: with a limit of 3 the third spin makes playTimes 3, and this call
    // closes the page.
    v->UpdateBtn();
}

void QZNewWheelView::OnRecordClick() {
    if (isLockView) return;
    // Accounts in USD get the credit card page; the others see the records of this wheel's payout
    // type.
    if (QZWithdrawView::AccountCurrency() == "USD") {
        QZCreditCardView::ShowView();
        return;
    }
    QZBonusPoolRecordModel::Instance().Show(QZWithdrawType::new_lucky_wheel);
}

void QZNewWheelView::OpenDebug() {
    const DateTime now = DateTime::LocalNow();
    // Each tap must come within 0.25 s of the one before. A slower tap counts as the first of a
    // new run, so seven quick ones must follow it to reach eight.
    if (now.seconds - lastClickTime.seconds <= kDebugTapGap) {
        if (++click >= kDebugTaps) {
            click = 0;
            if (!SDKResConfig::Instance().logViewEnabled) {
                engine::Log::warning("the debug taps open no log: the log view is off in this build");
                return;
            }
            engine::Prefs::current().SetInt(SDKGaming::kLogOpenKey, 1);
            if (SDKGaming* host = SDKGaming::instance) host->ShowLogView();
            return;
        }
    } else {
        click = 1;
    }
    lastClickTime = now;
}

// Refused while a spin or its ad is under way, even for the back button. isClick tells a user's
// exit from the automatic close after the last spin, and only the former sends the wheel's own
// quit event.
void QZNewWheelView::CloseView(bool isClick) {
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
    if (isClick) SDKExtendsReport::Report(Ev::NewWheel_page_quit, configValues());
}

void registerNewWheelPageComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    // The strings are the names under which fields are registered, so they must match those used
    // by the templates. The slice colours are not registered and keep their defaults from the
    // header.
    registry.add<QZNewWheelItem>(
        "QZNewWheelItem", field("bgImage", &QZNewWheelItem::bgImage),
        field("containerTrans", &QZNewWheelItem::containerTrans), field("iconImage", &QZNewWheelItem::iconImage),
        field("awardText", &QZNewWheelItem::awardText), field("icons", &QZNewWheelItem::icons));
    registry
        .add<QZNewWheelView>(
            "QZNewWheelView", field("backBtn", &QZNewWheelView::backBtn), field("playBtn", &QZNewWheelView::playBtn),
            field("recordBtn", &QZNewWheelView::recordBtn), field("debugBtn", &QZNewWheelView::debugBtn),
            field("itemOri", &QZNewWheelView::itemOri), field("itemParent", &QZNewWheelView::itemParent),
            field("textParent", &QZNewWheelView::textParent), field("pointer", &QZNewWheelView::pointer),
            field("light", &QZNewWheelView::light), field("isAdTips", &QZNewWheelView::isAdTips),
            field("currentText", &QZNewWheelView::currentText))
        .extends("QZExtendsView");
}

}  // namespace catmerge
