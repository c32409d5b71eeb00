// SPDX-License-Identifier: MIT
#include "game/cards/card.h"

#include "common/number_format.h"
#include "engine/gui/controller.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/package.h"
#include "engine/log.h"
#include "framework/app/config_mgr.h"
#include "framework/app/res_mgr.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// The extension is in place before any card cell is built: whoever links the
// cards gets it at start-up.
const bool kRegistered = (Card::registerExtension(), true);

}  // namespace

// Runs at start-up through kRegistered and again from CardModel::onCreated. Each call hands the
// toolkit the same URL and an equivalent factory, so repeating it changes nothing.
void Card::registerExtension() {
    (void)kRegistered;
    gui::UIObjectFactory::setPackageItemExtension(gui::UIPackage::GetItemURL(kPackageName, kCardItem),
                                                  [] { return std::make_unique<Card>(); });
}

// The base class builds the button first, then the parts are looked up by child name. A part that
// is absent or of another type leaves an empty reference, which the other methods test before use.
void Card::constructExtension(const gui::ComponentDef& def) {
    GButton::constructExtension(def);
    _back = engine::Ref<gui::GObject>(getChild("n0"));
    _front = engine::Ref<gui::GLoader>(dynamic_cast<gui::GLoader*>(getChild("icon")));
    tag = engine::Ref<gui::GLoader>(dynamic_cast<gui::GLoader*>(getChild("n5")));
    shake = getTransition("shake");
    rectEffArea = engine::Ref<gui::GGraph>(dynamic_cast<gui::GGraph*>(getChild("n3")));
    frontBg = engine::Ref<gui::GObject>(getChild("n6"));
    frontBg1 = engine::Ref<gui::GObject>(getChild("n10"));
    frontBg2 = engine::Ref<gui::GObject>(getChild("n11"));
    mask = engine::Ref<gui::GObject>(getChild("n7"));
    // A new card lies face down: opened() reads this visibility, so the first Turn opens it.
    if (gui::GLoader* front = _front.get()) front->setVisible(false);
}

void Card::SetPerspective() { m_perspective = true; }

// The open state is not stored; it is the front loader's visibility. A card without a front loader
// therefore always counts as closed.
bool Card::opened() const {
    const gui::GLoader* front = _front.get();
    return front != nullptr && front->visible();
}

// Stops both halves of a turn: the lift and fade tweens on the card itself, and the value tween
// held in m_turn. Dropping the handle makes turning() ignore it.
void Card::killTweens() {
    gui::GTween::kill(this, false);
    if (m_turn) {
        m_turn->kill(false);
        m_turn.reset();
    }
}

// Shows a face at once, without animation. The running turn is stopped first, or its next
// TurnInTween would set the faces again. Badge, backgrounds and rotations stay as they were.
void Card::setOpened(bool value) {
    killTweens();
    if (gui::GLoader* front = _front.get()) front->setVisible(value);
    if (gui::GObject* back = _back.get()) back->setVisible(!value);
}

// The tweens on the card cover the first 0.1 s of a turn, before m_turn exists; m_turn covers the
// spin.
bool Card::turning() const { return gui::GTween::isTweening(this) || (m_turn && m_turn->running()); }

void Card::Turn(CallBack2 turnEndEv) {
    // An ignored call also drops its turnEndEv, so a caller must not wait for it.
    if (turning()) return;
    // The direction is fixed here because opened() changes halfway through the spin.
    m_toOpen = !opened();
    // The toolkit's transitions have no time scale: the shake plays at its own pace.
    if (shake != nullptr) shake->play();
    const float y0 = y();
    const engine::Ref<Card> self(this);
    // The lift takes 0.25 s up and 0.15 s down, 0.4 s in all: a card at y 200 rises to 140 and
    // returns to 200.
    tweenMoveY(y0 - 60, 0.25f)->setEase(gui::EaseType::QuadIn).onComplete([self, y0] {
        if (Card* c = self.get()) c->tweenMoveY(y0, 0.15f);
    });
    // The short fade doubles as a 0.1 s delay before the 0.3 s spin, so the spin ends together
    // with the lift, at 0.4 s.
    tweenFade(1, 0.1f)->onComplete([self, turnEndEv] {
        Card* c = self.get();
        if (c == nullptr) return;
        c->m_turn = gui::GTween::to(0.0f, 180.0f, 0.3f);
        c->m_turn->setEase(gui::EaseType::QuadIn)
            .setTarget(c)
            .onUpdate([self](gui::GTweener& t) {
                if (Card* card = self.get()) card->TurnInTween(t);
            })
            .onComplete([self, turnEndEv] {
                if (Card* card = self.get()) card->onTurnEnd(turnEndEv);
            });
    });
}

// Game id 0 shows n11, 1 shows n10 and 2 shows n6; with another id all three are hidden.
void Card::showFrontBg() {
    gui::GObject* chosen = gameId == 0   ? frontBg2.get()
                           : gameId == 1 ? frontBg1.get()
                           : gameId == 2 ? frontBg.get()
                                         : nullptr;
    for (gui::GObject* bg : {frontBg.get(), frontBg1.get(), frontBg2.get()})
        if (bg != nullptr) bg->setVisible(bg == chosen);
}

