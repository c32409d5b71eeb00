// SPDX-License-Identifier: MIT
#include "game/dialogs/achievement_dialog.h"

#include <stdexcept>

#include "common/number_format.h"
#include "engine/gui/controller.h"
#include "engine/gui/glist.h"
#include "engine/gui/loader.h"
#include "engine/gui/text.h"
#include "engine/gui/tween.h"
#include "engine/log.h"
#include "framework/app/config_mgr.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "game/main/fly_eff.h"
#include "platform/ads/ab_ctl.h"
#include "platform/ads/ab_presenter.h"
#include "platform/ads/ad_type.h"
#include "platform/analytics/report.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Shows a won item and lets the player either claim it with a multiplier or take the plain amount.
// doInit binds the panel, fixes the multiplier, fills the wheel and decides whether the claim is
// free. A claim, free or after a rewarded ad, runs the spin, then reveal, flyReward, fadeOut and
// closeDialog in turn; a decline flies the plain amount and closes at once. The flags m_chosen,
// m_revealed, m_flown and m_closing keep the choice, the multiplication and the payment from
// happening twice. DestorySelf finally hands the score back to the opener.
constexpr const char* kEffectTemplate = "Prefabs/Effect";
constexpr const char* kShowConfetti = "effect/effect/Prefabs/Environment/Confetti/Blast/ConfettiBlastRainbow";
constexpr const char* kConfetti = "Prefabs/Environment/Confetti/Blast/ConfettiBlastRainbow";
constexpr const char* kAmountPrefix = "[b]+[/b]";
constexpr float kDigitStep = 0.019f;
constexpr float kFlightDelay = 0.1f;
constexpr float kFadeDelay = 1.2f;
constexpr float kBgFade = 1.0f;
constexpr float kContentFade = 0.6f;
constexpr int kDeclineParticles = 3;

bool isBoss(EventType situation) { return situation == EventType::EV_REWARD_BOSS; }

}  // namespace

// Calls the callback at most once with the score in a NumberParam. A std::exception it throws is
// logged and goes no further, so the caller's teardown can continue.
void handBackScore(CallBack2& callback, std::int32_t score, const char* who) {
    if (!callback) return;
    const CallBack2 fn = std::move(callback);
    // A moved-from function has no specified state, so it is emptied explicitly. This happens
    // before the call, so a callback that leads back here finds nothing to run.
    callback = nullptr;
    NumberParam value;
    value._i = score;
    try {
        fn(std::any(value));
    } catch (const std::exception& e) {
        engine::Log::error(std::string(who) + ": the close callback failed: " + e.what());
    }
}

void AchievementDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    // The pointer form of any_cast gives null on a wrong type, which becomes an exception before
    // any UI is loaded.
    const auto* p = std::any_cast<AchieveDlgParam>(&param);
    if (p == nullptr) throw std::invalid_argument("achievement dialog: the parameter is no AchieveDlgParam");

    loadModule(kPackagePath);
    gui::GComponent* ui = boundUI(kPackage, "AchievementDialog");
    if (ui == nullptr) throw std::runtime_error("the achievement component 'achievement/AchievementDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("AchievementDialog");
    AudioPlayEff("chengjiu", 1);
    RenderBanner("n5.n15.banner");
    mEffL = engine::Ref<gui::GGraph>(requireChild<gui::GGraph>("eff_left"));
    mEffR = engine::Ref<gui::GGraph>(requireChild<gui::GGraph>("eff_right"));
    numtxt = engine::Ref<gui::GTextField>(requireChild<gui::GTextField>("n5.amountTxt"));
    claimBtn = engine::Ref<gui::GButton>(requireChild<gui::GButton>("n5.n6"));
    finalTimesTag = engine::Ref<gui::GComponent>(requireChild<gui::GComponent>("n5.n18"));
    itemIconLoader = engine::Ref<gui::GLoader>(requireChild<gui::GLoader>("n5.n7"));
    timesWheel = engine::Ref<gui::GList>(requireChild<gui::GList>("n5.mutiplyList"));
    m_returnTxt = engine::Ref<gui::GRichTextField>(requireChild<gui::GRichTextField>("n5.m_closeTxt"));
    m_valueCounter = engine::Ref<gui::GProgressBar>(requireChild<gui::GProgressBar>("n5.valueCounter"));
    itemEffGraph = engine::Ref<gui::GGraph>(requireChild<gui::GGraph>("n5.Effect"));

    // The parameter is only borrowed for this call, so whatever the later flight and the closing
    // need is copied into members.
    m_targetpos = p->targetPos;
    m_transform = p->transform;
    m_closeCallback = p->closeCallfunc;
    mDialogType = p->type;
    m_score = p->np._i;
    m_item = p->item;
    m_adWait.listen();

    if (mDialogType == EventType::EV_REWARD_QIPAN && m_item.type == ItemType::MONEY)
        Report::dragonRewardDialogShow(false, 2);
    else if (mDialogType == EventType::EV_REWARD_QIPAN && m_item.type == ItemType::GOLD)
        Report::dragonRewardDialogShow(false, 1);
    else if (isBoss(mDialogType))
        Report::dragonRewardDialogShow(true, -1);

    // Without a presenter the section stays empty. A situation other than boss uses the qipan
    // section, so a gift egg pairs that section with ABType::GIFT_EGG. The controller must exist
    // before IsFree, which asks it.
    ABPresenter* pacing = abPresenter();
    std::optional<SpecialAdCtg> section;
    ABType abType = ABType::GIFT_EGG;
    if (isBoss(mDialogType)) abType = ABType::COMBINE;
    if (mDialogType == EventType::EV_REWARD_QIPAN) abType = ABType::ACHIEVEMENT;
    if (pacing != nullptr) section = isBoss(mDialogType) ? pacing->commonAdCtg.boss : pacing->commonAdCtg.qipan;
    ab = std::make_shared<ABSpecialCtl>(pacing, section, abType);

    const ConfigMgr* tables = config();
    const ItemConfig* record = tables ? tables->getItemConfByType(m_item.type) : nullptr;
    if (gui::GLoader* icon = itemIconLoader.get())
        icon->setURL("ui://NoCompress/" + (record ? record->icon : std::string()) + "_card");
    // The multiplier is settled here, before any spin. The wheel only displays it, and reveal
    // applies this same value.
    m_multiplier = CalcTimes(m_item);
    InitTimesWheel(m_multiplier);

    if (gui::GRichTextField* decline = m_returnTxt.get()) {
        setLgObj(decline, "thankyou");
        decline->setVisible(false);
        decline->onClick().add([this] { onDecline(); });
    }
    if (mDialogType != EventType::EV_REWARD_GIFT_EGG) AudioPlayEff("hecai", 1);

    // IsFree also uses up the first-time chance, so it is asked once and the answer kept for
    // onClaim.
    m_free = IsFree() == 1;
    // A free claim never schedules the decline link. Otherwise it appears after kDeclineDelay,
    // unless a claim has hidden the buttons in the meantime; without that test the timer would
    // bring the link back during the spin.
    if (!m_free) {
        doDelayCallBack(
            kDeclineDelay,
            [this](const std::any&) {
                gui::GRichTextField* decline = m_returnTxt.get();
                if (!m_buttonsHidden && decline != nullptr && decline->touchable()) decline->setVisible(true);
            },
            "default", this);
    }
    if (gui::GButton* claim = claimBtn.get()) {
        if (m_free)
            if (gui::Controller* adType = claim->getController("adType")) adType->setSelectedPage("inter");
        claim->onClick().add([this] { onClaim(); });
    }

    if (gui::GTextField* amount = numtxt.get()) amount->setText(kAmountPrefix + floatText(m_item.amount));
    if (auto* title = ui->getChildAs<gui::GTextField>("n5.n15.title"))
        setLgObj(title, isBoss(mDialogType) ? "boss_reward_title" : "congratulation_get");
    if (gui::GObject* subTitle = ui->getChildByPath("n5.n15.subTitle"))
        subTitle->setText("[" + getLanguageStr("congratulation") + "]");
    if (gui::GButton* claim = claimBtn.get()) {
        setLgObj(claim->getChildAs<gui::GTextField>("title"), "get_s");
        setLgObj(claim->getChildAs<gui::GTextField>("interTitle"), "get_s");
    }

    // The holder displays the effect and progressEff remembers it for closeDialog. With no holder
    // the new object is destroyed at once, as nothing else would clean it up.
    engine::GameObject* effect = generate(kEffectTemplate);
    if (effect == nullptr) {
        engine::Log::warning("没有找到粒子效果");
    } else if (gui::GGraph* holder = itemEffGraph.get()) {
        holder->setNativeObject(effect);
        effect->transform().setLocalPosition({71, -98, 0});
        effect->transform().setLocalScale({0.3f, 0.3f, 0});
        progressEff = engine::Ref<engine::GameObject>(effect);
    } else {
        engine::Destroy(effect);
    }
}

