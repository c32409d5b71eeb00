// SPDX-License-Identifier: MIT
#include "game/dialogs/com_reward2_dialog.h"

#include <stdexcept>

#include "engine/gui/glist.h"
#include "engine/gui/text.h"
#include "engine/log.h"
#include "framework/state/data_presenter.h"
#include "game/cards/card.h"
#include "game/main/fly_eff.h"
#include "platform/ads/ab_ctl.h"
#include "platform/ads/ab_presenter.h"
#include "platform/ads/ad_type.h"
#include "platform/analytics/report.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Flight i starts (i + kFlightFirst) * kFlightStep seconds after the grant: 0.3 s, 0.5 s, 0.7 s
// for the first three cards.
constexpr float kFlightStep = 0.2f;
constexpr float kFlightFirst = 1.5f;
// Seconds the claim button stays locked after the last card has begun to turn.
constexpr float kClaimSlack = 0.6f;
constexpr float kFadeIn = 0.3f;

// The timers of different dialogs must not cancel each other's reveal.
std::string revealTimerName(const void* dialog) {
    // The address tells apart dialogs that are alive at the same time.
    return "comReward2Reveal:" + std::to_string(reinterpret_cast<std::uintptr_t>(dialog));
}

// A null component or a path that leads nowhere is skipped without an error.
void setTextAt(gui::GComponent* ui, const char* path, const std::string& text) {
    if (gui::GObject* obj = ui ? ui->getChildByPath(path) : nullptr) obj->setText(text);
}

}  // namespace

