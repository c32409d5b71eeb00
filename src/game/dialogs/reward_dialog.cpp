// SPDX-License-Identifier: MIT
#include "game/dialogs/reward_dialog.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/engine.h"
#include "engine/gui/controls.h"
#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "game/board/coin_shower.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/game_module.h"
#include "game/main/fly_eff.h"
#include "game/main/main_scene.h"
#include "platform/ads/ab_ctl.h"
#include "platform/ads/ab_presenter.h"
#include "platform/ads/ad_type.h"
#include "platform/analytics/report.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Presents one of four rewards and grants it at most once, free or after a rewarded ad. doInit
// copies the RewardItem, finds the board, wires the buttons and has fillView dress the page. A tap
// then leads to GetReward, directly or through requestRewardAd. GetReward acts at once for three
// types, while offline coins are credited when their flight lands. m_granted blocks a second grant
// and m_closed a second close, and CloseRewardDialog tells the caller the outcome before the
// dialog closes.
void selectPage(gui::GComponent* comp, const char* controller, const char* page) {
    if (comp == nullptr) return;
    if (gui::Controller* c = comp->getController(controller)) c->setSelectedPage(page);
}

// Saturates instead of overflowing, which would be undefined for a signed integer. 1500 gives
// 3000, while 5000000000000000000 is above kMax / 2 and gives kMax.
std::int64_t doubled(std::int64_t v) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    if (v > kMax / 2) return kMax;
    if (v < kMin / 2) return kMin;
    return v * 2;
}

std::int64_t nowStamp() {
    engine::Engine* e = engine::Engine::current();
    return e ? Utils::GetTimeStamp(e->wallClock().now()) : 0;
}

}  // namespace

// Prefers the main screen's board, then takes the first one found under the active scene's roots.
// The result may be null, so callers have to test it.
GameModule* findMainGameModule() {
    if (MainScene* main = MainScene::current())
        if (GameModule* board = main->_gameModule.get()) return board;
    // A board brought up without the main screen (tools, tests) on the active scene.
    engine::Engine* e = engine::Engine::current();
    engine::Scene* scene = e ? e->activeScene() : nullptr;
    if (scene == nullptr) return nullptr;
    for (const auto& root : scene->rootObjects())
        if (root)
            if (auto* board = root->GetComponentInChildren<GameModule>()) return board;
    return nullptr;
}

void RewardDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    const auto* item = std::any_cast<RewardItem>(&param);
    if (item == nullptr) throw std::invalid_argument("reward dialog: the parameter is no RewardItem");
    // The type is checked as a number because an enum can hold a value outside its named ones.
    // Only 0 to 3 pass, so the later switches over the type have a case for each accepted value.
    const int type = static_cast<int>(item->rewardType);
    if (type < 0 || type > 3) throw std::invalid_argument("reward dialog: unknown reward type " + std::to_string(type));

    loadModule(kPackagePath);
    gui::GComponent* ui = boundUI("dialog", "RewardDialog");
    if (ui == nullptr) throw std::runtime_error("the reward dialog component 'dialog/RewardDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("RewardDialog");

    m_reward_item = *item;
    m_game_module = engine::Ref<GameModule>(findMainGameModule());

    switch (m_reward_item.rewardType) {
    case RewardType::TYPE_OFFLINE_BOX: AudioPlayEff("tanchuang3", 1); break;
    case RewardType::TYPE_DOUBLE_REWARD:
    case RewardType::TYPE_AUTO_CONBINE: AudioPlayEff("tanchuang4", 1); break;
    case RewardType::TYPE_UNLOCK_PLACE: AudioPlayEff("tanchuang1", 1); break;
    }

    ABPresenter* pacing = abPresenter();
    // Built before CheckIsFree runs, since that reads the free limit from it. It is shared so that
    // onNoThanks can hand it to an ad request that follows the close.
    m_ab =
        std::make_shared<ABSpecialCtl>(pacing, pacing ? pacing->commonAdCtg.giftEgg : std::nullopt, ABType::GIFT_EGG);

    v_dialog_icon = engine::Ref<gui::GLoader>(requireChild<gui::GLoader>("catPlace"));
    v_confirm_btn = engine::Ref<gui::GButton>(requireChild<gui::GButton>("confirm"));
    v_no_thanks = engine::Ref<gui::GButton>(requireChild<gui::GButton>("noThanks"));
    v_confirm_offline_free = engine::Ref<gui::GButton>(requireChild<gui::GButton>("offlineConfirmOne"));
    v_confirm_offline_ad = engine::Ref<gui::GButton>(requireChild<gui::GButton>("offlineConfirmDouble"));

    // For types other than the seat unlock, this call settles the free status and, when it is
    // free, uses up one of the counted free rewards on opening. Later taps read the same answer
    // back.
    const bool free = CheckIsFree();

    if (auto* b = v_confirm_btn.get()) b->onClick().add([this] { onConfirm(); });
    if (auto* b = v_no_thanks.get()) b->onClick().add([this] { onNoThanks(); });
    if (auto* b = v_confirm_offline_free.get()) b->onClick().add([this] { onOfflineFree(); });
    if (auto* b = v_confirm_offline_ad.get()) b->onClick().add([this] { onOfflineDouble(); });

    m_adWait.listen();

    fillView();
    if (free) selectPage(v_confirm_btn.get(), "adStatus", "noRewardAd");
}