// Returns 1 when this situation's first reward may be claimed without an ad, and marks that chance
// as used in the same call. The controller is asked first, so a refusal there does not spend the
// chance. Situations other than gift egg, qipan and boss are never free.
std::int32_t AchievementDialog::IsFree() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr || !ab || !ab->FirstNoRewardAd()) return 0;
    switch (mDialogType) {
    case EventType::EV_REWARD_GIFT_EGG:
        if (!store->GetIsFirstShowGiftEggReward()) return 0;
        store->SetFirstShowGiftEggReward();
        return 1;
    case EventType::EV_REWARD_QIPAN:
        if (!store->GetIsFirstShowQiPanReward()) return 0;
        store->SetFirstQipanReward();
        return 1;
    case EventType::EV_REWARD_BOSS:
        if (!store->GetIsFirstShowBossReward()) return 0;
        store->SetFirstShowBossReward();
        return 1;
    default: return 0;
    }
}

// ---- the wheel ----

void AchievementDialog::InitTimesWheel(float assignTimes) {
    // The chosen multiplier sits at index 7 among fourteen fixed decoys. The list must be filled
    // before the item count is set, since the renderer reads it.
    m_mutiplyList = {3.5f, 4, 5, 6, 7, 8, 10, assignTimes, 1.7f, 3, 2.5f, 2, 1.5f, 1.4f, 1.1f};
    gui::GList* list = timesWheel.get();
    if (list == nullptr) return;
    list->setItemRenderer([this](int index, gui::GObject* cell) { renderCell(index, cell); });
    list->setVirtual();
    list->setNumItems(kWheelCells);
    // The scroll position is a fraction of the content width: an offset of 300 in content 3000
    // wide would be 0.1. An empty list has width 0 and is skipped to avoid dividing by it.
    if (gui::ScrollPane* pane = list->scrollPane(); pane && pane->contentWidth() > 0)
        pane->setPercX(kStartScroll / pane->contentWidth());
}

// The cell at timesWheelIndex hides its value behind "x?". Other indexes wrap round the slots; the
// added kWheelSlots handles negatives, so with 15 slots index -1 becomes 14.
std::string AchievementDialog::cellText(int index) const {
    if (index == timesWheelIndex) return "x?";
    const int slot = ((index % kWheelSlots) + kWheelSlots) % kWheelSlots;
    return "x" + floatText(m_mutiplyList[static_cast<std::size_t>(slot)]);
}

void AchievementDialog::renderCell(int index, gui::GObject* cell) {
    if (cell == nullptr) return;
    cell->setText(cellText(index));
    // Once the last slot of a lap is drawn the decoys are mixed, so the next lap shows another
    // order. Cells already drawn keep their text until they are rendered again.
    if (index % kWheelSlots == kWheelSlots - 1) shuffleSlots();
}