void ComReward2Dialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    // The cast needs exactly this type; anything else throws before any package is loaded.
    const auto* item = std::any_cast<ComReward2Item>(&param);
    if (item == nullptr) throw std::invalid_argument("combined reward dialog: the parameter is no ComReward2Item");

    loadModule(kCommonPackagePath);
    loadModule(kCardPackagePath);
    Card::registerExtension();
    gui::GComponent* ui = boundUI("Common", "RewardDialog2");
    if (ui == nullptr) throw std::runtime_error("the combined reward component 'Common/RewardDialog2' is missing");
    if (UIWindow* win = m_window.get()) win->setName("ComReward2Dialog");
    AudioPlayEff("chengjiu", 1);
    if (gui::GObject* n0 = ui->getChild("n0")) n0->setVisible(false);
    if (gui::GObject* n16 = ui->getChild("n16")) n16->setVisible(false);
    cards.clear();
    // Kept in a member because grant() cancels the timer by this name.
    m_revealTimer = revealTimerName(this);

    const engine::Ref<ComReward2Dialog> self(this);
    if (gui::Transition* t1 = ui->getTransition("t1")) {
        // The callback runs later, so it goes through the reference and stops if the dialog has
        // gone by then.
        t1->play([self] {
            ComReward2Dialog* dlg = self.get();
            if (dlg == nullptr) return;
            dlg->RenderBanner("comTitle.banner");
            // The panel's controls fade in with the opening, not before it.
            for (const char* name : {"btnGet", "m_closeTxt", "n18"})
                if (gui::GObject* obj = dlg->getChild(name)) obj->tweenFade(1, kFadeIn);
        });
    }

    // Copied, so the claim, the cell renderer and the close callback do not depend on the opener's
    // parameter. It must be set before the list is filled, as renderCell reads it.
    data = *item;
    if (data.flyEv == EventType::EV_REWARD_QIPAN) Report::dragonRewardDialogShow(false, 3);
    m_closeCallback = data.closeCallFunc;
    m_showTag = data.showTag;
    m_firstShowTag = data.showTag;

    ABPresenter* pacing = abPresenter();
    ab = std::make_shared<ABSpecialCtl>(pacing, pacing ? pacing->commonAdCtg.itemFragment : std::nullopt,
                                        ABType::ITEM_FRAGMENT);

    DataPresenter* store = dataPresenter();
    // Decides the claim path: with this tag onClaim asks for an interstitial and grants at once,
    // otherwise the items wait for a rewarded ad to complete.
    interAdReward = m_showTag == ComRewardShowTag::ITEM_FRAGMENT;
    // Needs the same tag, so it is true only where interAdReward is too, and only while the
    // first-chest flag is unset. The flag is read here and set at the end of doInit, in that
    // order.
    noAdReward = ab->FirstNoRewardAd() && m_showTag == ComRewardShowTag::ITEM_FRAGMENT && store != nullptr &&
                 !store->getIsFirstChest();

    gui::GObject* listObj = ui->getChild("n17");
    m_reward_list = engine::Ref<gui::GList>(listObj ? listObj->as<gui::GList>() : nullptr);
    if (gui::GList* list = m_reward_list.get()) {
        if (data.items.size() == 1) list->setScale(1.2f, 1.2f);
        list->setItemRenderer([this](int index, gui::GObject* cell) { renderCell(index, cell); });
        // Filling the list runs renderCell, which appends to cards; that is why cards was cleared
        // earlier.
        list->setNumItems(static_cast<int>(data.items.size()));
    } else {
        engine::Log::error("combined reward dialog: no list 'n17'");
    }

    m_returnTxt = engine::Ref<gui::GObject>(ui->getChild("m_closeTxt"));
    if (gui::GObject* decline = m_returnTxt.get()) {
        // Hidden at first. The timer below shows it after kDeclineDelay, but not for the fragment
        // tag, where the text stays hidden.
        decline->setVisible(false);
        decline->onClick().add([this] { onDecline(); });
        if (!interAdReward && !noAdReward)
            doDelayCallBack(
                kDeclineDelay,
                [this](const std::any&) {
                    // Text that has been made untouchable in the meantime is not brought back.
                    if (gui::GObject* d = m_returnTxt.get(); d && d->touchable()) d->setVisible(true);
                },
                m_revealTimer, this);
    }

    gui::GObject* getObj = ui->getChild("btnGet");
    m_get = engine::Ref<gui::GButton>(getObj ? getObj->as<gui::GButton>() : nullptr);
    if (gui::GButton* get = m_get.get()) get->onClick().add([this] { onClaim(); });

    // These names must match the list in the t1 callback, which fades the same controls back in.
    for (const char* name : {"btnGet", "m_closeTxt", "n18"})
        if (gui::GObject* obj = ui->getChild(name)) obj->setAlpha(0);
    setTextAt(ui, "comTitle.title", getLanguageStr("congratulation_get"));
    setTextAt(ui, "comTitle.subTitle", "[" + getLanguageStr("congratulation") + "]");
    if (auto* declineText = m_returnTxt ? m_returnTxt->as<gui::GTextField>() : nullptr)
        setLgObj(declineText, "thankyou");
    if (gui::GButton* get = m_get.get()) {
        const std::string getText = getLanguageStr("get");
        // Both captions are set, so the text is right whichever adType page the button shows.
        setTextAt(get, "title", getText);
        setTextAt(get, "interTitle", getText);
        if (interAdReward || noAdReward)
            if (gui::Controller* adType = get->getController("adType")) adType->setSelectedPage("inter");
        // Locked until the cards have been dealt. With three items the last card starts turning at
        // 3 * kDealStep, and the button opens kClaimSlack (0.6 s) after that.
        get->setTouchable(false);
        const float unlock = static_cast<float>(data.items.size()) * kDealStep + kClaimSlack;
        const engine::Ref<gui::GButton> ref(get);
        doDelayCallBack(
            unlock,
            [ref](const std::any&) {
                if (gui::GButton* b = ref.get()) b->setTouchable(true);
            },
            "default", this);
    }
    // Spent on opening, not on claiming: a player who leaves without claiming has used the first
    // chest too.
    if (noAdReward && store != nullptr) store->setIsFirstChest(true);
}