void RewardDialog::fillView() {
    gui::GComponent* ui = m_dialogUI.get();
    auto* title = requireChild<gui::GTextField>("title");
    auto* tip = requireChild<gui::GTextField>("tip");
    gui::GObject* number = ui ? ui->getChild("number") : nullptr;
    gui::GLoader* icon = v_dialog_icon.get();

    const char* iconUrl = "";
    const char* page = "";
    const char* titleKey = "";
    // Stays null for the seat unlock, which has no tip; the label is then hidden.
    const char* tipKey = nullptr;
    switch (m_reward_item.rewardType) {
    case RewardType::TYPE_OFFLINE_BOX:
        iconUrl = "ui://dialog/cat_coin", page = "offline", titleKey = "welcome_back", tipKey = "earn_alot";
        break;
    case RewardType::TYPE_DOUBLE_REWARD:
        iconUrl = "ui://dialog/double_coin", page = "doubleCoin", titleKey = "coin_double", tipKey = "double_coins";
        break;
    case RewardType::TYPE_AUTO_CONBINE:
        iconUrl = "ui://dialog/auto_conbime_cat", page = "conbine", titleKey = "auto-merge",
        tipKey = "auto-merge-3mins";
        break;
    case RewardType::TYPE_UNLOCK_PLACE:
        iconUrl = "ui://dialog/cat_place", page = "place", titleKey = "more_seats";
        break;
    }
    if (icon != nullptr) icon->setURL(iconUrl);
    selectPage(ui, "iconType", page);
    if (title != nullptr) setLgObj(title, titleKey);
    if (tip != nullptr) {
        tip->setVisible(tipKey != nullptr);
        if (tipKey != nullptr) setLgObj(tip, tipKey);
    }

    if (m_reward_item.rewardType == RewardType::TYPE_OFFLINE_BOX) {
        // Has to come before the number is written, because it sets m_level_count.
        computeOffline();
        if (number != nullptr) {
            number->setVisible(true);
            number->setText(Utils::FormatCatCoin(m_level_count));
        }
        selectPage(v_confirm_offline_free.get(), "adStatus", "noRewardAd");
        // The suffix is added to the current title, so running fillView twice on one dialog would
        // show "x2x2".
        if (auto* b = v_confirm_offline_ad.get()) b->setTitle(b->title() + "x2");
    } else if (m_reward_item.rewardType != RewardType::TYPE_UNLOCK_PLACE) {
        if (number != nullptr) number->setVisible(false);
    }
}

void RewardDialog::computeOffline() {
    DataPresenter* store = dataPresenter();
    if (store == nullptr) return;
    std::vector<int> levels;
    if (GameModule* board = m_game_module.get())
        for (Seat* seat : board->AllSeats())
            if (seat->Data().catId > 0) levels.push_back(seat->Data().catId);
    const std::int64_t now = nowStamp();
    // The time away the main screen captured when it started; the stamp is
    // only a fallback for a dialog opened without a main screen.
    std::int64_t away = MainScene::offlineAwaySeconds();
    // A negative value means no captured time. A stamp of 1000 and a present time of 4600 then
    // give 3600 seconds.
    if (away < 0) away = static_cast<std::int32_t>(now - store->GetLevelGameDate());
    // A clock set back can make the difference negative, which counts as no time away. The upper
    // bound keeps the cast to int below in range.
    away = std::clamp<std::int64_t>(away, 0, std::numeric_limits<std::int32_t>::max());
    try {
        m_level_count = store->GetOfflineReward(levels, kOfflineIntervalSec, static_cast<int>(away));
    } catch (const std::exception& e) {
        engine::Log::error(std::string("reward dialog: offline earnings not computed: ") + e.what());
        // A failed calculation counts as zero earnings, so the dialog still opens.
        m_level_count = 0;
    }
    // Written after the fallback has read the old stamp, so that the same absence is not counted
    // from it again.
    store->SetLevelGameDate(now);
}