// Swaps each slot with a random one from itself to the end, leaving kAssignedSlot in place so the
// multiplier does not wander among the decoys.
void AchievementDialog::shuffleSlots() {
    for (int k = 0; k < kWheelSlots; ++k) {
        if (k == kAssignedSlot) continue;
        // Starting at the forbidden slot forces a first draw. Draws repeat until another slot
        // comes up, and k itself always qualifies because the assigned slot was skipped above.
        int j = kAssignedSlot;
        while (j == kAssignedSlot) j = Utils::RandomRange(k, kWheelSlots - 1);
        std::swap(m_mutiplyList[static_cast<std::size_t>(k)], m_mutiplyList[static_cast<std::size_t>(j)]);
    }
}

// ---- claim and decline ----

void AchievementDialog::onClaim() {
    // A click counts only while nothing is chosen, the dialog is open and no ad is awaited.
    // onDecline has the same guard, so the two buttons exclude each other.
    if (m_chosen || m_closing || m_adWait.pending()) return;
    AudioAnNiu();
    if (m_free) {
        m_chosen = true;
        if (mDialogType == EventType::EV_REWARD_GIFT_EGG)
            Report::dragonGiftEggRewardFree();
        else if (mDialogType == EventType::EV_REWARD_QIPAN || isBoss(mDialogType))
            Report::dragonRewardFree(isBoss(mDialogType));
        hideButtons();
        // The reveal steps add up to 1.25 s here, against 1 s after an ad.
        startScrollTimesAni({1.0f, 0.125f, 0.1f, 0.025f});
        return;
    }
    if (mDialogType == EventType::EV_REWARD_GIFT_EGG)
        Report::dragonGiftEggRewardDialog(1);
    else if (mDialogType == EventType::EV_REWARD_QIPAN || isBoss(mDialogType))
        Report::dragonRewardDialog(isBoss(mDialogType), 1);
    // Leaving before m_adWait.begin() and with m_chosen still false keeps the choice open, so the
    // player can press again or decline.
    if (adPresenter() == nullptr) {
        engine::Log::error("achievement dialog: no ad presenter; the rewarded ad was not requested");
        return;
    }
    // The ad callbacks can outlive the dialog. They report from this copy, and reach the dialog
    // only through a reference that is tested first.
    const EventType situation = mDialogType;
    const engine::Ref<AchievementDialog> self(this);
    CallBack2 shown = m_adWait.begin();
    PlayAdReward(
        ADType::ACHIEVE, ab,
        [self, situation](const std::any&) {
            AchievementDialog* dlg = self.get();
            // Closed, or paid already: this completion pays nothing.
            if (dlg == nullptr || dlg->m_chosen || dlg->m_closing) return;
            dlg->m_adWait.end();
            // The choice is made final only here, when the reward callback arrives, not at the
            // click. A second completion then stops at the test above and is neither paid nor
            // reported.
            dlg->m_chosen = true;
            dlg->hideButtons();
            dlg->startScrollTimesAni({0.5f, 0.25f, 0.2f, 0.05f});
            reportAd(situation, 2);
        },
        [situation](const std::any&) { reportAd(situation, 0); },
        [situation, shown](const std::any& a) {
            shown(a);
            reportAd(situation, 1);
        });
}

void AchievementDialog::onDecline() {
    if (m_chosen || m_closing || m_adWait.pending()) return;
    m_chosen = true;
    AudioAnNiu();
    const EventType situation = mDialogType;
    // These callbacks hold only the situation and not the dialog, which is closed below, perhaps
    // before the ad reports back.
    auto step = [situation](int tag) {
        return CallBack2([situation, tag](const std::any&) { reportNoThanksAd(situation, tag); });
    };
    // Payment does not depend on this ad: the flight and the closing follow without waiting for
    // any of its callbacks.
    PlayAdInters(ADType::NO_THANKS, step(2), step(0), step(1), ab);

    // The main screen has no flight for a gift on EV_BATTLE_DO_REWARD_FLYEFF; this
    // flight is the only one, so the plain amount is credited exactly once.
    ItemFlyEffLayerParam fly;
    fly.amount = m_item.amount;
    fly.type = m_item.type;
    fly.targetPos = m_targetpos;
    fly.tranform = m_transform;
    fly.number = kDeclineParticles;
    // Marks the reward as paid, so flyReward would do nothing if it were still reached.
    m_flown = true;
    m_paid = fly.amount;
    ItemFlyEffLayer::Fly(fly);
    closeDialog();

    // The local copy is used from here on because the dialog has already been told to close.
    if (situation != EventType::EV_REWARD_GIFT_EGG) Report::dragonRewardDialog(isBoss(situation), 2);
    if (situation == EventType::EV_REWARD_MONSTER) Report::dragonGiftEggRewardDialog(2);
}

