// SPDX-License-Identifier: MIT
#include "game/board/coin_shower.h"

#include <cstdio>

#include "engine/log.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/game_module.h"
#include "game/guide/guide.h"

namespace catmerge {

namespace gui = engine::gui;

// ---- CatCoinShower ----

void CatCoinShower::onCreated() {
    gui::GComponent* ui = getFGUI();
    if (ui == nullptr) {
        engine::Log::error("CatCoinShower: not attached to a UI component");
        return;
    }
    UIObj = ui;
    mCoinTxt = dynamic_cast<gui::GTextField*>(ui->getChild("n2"));
    mGainPerSecTxt = dynamic_cast<gui::GTextField*>(ui->getChild("n3"));
    mImageIcon = ui->getChild("n1");
    mEndPoint = ui->getChild("endPoint");
    // Shown once by hand, since the event reports only changes that come after the subscription.
    ShowCoin();
    onEv(EventType::EV_CATCOIN_CHANGE, CallBack2([this](const std::any&) { ShowCoin(); }));
}

void CatCoinShower::inited() {
    // perSecond() needs _gameModule, which GameModule sets after AddComponent has returned;
    // without it the rate is 0.
    UpdatePerGain();
    onEv(EventType::EV_BATTLE_BILLBOARD_CHANGE, CallBack2([this](const std::any&) { UpdatePerGain(); }));
}

std::string CatCoinShower::coinText() const {
    DataPresenter* store = dataPresenter();
    return Utils::FormatCatCoin(store ? DataPresenter_ConbineCat::GetCatCoin(*store) : 0);
}

void CatCoinShower::ShowCoin() {
    if (gui::GTextField* t = mCoinTxt.get()) t->setText(coinText());
}

std::int64_t CatCoinShower::perSecond() const {
    DataPresenter* store = dataPresenter();
    GameModule* board = _gameModule.get();
    if (store == nullptr || board == nullptr) return 0;
    // Empty seats, boxes and the add slot carry ids of 0 or less and produce nothing, so only
    // positive ids are collected.
    std::vector<int> levels;
    for (Seat* s : board->AllSeats())
        if (s->Data().catId > 0) levels.push_back(s->Data().catId);
    // The levels are summed over 3 seconds and divided to a whole number before the scale applies.
    // A sum of 11 gives 3 per second, and 6 with a scale of 2, where scaling first would have
    // given 7.
    return store->GetCatCoinSpeedPerSec(levels, 3) * board->RewardScale;
}

void CatCoinShower::UpdatePerGain() {
    // The text is kept in m_rateText as well, so rateText() answers even when the text field is
    // missing.
    m_rateText = Utils::FormatCatCoin(perSecond()) + "/s";
    if (gui::GTextField* t = mGainPerSecTxt.get()) t->setText(m_rateText);
}

std::string CatCoinShower::rateText() const { return m_rateText; }

// ---- ComplexFuncModule ----

void ComplexFuncModule::onCreated() {
    gui::GComponent* ui = getFGUI();
    if (ui == nullptr) {
        engine::Log::error("ComplexFuncModule: not attached to a UI component");
        return;
    }
    UIObj = ui;
    mDisplayer = dynamic_cast<gui::GLoader*>(ui->getChildByPath("n2.n3"));
    mPrize = dynamic_cast<gui::GTextField*>(ui->getChild("txtPrice"));
    // Starts on the "buy" page. GameModule turns it to "trash" when a drag starts and back when it
    // ends.
    SetTrash(false);
    // A purchase anywhere (the store included) may raise the offered level's
    // price: the button always shows what pressing it charges.
    onEv(EventType::EV_CATCOIN_CHANGE, CallBack2([this](const std::any&) { RefreshPrice(); }));
    if (gui::GObject* button = ui->getChild("n2")) {
        engine::Ref<ComplexFuncModule> self(this);
        button->onClick().set([self] {
            ComplexFuncModule* me = self.get();
            if (me == nullptr) return;
            me->BuyCat();
            if (Guide::IsOpenGuide()) {
                if (DataPresenter* store = dataPresenter(); store && store->GetGuideStep() == 2)
                    pushEv(EventType::EV_GUIDE_CLICK);
            }
        });
    }
}

gui::Controller* ComplexFuncModule::state() const {
    gui::GComponent* ui = UIObj.get();
    return ui ? ui->getController("state") : nullptr;
}

void ComplexFuncModule::SetTrash(bool val) {
    if (gui::Controller* c = state()) c->setSelectedPage(val ? "trash" : "buy");
}

bool ComplexFuncModule::isTrash() const {
    // The page is read back from the controller, so there is no separate flag that could disagree
    // with what is shown.
    gui::Controller* c = state();
    return c && c->selectedPage() == "trash";
}

void ComplexFuncModule::SetBuyCat(int catId) {
    // Must be set before RefreshPrice(), which looks the price up by mCatId.
    mCatId = catId;
    DragonBoneExtent::ChangeSkin(mDisplayer.get(), catId);
    RefreshPrice();
}

void ComplexFuncModule::RefreshPrice() {
    DataPresenter* store = dataPresenter();
    // Without a store the price is blank, not 0, so the button does not seem to offer a free cat.
    m_priceText = store ? Utils::FormatCatCoin(store->GetCatPrice(mCatId)) : std::string();
    if (gui::GTextField* t = mPrize.get()) t->setText(m_priceText);
}

std::string ComplexFuncModule::priceText() const { return m_priceText; }

gui::Rect ComplexFuncModule::globalRect() const {
    gui::GComponent* ui = UIObj.get();
    return ui ? ui->globalBounds() : gui::Rect{};
}

bool ComplexFuncModule::IsPosInSide(const engine::Vec3& pos) const {
    gui::GComponent* ui = UIObj.get();
    if (ui == nullptr) return false;
    // The point is converted into the component's own space first, so width and height can be
    // compared directly. z is ignored.
    const engine::Vec2 local = ui->globalToLocal(engine::Vec2(pos.x, pos.y));
    return local.x >= 0 && local.x <= ui->width() && local.y >= 0 && local.y <= ui->height();
}

gui::GObject* ComplexFuncModule::buyButton() const {
    gui::GComponent* ui = UIObj.get();
    return ui ? ui->getChild("n2") : nullptr;
}

void ComplexFuncModule::BuyCat() {
    // Nothing is charged here. The request goes to GameModule, which checks coins and seats, and
    // the callback runs only after the cat has been placed; on a refusal the offered level stays
    // as it was.
    ParamBuyCat p;
    p.catId = mCatId;
    engine::Ref<ComplexFuncModule> self(this);
    p.callback = [self](const std::any&) {
        ComplexFuncModule* me = self.get();
        if (me == nullptr) return;
        GameModule* board = me->mModule.get();
        DataPresenter* store = dataPresenter();
        if (board == nullptr || store == nullptr) return;
        // By now the bought cat sits on its seat, so it counts towards the highest level from
        // which the next offer is drawn.
        me->SetBuyCat(store->GetBornCatLevel(board->HightestLevelOnBoard()));
    };
    pushEv(EventType::EV_BATTLE_EXEC_FAST_BUY_CAT, p);
}

// ---- DragonBoneExtent ----

std::string DragonBoneExtent::DisplayName(std::string_view slotName, int id) {
    // Sixteen bytes hold any 32-bit int with its sign and the terminator. 12 becomes "0012", while
    // 12345 keeps its five digits.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", id);
    std::string out(slotName);
    out += '_';
    out += digits;
    return out;
}

bool DragonBoneExtent::ChangeSlotSkin(gui::Skeleton& skeleton, std::string_view slotName, int id) {
    // An unknown slot is left alone; only a slot the skeleton has can be hidden further down.
    if (skeleton.slot(slotName) == nullptr) return false;
    if (skeleton.replaceSlotDisplay(slotName, DisplayName(slotName, id))) {
        // Index 0 shows the slot again, which is needed when an earlier skin without this piece
        // had hidden it with -1.
        skeleton.setSlotDisplayIndex(slotName, 0);
        return true;
    }
    // Without hiding, the slot would keep the previous skin's piece: going from level 5 to 7 with
    // no "hat_1_0007" would leave the level-5 hat on.
    skeleton.setSlotDisplayIndex(slotName, -1);
    return false;
}

void DragonBoneExtent::ChangeSkin(gui::GLoader* loader, int skinId) {
    if (loader == nullptr) return;
    // Each skin is a cat level: say which, for a picture without the skeleton's art.
    std::string name = "L" + std::to_string(skinId);
    // The level is checked against the table's range before the lookup, so an id outside 1 to
    // kTopLevel is shown as its number alone.
    if (Player* root = Player::getInstance();
        root && root->configMgr && skinId >= 1 && skinId <= GameModule::kTopLevel) {
        try {
            name += " " + root->configMgr->GetCatConfByLevel(skinId).name;
        } catch (const std::exception&) {
            // A level without a record keeps its number only.
        }
    }
    // Set before the skeleton test, so that a loader without a skeleton still gets the name of its
    // level.
    loader->setContentName(std::move(name));
    gui::Skeleton* sk = loader->skeleton();
    if (sk == nullptr) return;
    // The same number is used for each slot, and the result is ignored: a level may lack some
    // pieces, which are then hidden.
    for (std::string_view slot : kSlots) ChangeSlotSkin(*sk, slot, skinId);
}

}  // namespace catmerge