// When opening, the back runs from 0 to 180 and the front from -180 to 0; when closing, the roles
// swap. At x = 120 an opening card has back 120 and front -60. The visible face changes only past
// 90, where both are edge-on.
void Card::TurnInTween(gui::GTweener& tweener) {
    const float x = tweener.value().x;
    gui::GLoader* front = _front.get();
    gui::GObject* back = _back.get();
    if (m_toOpen) {
        m_backRotY = x;
        m_frontRotY = x - 180;
        if (x <= 90) return;
        if (front) front->setVisible(true);
        if (back) back->setVisible(false);
        showFrontBg();
        // This branch runs on every update past 90; the visibility test keeps later updates from
        // restarting the flash.
        if (gui::GObject* flash = mask.get(); flash != nullptr && !flash->visible()) {
            const engine::Ref<gui::GObject> ref(flash);
            flash->setAlpha(0);
            flash->tweenFade(1, 0.2f)->onComplete([ref] {
                if (gui::GObject* m = ref.get()) m->tweenFade(0, 0.4f);
            });
            flash->setVisible(true);
        }
        return;
    }
    m_backRotY = x - 180;
    m_frontRotY = x;
    if (x <= 90) return;
    if (front) front->setVisible(false);
    if (back) back->setVisible(true);
    // The badge and backgrounds belong to the front, so they go when the back appears.
    for (gui::GObject* o : {static_cast<gui::GObject*>(tag.get()), frontBg.get(), frontBg1.get(), frontBg2.get()})
        if (o != nullptr) o->setVisible(false);
}

// Only an opening gets the badge and sparkle. The callback follows in either direction and does
// not wait for the badge's own tweens.
void Card::onTurnEnd(CallBack2 turnEndEv) {
    m_turn.reset();
    if (opened()) {
        if (gui::GLoader* badge = tag.get()) {
            badge->setAlpha(0);
            badge->setVisible(true);
            badge->setScale(3, 3);
            badge->tweenFade(1, 0.3f);
            const engine::Ref<gui::GLoader> ref(badge);
            badge->tweenScale({0.75f, 0.75f}, 0.2f)->setEase(gui::EaseType::QuadOut).onComplete([ref] {
                if (gui::GLoader* b = ref.get()) b->tweenScale({1, 1}, 0.05f)->setEase(gui::EaseType::QuadOut);
            });
        }
        if (engine::GameObject* fx = ResMgr::generate(kEffectTemplate)) {
            m_effect = engine::Ref<engine::GameObject>(fx);
            if (gui::GGraph* area = rectEffArea.get()) area->setNativeObject(fx);
        }
    }
    if (turnEndEv) turnEndEv(std::any{});
}

// ---- CardModel ----

void CardModel::onCreated() {
    Card::registerExtension();
    doInit();
}

// Binds the card and the amount field of the list cell this node sits on. Failures are logged, not
// thrown; the references then stay empty and the other methods skip the absent part.
void CardModel::doInit() {
    gui::GObject* owner = gui::GObject::fromDisplayObject(&gameObject());
    auto* cell = owner ? owner->as<gui::GComponent>() : nullptr;
    if (cell == nullptr) {
        engine::Log::error("CardModel: not on a card cell");
        return;
    }
    auto* c = dynamic_cast<Card*>(cell->getChild("n0"));
    if (c == nullptr) engine::Log::error("CardModel: the cell's child n0 is no card");
    card = engine::Ref<Card>(c);
    rewardAmountComp = engine::Ref<gui::GComponent>(dynamic_cast<gui::GComponent*>(cell->getChild("n1")));
}

// Set this before the card opens: the background is chosen from the card's copy during the second
// half of the opening turn.
void CardModel::setGameId(int id) {
    gameId = id;
    if (Card* c = card.get()) c->gameId = id;
}

// The icon and the amount are filled independently, so a cell without a card still shows its
// amount. A fragment uses page "fragment" and field n1, another item page "item" and field n2.
void CardModel::setData(const Item& itemdata, bool isFragment) {
    if (Card* c = card.get()) {
        const ConfigMgr* cfg = config();
        const ItemConfig* rec = cfg ? cfg->getItemConfByType(itemdata.type) : nullptr;
        if (rec == nullptr) engine::Log::error("CardModel: no item record for type " + std::to_string(itemdata.type));
        if (gui::GObject* icon = c->getChild("icon")) icon->setIcon("ui://Common/" + (rec ? rec->icon : std::string()));
    }
    gui::GComponent* amount = rewardAmountComp.get();
    if (amount == nullptr) return;
    const std::string text = floatText(itemdata.amount);
    if (gui::Controller* type = amount->getController("type")) type->setSelectedPage(isFragment ? "fragment" : "item");
    if (gui::GObject* field = amount->getChild(isFragment ? "n1" : "n2")) field->setText(text);
}

// Without a card nothing turns and turnEndEv is not called.
void CardModel::Turn(CallBack2 turnEndEv) {
    if (Card* c = card.get()) c->Turn(std::move(turnEndEv));
}

void CardModel::ShowOrHideCard(bool show) {
    if (Card* c = card.get()) c->setVisible(show);
}

void CardModel::ShowOrHideAmount(bool show) {
    if (gui::GComponent* a = rewardAmountComp.get()) a->setVisible(show);
}

}  // namespace catmerge