void AchievementDialog::reportAd(EventType situation, int tag) {
    switch (situation) {
    case EventType::EV_REWARD_BOSS: Report::achieveDialogAd(true, tag); break;
    case EventType::EV_REWARD_QIPAN: Report::achieveDialogAd(false, tag); break;
    case EventType::EV_REWARD_GIFT_EGG: Report::DragonClaimEggAd(tag); break;
    default: break;
    }
}

void AchievementDialog::reportNoThanksAd(EventType situation, int tag) {
    if (situation == EventType::EV_REWARD_GIFT_EGG)
        Report::DragonEggNoThanksAd(tag);
    else
        Report::combineDialogNoThanksAd(isBoss(situation), tag);
}

void AchievementDialog::hideButtons() {
    // The flag is for the delayed decline link, which tests it before showing itself.
    m_buttonsHidden = true;
    if (gui::GButton* claim = claimBtn.get()) claim->setVisible(false);
    if (gui::GRichTextField* decline = m_returnTxt.get()) decline->setVisible(false);
}

// ---- spin, reveal, flight ----

void AchievementDialog::startScrollTimesAni(RevealSteps steps) {
    AudioPlayEff("laohu", 1);
    const engine::Ref<AchievementDialog> self(this);
    auto finish = [self, steps] {
        AchievementDialog* dlg = self.get();
        if (dlg == nullptr) return;
        if (gui::GList* list = dlg->timesWheel.get()) list->setSelectedIndex(kStopCell);
        dlg->reveal(steps);
    };
    gui::GProgressBar* bar = m_valueCounter.get();
    if (bar == nullptr || bar->max() <= 0) {
        finish();
        return;
    }
    bar->setValue(0);
    const double max = bar->max();
    const engine::Ref<gui::GList> wheel = timesWheel;
    bar->tweenValue(max, kSpinSeconds)
        ->setEase(gui::EaseType::QuadInOut)
        .onUpdate([wheel, max](gui::GTweener& t) {
            gui::GList* list = wheel.get();
            gui::ScrollPane* pane = list ? list->scrollPane() : nullptr;
            if (pane == nullptr || pane->contentWidth() <= 0) return;
            // The bar's progress from 0 to 1 is scaled to kSpinScroll and then to a fraction of
            // the content. If kSpinScroll were 2400 and the content 3000 wide, half-way would give
            // 1200 / 3000 = 0.4.
            const float f = static_cast<float>(t.value().x / max);
            const float perc = f * kSpinScroll / pane->contentWidth();
            // The wheel already rests at kStartScroll, while the bar starts at 0. Smaller
            // positions are skipped, or the wheel would jump back when the spin begins.
            if (perc >= kStartScroll / pane->contentWidth()) pane->setPercX(perc);
        })
        .onComplete(finish);
}