bool RewardDialog::CheckIsFree() {
    DataPresenter* store = dataPresenter();
    // The seat unlock asks the store on each call and keeps no answer here; GetReward changes that
    // first-use status when it grants the seat.
    if (m_reward_item.rewardType == RewardType::TYPE_UNLOCK_PLACE) return store && store->IsFirstUseUnlockPlace();
    if (m_free_status == 1) return true;
    if (m_free_status == 0) return false;
    const int abType = static_cast<int>(m_ab ? m_ab->GetAbType() : ABType::GIFT_EGG);
    const int count = store ? store->GetFreeRewardCount(abType) : 0;
    const int limit = m_ab ? m_ab->NoRewardAdTimes() : 0;
    // With a limit of 2, stored counts of 0 and 1 are free and become 1 and 2; at 2 the reward
    // needs an ad. Without a store nothing is free, as the use could not be counted.
    if (store == nullptr || count >= limit) {
        m_free_status = 0;
        return false;
    }
    store->SetFreeRewardCount(abType, count + 1);
    m_free_status = 1;
    return true;
}

// A free reward is granted within the tap; otherwise the grant waits in the ad's paid callback,
// and the dialog stays open until then.
void RewardDialog::onConfirm() {
    if (isBusy()) return;
    AudioAnNiu();
    ReportClickBtn(1);
    if (CheckIsFree())
        GetReward(true);
    else
        requestRewardAd([this] { GetReward(true); });
}

void RewardDialog::onNoThanks() {
    if (isBusy()) return;
    AudioAnNiu();
    ReportClickBtn(2);
    // The free status and the ad control are copied to locals before the close, so the code after
    // it does not read members of a closed dialog. Declining a free reward requests no
    // interstitial.
    const bool wasFree = CheckIsFree();
    const std::shared_ptr<ABCtl> ab = m_ab;
    CloseRewardDialog(false);
    if (!wasFree) {
        const CallBack2 nothing = [](const std::any&) {};
        PlayAdInters(ADType::NO_THANKS, nothing, nothing, nothing, ab);
    }
}

void RewardDialog::onOfflineFree() {
    if (m_reward_item.rewardType != RewardType::TYPE_OFFLINE_BOX || isBusy()) return;
    // The dialog stays open while the coins fly, so both offline buttons are switched off first.
    setOfflineButtonsTouchable(false);
    GetReward(true);
}

void RewardDialog::onOfflineDouble() {
    if (m_reward_item.rewardType != RewardType::TYPE_OFFLINE_BOX || isBusy()) return;
    requestRewardAd([this] {
        setOfflineButtonsTouchable(false);
        // Doubled only once the ad has paid, and before GetReward, because the flight and the
        // credit both read m_level_count.
        m_level_count = doubled(m_level_count);
        GetReward(true);
    });
}

void RewardDialog::requestRewardAd(std::function<void()> grant) {
    // Tested before begin(), because a wait started without an ad would have nothing to end it.
    if (adPresenter() == nullptr) {
        engine::Log::error("reward dialog: no ad presenter; the rewarded ad was not requested");
        return;
    }
    CallBack2 shown = m_adWait.begin();
    const engine::Ref<RewardDialog> self(this);
    CallBack2 done = [self, grant = std::move(grant)](const std::any&) {
        RewardDialog* dlg = self.get();
        // This test also protects the grant, which holds a bare pointer to the dialog. A payment
        // that arrives after the reward was granted or the dialog closed is dropped.
        if (dlg == nullptr || dlg->m_granted) return;
        dlg->m_adWait.end();
        grant();
    };
    PlayAdReward(ADType::ACHIEVE, m_ab, std::move(done), nullptr, std::move(shown));
}

void RewardDialog::setOfflineButtonsTouchable(bool touchable) {
    if (auto* b = v_confirm_offline_free.get()) b->setTouchable(touchable);
    if (auto* b = v_confirm_offline_ad.get()) b->setTouchable(touchable);
}