// Puts a card into the list cell and schedules its turn. It relies on data and on the card
// package, both of which doInit prepares before filling the list.
void ComReward2Dialog::renderCell(int index, gui::GObject* cell) {
    if (cell == nullptr || index < 0 || index >= static_cast<int>(data.items.size())) return;
    engine::GameObject* go = cell->displayObject();
    if (go == nullptr) return;
    CardModel* model = go->GetComponent<CardModel>();
    // A cell rendered again keeps its model, and doInit runs only for a model that has no card
    // yet.
    if (model == nullptr) model = go->AddComponent<CardModel>();
    if (!model->card) model->doInit();
    // grant() pairs cards[i] with data.items[i], which holds as long as the cells are rendered
    // once each and in index order.
    cards.emplace_back(model->GetCardObj());
    model->setData(data.items[static_cast<std::size_t>(index)], data.isFragment);
    // The amount stays hidden until the card has turned; the turn's callback shows it.
    model->ShowOrHideAmount(false);

    const engine::Ref<CardModel> ref(model);
    const engine::Ref<gui::GObject> cellRef(cell);
    // Cards turn one after another: index 0 after one kDealStep, index 1 after two. The unlock
    // time of the claim button is built on the same step.
    doDelayCallBack(
        static_cast<float>(index + 1) * kDealStep,
        [ref, cellRef](const std::any&) {
            CardModel* m = ref.get();
            if (m == nullptr) return;
            // The walking-light shader of the icon is a look the toolkit stand-in does not draw.
            m->Turn([ref](const std::any&) {
                if (CardModel* done = ref.get()) done->ShowOrHideAmount(true);
            });
        },
        "default", this);
}

// Has two paths. The interstitial one pays whatever becomes of the ad; the rewarded one pays in
// the ad's first callback and leaves the dialog open otherwise, so the player can try again or
// decline.
void ComReward2Dialog::onClaim() {
    if (m_granted || m_closing) return;
    AudioAnNiu();
    const bool board = data.flyEv == EventType::EV_REWARD_QIPAN;
    auto reportClaim = [board] {
        if (board)
            Report::dragonRewardDialog(false, 1);
        else
            Report::PropsGame(1);
    };
    if (interAdReward) {
        PlayAdInters(
            ADType::INTER_CHEST, [](const std::any&) { Report::achieveDialogAd(false, 2); },
            [](const std::any&) { Report::achieveDialogAd(false, 0); },
            [](const std::any&) { Report::achieveDialogAd(false, 1); }, ab);
        // Outside the ad callbacks on purpose: those only report. reportClaim holds its own copy
        // of board, so it may run after grant() has closed the dialog.
        grant();
        reportClaim();
        return;
    }
    reportClaim();
    const engine::Ref<ComReward2Dialog> self(this);
    PlayAdReward(
        ADType::GET_REWARD, ab,
        [self, board](const std::any&) {
            // The ad can complete after the dialog has closed or has already paid; it then neither
            // reports nor grants.
            ComReward2Dialog* dlg = self.get();
            if (dlg == nullptr || dlg->m_granted || dlg->m_closing) return;
            if (board)
                Report::achieveDialogAd(false, 2);
            else
                Report::PropsGame(6);
            dlg->grant();
        },
        [board](const std::any&) {
            if (board)
                Report::achieveDialogAd(false, 0);
            else
                Report::PropsGame(4);
        },
        [board](const std::any&) {
            if (board)
                Report::achieveDialogAd(false, 1);
            else
                Report::PropsGame(5);
        });
}