// Multiplies the amount, shows the multiplier tag and then rolls the number up to the new amount.
// The end of the roll starts the flight.
void AchievementDialog::reveal(RevealSteps steps) {
    // The multiplication overwrites m_item.amount, so a second pass would apply it twice: 20 at
    // 3.5 becomes 70, and again would make 245.
    if (m_revealed) return;
    m_revealed = true;
    const float before = m_item.amount;
    m_item.amount = Utils::CalcAccurateMultiply(before, m_multiplier);
    const float after = m_item.amount;
    const engine::Ref<AchievementDialog> self(this);
    auto roll = [self, before, after] {
        AchievementDialog* dlg = self.get();
        if (dlg == nullptr) return;
        // For 20 becoming 70 the roll gets the end value 70 and the change 50. Its end callback
        // leads to flyReward, which pays the amount already multiplied.
        ScrollDigit(
            dlg->numtxt.get(), after, after - before, 0, false, kDigitStep,
            [self](const std::any&) {
                doDelayCallBack(
                    0.0f,
                    [self](const std::any&) {
                        if (AchievementDialog* d = self.get()) d->flyReward();
                    },
                    "default", self.get());
            },
            kAmountPrefix);
    };
    doDelayCallBack(
        steps.pause,
        [this, steps, roll](const std::any&) {
            gui::GComponent* tag = finalTimesTag.get();
            // Without a tag to animate, the roll starts right after the pause, so the payment
            // still follows.
            if (tag == nullptr) {
                roll();
                return;
            }
            if (gui::GObject* text = tag->getChild("n12")) text->setText("x" + floatText(m_multiplier));
            tag->setScale(0.3f, 0.3f);
            tag->setVisible(true);
            const engine::Ref<gui::GComponent> ref(tag);
            // The tag swells from 0.3 to 2.5, shrinks to 0.75 and settles at 1, each step started
            // by the end of the one before. The roll waits for the last; if the tag is gone by
            // then, the chain simply ends.
            tag->tweenScale({2.5f, 2.5f}, steps.grow)->setEase(gui::EaseType::QuadOut).onComplete([ref, steps, roll] {
                gui::GComponent* t = ref.get();
                if (t == nullptr) return;
                t->tweenScale({0.75f, 0.75f}, steps.shrink)
                    ->setEase(gui::EaseType::QuadOut)
                    .onComplete([ref, steps, roll] {
                        gui::GComponent* t2 = ref.get();
                        if (t2 == nullptr) return;
                        t2->tweenScale({1, 1}, steps.settle)->setEase(gui::EaseType::QuadOut).onComplete(roll);
                    });
            });
        },
        "default", this);
}

// Pays the multiplied reward once. The flight starts after 0.1 s, the fade 1.2 s later, and the
// dialog closes when the content's 0.6 s fade ends, about 1.9 s after this call.
void AchievementDialog::flyReward() {
    if (m_closing || m_flown) return;
    m_flown = true;
    // The panel takes no more touches while the reward flies and the dialog fades.
    if (gui::GComponent* ui = m_dialogUI.get()) ui->setTouchable(false);
    ItemFlyEffLayerParam fly;
    fly.amount = m_item.amount;
    fly.type = m_item.type;
    fly.targetPos = m_targetpos;
    fly.tranform = m_transform;
    m_paid = fly.amount;
    doDelayCallBack(
        kFlightDelay,
        [this, fly](const std::any&) {
            ItemFlyEffLayer::Fly(fly);
            doDelayCallBack(
                kFadeDelay, [this](const std::any&) { fadeOut(); }, "default", this);
        },
        "default", this);
}

// The content's fade, not the background's longer one, decides when the dialog closes. With no
// content to fade it closes at once, as no completion would ever come.
void AchievementDialog::fadeOut() {
    UIWindow* win = m_window.get();
    gui::GComponent* pane = win ? win->contentPane() : nullptr;
    if (gui::GObject* bg = pane ? pane->getChild("bg") : nullptr) bg->tweenFade(0, kBgFade);
    gui::GComponent* ui = m_dialogUI.get();
    if (ui == nullptr) {
        closeDialog();
        return;
    }
    const engine::Ref<AchievementDialog> self(this);
    ui->tweenFade(0, kContentFade)->onComplete([self] {
        if (AchievementDialog* dlg = self.get()) dlg->closeDialog();
    });
}

// ---- showing and closing ----