void RewardDialog::GetReward(bool isSuccess) {
    if (m_granted) return;
    // Set before any work, so a call that comes in while the reward is being granted returns at
    // once.
    m_granted = true;
    m_adWait.end();
    DataPresenter* store = dataPresenter();
    if (store == nullptr) {
        engine::Log::error("reward dialog: no state store; nothing granted");
        // The caller is told false, since nothing was paid.
        CloseRewardDialog(false);
        return;
    }
    switch (m_reward_item.rewardType) {
    case RewardType::TYPE_OFFLINE_BOX: flyOfflineCoins(isSuccess); break;
    case RewardType::TYPE_DOUBLE_REWARD:
        store->SetDoubleCoinTime(m_double_coin_time);
        CloseRewardDialog(isSuccess);
        break;
    case RewardType::TYPE_AUTO_CONBINE:
        store->SetAutoConbineTime(m_auto_conbine_time);
        CloseRewardDialog(isSuccess);
        break;
    case RewardType::TYPE_UNLOCK_PLACE:
        store->ChangeFirstUserUnlockPlaceStatus();
        // The dialog does not add the seat itself; it pushes this event after the first-use status
        // has changed, and then closes.
        pushEv(EventType::EV_BATTLE_EXEC_ADD_SEAT);
        CloseRewardDialog(isSuccess);
        break;
    }
}

void RewardDialog::flyOfflineCoins(bool isSuccess) {
    const engine::Ref<RewardDialog> self(this);
    // The coins are credited when the flight lands; the dialog stays open meanwhile.
    CallBack2 landed = [self, isSuccess](const std::any&) {
        RewardDialog* dlg = self.get();
        // Closing sets m_closed, so a repeated landing notice credits nothing more.
        if (dlg == nullptr || dlg->m_closed) return;
        if (DataPresenter* store = dataPresenter()) DataPresenter_ConbineCat::AddCatCoin(*store, dlg->m_level_count);
        dlg->CloseRewardDialog(isSuccess);
    };
    ItemFlyEffLayerParam fly;
    // The float is for the flight only, as it holds whole numbers exactly just up to 16777216;
    // 16777217 would become 16777216. The landing credits the integer m_level_count instead.
    fly.amount = static_cast<float>(m_level_count);
    fly.type = ItemType::GOLD;
    fly.flyEndEv = landed;
    GameModule* board = m_game_module.get();
    CatCoinShower* shower = board ? board->GetCoinShower() : nullptr;
    // Without a board, a coin shower or an end place, the target fields keep their defaults and
    // the flight is still requested, because its end callback does the crediting and the closing.
    if (gui::GObject* end = shower ? shower->GetCatCoinEndPlace() : nullptr) {
        const gui::Vec2 p = end->localToGlobal({0, 0});
        fly.targetPos = engine::Vec2(p.x, p.y);
        fly.tranform = engine::Ref<engine::GameObject>(end->displayObject());
    }
    // Without the flight the coins are still the player's.
    ItemFlyEffLayer::Fly(fly);
}

void RewardDialog::CloseRewardDialog(bool buySuccess) {
    if (m_closed) return;
    // Both flags are set before the callback runs: a nested close returns at once, and a late ad
    // payment can no longer grant anything.
    m_closed = true;
    m_granted = true;
    const CallBack2 callback = m_reward_item.closeCallback;
    if (callback) {
        try {
            // The outcome travels as a bool inside std::any, so the receiver has to cast to
            // exactly that type. A std::exception is logged and the dialog still closes.
            callback(std::any(buySuccess));
        } catch (const std::exception& e) {
            engine::Log::error(std::string("reward dialog: the close callback failed: ") + e.what());
        }
    }
    closeDialog();
}

// The status is passed on unchanged: onConfirm sends 1 and onNoThanks sends 2. The two offline
// buttons' handlers do not report through here.
void RewardDialog::ReportClickBtn(int status) {
    switch (m_reward_item.rewardType) {
    case RewardType::TYPE_OFFLINE_BOX: Report::OffLine(status); break;
    case RewardType::TYPE_DOUBLE_REWARD: Report::PopDoubleCoins(status); break;
    case RewardType::TYPE_AUTO_CONBINE: Report::PopAutoMerge(status); break;
    case RewardType::TYPE_UNLOCK_PLACE: Report::Newseat(status); break;
    }
}

}  // namespace catmerge