// Closes without crediting an item. The close does not wait for the interstitial, whose outcome is
// only reported.
void ComReward2Dialog::onDecline() {
    if (m_granted || m_closing) return;
    AudioAnNiu();
    const bool board = data.flyEv == EventType::EV_REWARD_QIPAN;
    if (board)
        Report::dragonRewardDialog(false, 2);
    else
        Report::PropsGame(3);
    // Builds a reporting callback that holds values and no dialog, so it can run after the close.
    // Off the board, tags 0, 1 and 2 become codes 4, 5 and 6, the ones the rewarded claim reports.
    auto step = [board](int tag) {
        return CallBack2([board, tag](const std::any&) {
            if (board)
                Report::combineDialogNoThanksAd(false, tag);
            else
                Report::PropsGame(4 + tag);
        });
    };
    PlayAdInters(ADType::CHEST_NO_THANKS, step(2), step(0), step(1), ab);
    closeDialog();
}

// Pays out once and closes. With flyItem each item goes out as a delayed event and this method
// leaves the store alone; otherwise the amounts are credited here directly.
void ComReward2Dialog::grant() {
    if (m_granted || m_closing) return;
    m_granted = true;
    // Keeps the decline text from appearing once the reward is taken.
    removeDelayCallBack(m_revealTimer);
    if (data.flyItem) {
        // Tells DestorySelf to take the cards out of the list before the dialog is torn down.
        flyCard = true;
        for (std::size_t i = 0; i < data.items.size(); ++i) {
            GiftData gift;
            gift.item = Item{data.items[i].type, {}, {}, data.items[i].amount};
            // With fewer cards than items the gift is still sent, just without an object.
            gui::GObject* card = i < cards.size() ? cards[i].get() : nullptr;
            gift.itemObj = engine::Ref<gui::GObject>(card);
            if (m_showTag == ComRewardShowTag::CLAIM_ITEM_FRAGMENT) {
                gift.tag = -1;
            } else {
                gift.tag = -2;
                if (card != nullptr) {
                    // The centre of the card on screen, measured now while it still sits in its
                    // cell. A card at (100, 200), 80 x 120 in size and scaled by 1.5, gives (160,
                    // 290).
                    const gui::Vec2 origin = card->localToGlobal({0, 0});
                    gift.pos = engine::Vec3(origin.x + card->width() * card->scaleX() * 0.5f,
                                            origin.y + card->height() * card->scaleY() * 0.5f, 0);
                }
            }
            // Copied for the delayed callback, which must not touch the dialog's data.
            const EventType flyEv = data.flyEv;
            // No owner: the flights go on after the dialog has closed.
            doDelayCallBack((static_cast<float>(i) + kFlightFirst) * kFlightStep,
                            [flyEv, gift](const std::any&) { pushEv(flyEv, gift); }, "default");
        }
    } else if (DataPresenter* store = dataPresenter()) {
        for (const Item& it : data.items) store->AddItemDataByType(it.type, it.amount);
    }
    closeDialog();
}

// The opener's callback runs here, at the start of closing, not on destruction. m_closing is set
// first, so a callback that closes the dialog again returns at once, and a later claim or decline
// does nothing.
void ComReward2Dialog::closeDialog() {
    if (m_closing) return;
    m_closing = true;
    if (m_closeCallback) {
        try {
            // A standard exception from the opener is logged and goes no further, so the dialog
            // still closes.
            m_closeCallback(std::any());
        } catch (const std::exception& e) {
            engine::Log::error(std::string("combined reward dialog: the close callback failed: ") + e.what());
        }
    }
    GDialog::closeDialog();
}

void ComReward2Dialog::DestorySelf() {
    // Flights may still be using the cards, so these are detached before the base class destroys
    // the list. Without flights they go down with the dialog.
    if (flyCard) {
        gui::GList* list = m_reward_list.get();
        for (const auto& ref : cards) {
            gui::GObject* card = ref.get();
            gui::GComponent* cell = card ? card->parent() : nullptr;
            // Detaches a card only if it still sits in a cell of this list; one that has been
            // moved to another parent is left there.
            if (list != nullptr && cell != nullptr && cell->parent() == list) card->removeFromParent();
        }
    }
    GDialog::DestorySelf();
}

}  // namespace catmerge