void AchievementDialog::onShowUpAni() {
    // A boss reward enters in steps: the panel is hidden, the background almost transparent, and
    // after 0.3 s the background fades in while the panel plays its transition. Other rewards show
    // the panel immediately.
    gui::GComponent* ui = m_dialogUI.get();
    gui::GComponent* panel = ui ? ui->getChildAs<gui::GComponent>("n5") : nullptr;
    auto showPanel = [](gui::GComponent* n5) {
        if (n5 == nullptr) return;
        n5->setVisible(true);
        if (gui::Transition* t0 = n5->getTransition("t0")) t0->play();
    };
    if (!isBoss(mDialogType)) {
        showPanel(panel);
        return;
    }
    if (panel != nullptr) panel->setVisible(false);
    UIWindow* win = m_window.get();
    gui::GComponent* pane = win ? win->contentPane() : nullptr;
    gui::GObject* bg = pane ? pane->getChild("bg") : nullptr;
    if (bg != nullptr) {
        bg->setAlpha(0.001f);
        // A fade already running on the background would work against the alpha just set and the
        // later fade-in.
        gui::GTween::kill(bg);
    }
    const engine::Ref<gui::GObject> bgRef(bg);
    const engine::Ref<gui::GComponent> panelRef(panel);
    doDelayCallBack(
        0.3f,
        [bgRef, panelRef, showPanel](const std::any&) {
            if (gui::GObject* b = bgRef.get()) b->tweenFade(1, 0.6f)->setEase(gui::EaseType::Linear);
            showPanel(panelRef.get());
        },
        "default", this);

    // Confetti is optional: a missing holder or prefab only leaves that side empty. The holder is
    // tested first, so no object is created without a place to go.
    auto placeConfetti = [this](gui::GGraph* holder, float x, bool turned) {
        if (holder == nullptr) return;
        engine::GameObject* confetti = generate(kShowConfetti);
        if (confetti == nullptr) return;
        holder->setNativeObject(confetti);
        confetti->transform().setLocalPosition({x, 0, 0});
        confetti->transform().setLocalScale({500, 500, 500});
        if (turned) confetti->transform().setLocalEulerAngles({-110, 0, 0});
    };
    placeConfetti(mEffL.get(), -175, false);
    placeConfetti(mEffR.get(), 200, true);
}

// Puts confetti into the named holder of the panel; an unknown name or a missing prefab changes
// nothing.
void AchievementDialog::PlayEffect(const std::string& layoutName) {
    gui::GComponent* ui = m_dialogUI.get();
    auto* holder = ui ? ui->getChildAs<gui::GGraph>(layoutName) : nullptr;
    if (holder == nullptr) return;
    if (engine::GameObject* confetti = generate(kConfetti)) holder->setNativeObject(confetti);
}

void AchievementDialog::CloseEff(GainEffModel* /*geModel*/, float /*amount*/, int /*type*/) { closeDialog(); }

void AchievementDialog::closeDialog() {
    // Set before the teardown, so a late ad completion, a click or a pending flyReward finds the
    // dialog closing and stops.
    m_closing = true;
    // The holder lets go of the effect before it is destroyed, so it does not keep displaying a
    // dead object. The isDestroying test avoids destroying it a second time.
    if (gui::GGraph* holder = itemEffGraph.get()) holder->setNativeObject(nullptr);
    if (engine::GameObject* effect = progressEff.get(); effect && !effect->isDestroying()) engine::Destroy(effect);
    progressEff.reset();
    GDialog::closeDialog();
}

// The score goes back here rather than in closeDialog, so the opener hears of it when the dialog
// is destroyed. It must come before the base call, while the members are still usable.
void AchievementDialog::DestorySelf() {
    handBackScore(m_closeCallback, m_score, "achievement dialog");
    GDialog::DestorySelf();
}

// ---- Achievement2Dialog ----

void Achievement2Dialog::doInit(const std::any& param) {
    // The base sets its own title in doInit, so the replacement text has to come after it.
    AchievementDialog::doInit(param);
    if (auto* title = m_dialogUI ? m_dialogUI->getChildAs<gui::GTextField>("n5.n15.title") : nullptr)
        setLgObj(title, "cube_reward");
}

}  // namespace catmerge
