// SPDX-License-Identifier: MIT
#include "game/board/game_module.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "common/json_fields.h"
#include "common/wall_time.h"
#include "engine/engine.h"
#include "engine/gui/panel.h"
#include "engine/log.h"
#include "framework/node/event_type.h"
#include "framework/node/records.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/ui/ui_layer.h"
#include "framework/ui/ui_pool.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/params.h"
#include "game/dialogs/reward_dialog.h"
#include "game/dialogs/setting_dialog.h"
#include "game/guide/guide.h"
#include "game/guide/new_people_guide.h"
#include "platform/analytics/report.h"
#include "platform/glue/sdk_game_module.h"

namespace catmerge {

namespace gui = engine::gui;

// ---- SeatData ----

std::string SeatData::toJson() const {
    // The names must match the ones fromJson reads. The id is stored too, but SeatRenderer
    // replaces it with the index of the cell on load.
    nlohmann::ordered_json j;
    j["id"] = id;
    j["catId"] = catId;
    j["from"] = from;
    j["remainCD"] = remainCD;
    return j.dump();
}

bool SeatData::fromJson(const std::string& text, SeatData& out) {
    if (text.empty()) return false;
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::error("seat record is not a JSON object: a new record replaces it");
        return false;
    }
    // Filled separately from out, so a record that fails halfway does not leave the caller with a
    // mix of old and new members.
    SeatData d;
    try {
        json_fields::read(j, "id", d.id);
        json_fields::read(j, "catId", d.catId);
        json_fields::read(j, "from", d.from);
        json_fields::read(j, "remainCD", d.remainCD);
    } catch (const json_fields::JsonFieldError& e) {
        engine::Log::error(std::string("seat record has a member of the wrong type: ") + e.what());
        return false;
    }
    // kBox is the lowest code accepted and kTopLevel the highest. Where the generator's record has
    // an odd id replaced by 0, a seat with one loses its whole record, and SeatRenderer then
    // builds a new one.
    if (d.catId < SeatData::kBox || d.catId > GameModule::kTopLevel) {
        engine::Log::error("seat record holds an unknown catId " + std::to_string(d.catId));
        return false;
    }
    out = d;
    return true;
}

// ---- Seat ----

gui::Transition* Seat::transition(std::string_view name) const {
    // Gives null when the cell is gone or has no such transition, so callers test the result
    // before playing it.
    gui::GComponent* cell = UIObj.get();
    return cell ? cell->getTransition(name) : nullptr;
}

gui::Controller* Seat::controller(std::string_view name) const {
    gui::GComponent* cell = UIObj.get();
    return cell ? cell->getController(name) : nullptr;
}

void Seat::onCreated() {
    gui::GComponent* cell = getFGUI();
    if (cell == nullptr) {
        engine::Log::error("Seat: not attached to a cell of the board list");
        return;
    }
    UIObj = cell;
    if (gui::GObject* node = cell->getChild("n0")) {
        mCatNode = node;
        // The resting place is remembered because touchMove shifts this node and touchEnd has to
        // put it back.
        mCatOrgPos = engine::Vec3(node->x(), node->y(), 0);
        if (auto* c = node->as<gui::GComponent>()) mCatDisplayer = dynamic_cast<gui::GLoader*>(c->getChild("n1"));
    }
    mShadowCatDisplayer = dynamic_cast<gui::GLoader*>(cell->getChildByPath("shadow.n1"));
    mLevelTxt = dynamic_cast<gui::GTextField*>(cell->getChild("levelTxt"));
    mGoldTtx = dynamic_cast<gui::GTextField*>(cell->getChildByPath("gold.n1"));
    // The handlers share this reference and test it on each event, since the cell's handlers may
    // still be called after the seat has gone.
    engine::Ref<Seat> self(this);
    if (gui::GObject* drager = cell->getChild("drager")) {
        mDrager = drager;
        drager->onTouchBegin().set([self](gui::EventContext& ctx) {
            // The touch is captured only when a drag has really begun, so that later moves and the
            // release reach this seat even outside its cell.
            if (Seat* s = self.get(); s && s->touchBegin()) ctx.captureTouch();
        });
        drager->onTouchMove().set([self](gui::EventContext& ctx) {
            if (Seat* s = self.get()) s->touchMove(engine::Vec3(ctx.position.x, ctx.position.y, 0));
        });
        drager->onTouchEnd().set([self](gui::EventContext& ctx) {
            if (Seat* s = self.get()) s->touchEnd(engine::Vec3(ctx.position.x, ctx.position.y, 0));
        });
    }
    if (gui::GObject* add = cell->getChild("n3"))
        add->onClick().set([self] {
            if (Seat* s = self.get()) s->AddSeat();
        });
    if (gui::GObject* box = cell->getChild("n8"))
        box->onClick().set([self] {
            if (Seat* s = self.get()) s->openBoxClick();
        });
    if (gui::GLoader* cat = mCatDisplayer.get()) cat->setAnimation("cat1", -1);
    if (gui::GLoader* shadow = mShadowCatDisplayer.get()) shadow->tweenFade(0.5f, 0.01f);
}

void Seat::Update() {
    if (auto* e = engine::Engine::current()) produce(e->time().deltaTime);
}

void Seat::SetData(const SeatData& data) {
    // Record, picture and saved text change together here, so a change made through SetData is on
    // disk at once. No event goes out: callers push EV_BATTLE_BILLBOARD_CHANGE themselves where
    // the board's contents change.
    m_data = data;
    UpdateSeatState();
    Save();
}

void Seat::UpdateSeatState() {
    gui::Controller* state = controller("state");
    gui::GObject* drager = mDrager.get();
    const int catId = m_data.catId;
    if (catId <= 0) {
        if (state)
            state->setSelectedPage(catId == SeatData::kBox ? "box" : catId == SeatData::kAddSlot ? "add" : "empty");
        // Only a seat with a cat can start a drag, so the drag area is switched off for empty
        // seats, boxes and the add slot.
        if (drager) drager->setTouchable(false);
        return;
    }
    if (state) state->setSelectedPage("cat");
    if (drager) drager->setTouchable(true);
    if (gui::GTextField* t = mLevelTxt.get()) t->setText(std::to_string(catId));
    DragonBoneExtent::ChangeSkin(mCatDisplayer.get(), catId);
    DragonBoneExtent::ChangeSkin(mShadowCatDisplayer.get(), catId);
}

std::string Seat::statePage() const {
    gui::Controller* state = controller("state");
    return state ? state->selectedPage() : std::string();
}

void Seat::Save() {
    // The record is stored under m_data.id, so the id has to be right before the first save;
    // SeatRenderer sets it ahead of SetData.
    if (auto* store = dataPresenter()) DataPresenter_ConbineCat::SaveSeatData(*store, m_data.id, m_data.toJson());
}

BoardRect Seat::globalRect() const {
    gui::GComponent* cell = UIObj.get();
    if (cell == nullptr) return BoardRect{-1, -1, 0, 0};
    const engine::Rect r = cell->globalBounds();
    return BoardRect{r.x, r.y, r.width, r.height};
}

namespace {

bool insideLocal(gui::GObject* obj, const engine::Vec3& pos) {
    if (obj == nullptr) return false;
    const engine::Vec2 local = obj->globalToLocal(engine::Vec2(pos.x, pos.y));
    return local.x >= 0 && local.x <= obj->width() && local.y >= 0 && local.y <= obj->height();
}

}  // namespace

bool Seat::CanCobine(const engine::Vec3& pos, int otherCatId) const {
    // Rejects boxes and the add slot (negative) and a cat of the top level, which has no next
    // level to become. An empty seat passes this line but never matches, since ConbineCat asks
    // only for ids above 0.
    if (m_data.catId < 0 || m_data.catId > GameModule::kTopLevel - 1) return false;
    return otherCatId == m_data.catId && insideLocal(UIObj.get(), pos);
}

bool Seat::IsPosInSide(const engine::Vec3& pos) const {
    // Boxes and the add slot take no drop. An empty seat has id 0 and does, which is how a cat is
    // moved to a free place.
    if (m_data.catId < 0) return false;
    return insideLocal(UIObj.get(), pos);
}

void Seat::ExecLightAni(int status) {
    gui::Transition* light = transition("light");
    if (status == 1) {
        if (light) light->play(-1, 0);
        return;
    }
    // Every status other than 1 means off. The glow is hidden as well, because a stopped
    // transition could leave it visible at the point it had reached.
    if (light) light->stop(true, false);
    if (gui::GComponent* cell = UIObj.get())
        if (gui::GObject* glow = cell->getChild("n10")) glow->setVisible(false);
}

bool Seat::lightPlaying() const {
    gui::Transition* light = transition("light");
    return light && light->playing();
}

void Seat::ExecNewAni() {
    if (gui::Transition* t = transition("new")) t->play();
}

void Seat::ExecAppearAni() {
    if (gui::Transition* t = transition("appear")) t->play();
}

void Seat::RunShowUpAni() {
    gui::GComponent* cell = UIObj.get();
    catmerge::UIPool* pool = UIPool();
    if (cell == nullptr || pool == nullptr) return;
    // The effect is borrowed from the pool and must go back on every path: at once when it has no
    // transition to play, otherwise from the callback when the transition ends.
    gui::GObject* smog = pool->pop<GNode>("effect", "smog");
    if (smog == nullptr) return;
    cell->addChild(smog);
    smog->setPivot(0.5f, 0.5f, true);
    smog->setPosition(100, 100);
    engine::Ref<gui::GObject> ref(smog);
    auto* comp = smog->as<gui::GComponent>();
    gui::Transition* t0 = comp ? comp->getTransition("t0") : nullptr;
    if (t0 == nullptr) {
        pool->push(smog);
        return;
    }
    t0->play([ref] {
        if (gui::GObject* obj = ref.get())
            if (catmerge::UIPool* p = UIPool()) p->push(obj);
    });
}

void Seat::AddSeat() {
    RewardItem item;
    // This only opens the dialog. The seat itself is added when EV_BATTLE_EXEC_ADD_SEAT reaches
    // GameModule.
    item.rewardType = RewardType::TYPE_UNLOCK_PLACE;
    item.closeCallback = [](const std::any&) {};
    openDialog<RewardDialog>(item, true, true, "default");
}

void Seat::produce(float dt) {
    if (m_data.catId <= 0) return;
    m_data.remainCD -= dt;
    if (m_data.remainCD > 0) return;
    // The cooldown restarts at the full interval and the overshoot is dropped, so one call pays at
    // most once however long the frame. With 0.25 s left and a step of 1 s the seat pays once, not
    // for the extra 0.75 s.
    m_data.remainCD = kProduceInterval;
    auto* store = dataPresenter();
    if (!store) return;
    // Saved with the tick, so that a restart right after it cannot pay it twice.
    Save();
    if (gui::Transition* t0 = transition("t0")) t0->play();
    GameModule* board = _gameModule.get();
    const int scale = board ? board->RewardScale : 1;
    // The scale is 1, or 2 while the double reward is on. It is read at each payment, so a change
    // takes effect with the next tick of a cat already seated.
    const std::int64_t amount = store->GetCatProduce(m_data.catId) * scale;
    DataPresenter_ConbineCat::AddCatCoin(*store, amount);
    m_goldText = "+" + Utils::FormatCatCoin(amount);
    if (gui::GTextField* t = mGoldTtx.get()) t->setText(m_goldText);
}

bool Seat::touchBegin() {
    // A second touch during a drag is refused, so one drag cannot be started twice on the same
    // seat.
    if (!canDrag || m_data.catId <= 0 || isUserDrag) return false;
    isUserDrag = true;
    pushEv(EventType::EV_BATTLE_START_DRAG_CAT, m_data);
    if (gui::Controller* c = controller("isDraging")) c->setSelectedPage("drag");
    return true;
}

void Seat::touchMove(const engine::Vec3& pos) {
    if (!isUserDrag) return;
    gui::GObject* node = mCatNode.get();
    if (node == nullptr || node->parent() == nullptr) return;
    // The picture is set off from the finger along y by half its width. The point is then
    // converted to the parent's space, because a position is relative to the parent.
    const engine::Vec2 global(pos.x, pos.y + node->width() / 2);
    node->setPosition(node->parent()->globalToLocal(global));
}

void Seat::touchEnd(const engine::Vec3& pos) {
    if (!isUserDrag) return;
    // The drag is closed and the picture put back before the event goes out. A drop exchanges the
    // records of seats, not their cells, so the picture belongs in its own cell whatever the
    // outcome.
    isUserDrag = false;
    if (gui::GObject* node = mCatNode.get()) node->setPosition(mCatOrgPos.x, mCatOrgPos.y);
    // The drop may end this seat's board (a scene change); keep the seat weakly.
    engine::Ref<Seat> self(this);
    pushEv(EventType::EV_BATTLE_END_DRAG_CAT, DragData{engine::Vec3(pos.x, pos.y, 0), m_data});
    if (Seat* s = self.get())
        if (gui::Controller* c = s->controller("isDraging")) c->setSelectedPage("isDraging");
}

void Seat::openBoxClick() {
    // The click only asks for the opening; OpenBox checks the seat again and changes its record.
    if (m_data.catId != SeatData::kBox) return;
    AudioPlayEff("sound/tanchuang5", 1.0f);
    pushEv(EventType::EV_BATTLE_EXEC_OPEN_BOX, ParamOpenBox{m_data.id});
}

// ---- GameModule ----

std::string describeBuyResult(GameModule::BuyResult r) {
    switch (r) {
    case GameModule::BuyResult::Bought: return "bought";
    case GameModule::BuyResult::NoCoins: return "no_coins";
    case GameModule::BuyResult::NoSeat: return "no_seat";
    case GameModule::BuyResult::NeedSeat: return "need_seat";
    }
    return "unknown";
}

GameModule::GameModule() {
    // InvokeRepeating and Invoke in inited() call these methods by name, so the strings here and
    // there have to stay the same.
    exposeMethod("SaveAll", [this] { SaveAll(); });
    exposeMethod("EnterGame", [this] { EnterGame(); });
}

void GameModule::playSound(const std::string& name) { AudioPlayEff("sound/" + name, 1.0f); }

std::int64_t GameModule::nowSeconds() { return Utils::CurrentTimestamp(); }

void GameModule::lifeBegin() {
    // Idle time for the merge hint is counted from here, so the first hint needs a full
    // kWaitCombineToTip seconds without a merge.
    m_combine_tip_time = nowSeconds();
    m_combine_time = m_combine_tip_time;
    gui::UIConfig::depthSupportForPaintingMode = true;
    Report::EntryHome();
    sdkGameModule = GetComponent<SdkGameModule>();
    // The board's own package, before the screen builds the panel that holds its part.
    loadModule(kPackagePath);
    // The screen may attach its panel only in its own inited: then the board binds in its inited.
    bindPanel(true);
}

bool GameModule::bindPanel(bool quiet) {
    // lifeBegin tries quietly and inited tries again. This test stops a second success from adding
    // the generator, button and coin components twice.
    if (m_bound) return true;
    // The panel's root: the screen's package component when a node on this
    // object attached one, else the UI panel's own component.
    gui::GComponent* panelRoot = nullptr;
    // The first node that holds a panel wins; the UI panel component is used only when none does.
    for (GNode* node : gameObject().GetComponents<GNode>()) {
        if (node->m_panel) {
            panelRoot = node->m_panel.get();
            break;
        }
    }
    if (panelRoot == nullptr)
        if (auto* uiPanel = GetComponent<gui::UIPanel>()) panelRoot = uiPanel->createUI();
    auto* root = panelRoot ? dynamic_cast<gui::GComponent*>(panelRoot->getChild("n0")) : nullptr;
    // The board part may come wrapped in one more component of its own "n0".
    if (root != nullptr && root->getChild("n42") == nullptr)
        if (auto* inner = dynamic_cast<gui::GComponent*>(root->getChild("n0")); inner && inner->getChild("n42"))
            root = inner;
    auto* billboard = root ? dynamic_cast<gui::GComponent*>(root->getChild("n42")) : nullptr;
    auto* list = billboard ? dynamic_cast<gui::GList*>(billboard->getChild("n0")) : nullptr;
    // No member has been set up to this point, so a failed first attempt leaves the next one free
    // to start over. Only the attempt from inited logs the failure.
    if (list == nullptr) {
        if (!quiet) engine::Log::error("GameModule: the panel has no board (n0.n42.n0)");
        return false;
    }
    mRoot = root;
    AdjustPanel(panelRoot, root);
    mBillboard = billboard;
    mShowBoard = list;
    if (gui::GObject* gen = root->getChild("n41"))
        if (engine::GameObject* go = gen->displayObject()) mCatGenerator = go->AddComponent<CatGenerator>();
    if (gui::GObject* buy = root->getChild("n43"))
        if (engine::GameObject* go = buy->displayObject()) {
            // mModule has to be set for the button to move on to a new offer: its purchase
            // callback gives up when it has no board.
            mComplex = go->AddComponent<ComplexFuncModule>();
            mComplex->mModule = this;
        }
    if (gui::GObject* coin = root->getChild("catcoinShower"))
        if (engine::GameObject* go = coin->displayObject()) {
            mCatCoin = go->AddComponent<CatCoinShower>();
            mCatCoin->_gameModule = this;
        }
    finger = root->getChild("finger");
    m_bound = true;
    return true;
}

void GameModule::setItemCount(int count) {
    gui::GList* list = mShowBoard.get();
    if (list == nullptr) return;
    // Up to 9 cells are laid out in 3 columns and more in 4, so 9 fill a 3 by 3 board and 16 a 4
    // by 4 one.
    list->setColumnCount(count < 10 ? 3 : 4);
    // Setting the number of items renders the cells through SeatRenderer, so the renderer must be
    // installed before this runs.
    list->setNumItems(count);
    list->setApexIndex(count);
}

void GameModule::inited() {
    mSeats.clear();
    if (!bindPanel(false)) return;
    engine::Ref<GameModule> self(this);
    mShowBoard->setItemRenderer([self](int index, gui::GObject* cell) {
        if (GameModule* b = self.get()) b->SeatRenderer(index, cell);
    });
    auto* store = dataPresenter();
    // Clamped again on use, because AddSeat raises the stored count without a limit of its own.
    const int count = store ? std::clamp(DataPresenter_ConbineCat::GetSeat(*store), DataPresenter_ConbineCat::kMinSeats,
                                         DataPresenter_ConbineCat::kMaxSeats)
                            : DataPresenter_ConbineCat::kMinSeats;
    setItemCount(count);
    loadAll();
    // Seats are already saved when their record changes. The timer covers what moves between
    // changes: the cooldowns of the cats and the generator's record.
    InvokeRepeating("SaveAll", kSaveInterval, kSaveInterval);

    onEv(EventType::EV_BATTLE_EXEC_REPLNEISH, CallBack2([this](const std::any& p) {
             auto* d = std::any_cast<ReplenishEventData>(&p);
             if (!d) return;
             // The seat is filled before the callback runs, so a purchase callback already finds
             // the new cat on the board. The next item is rolled on each request, but the
             // generator uses it only when the placement succeeded and purchases ignore it.
             const bool placed = AddObjToSeat(d->catId);
             if (d->callfunc) d->callfunc(placed, GetRewardObj());
         }));
    onEv(EventType::EV_BATTLE_START_DRAG_CAT, CallBack2([this](const std::any& p) {
             playSound("mao");
             auto* d = std::any_cast<SeatData>(&p);
             if (!d) return;
             // The dragged seat's cell becomes the apex of the list for the time of the drag; the
             // end handler sets it back to the cell count.
             if (gui::GList* list = mShowBoard.get()) list->setApexIndex(d->id);
             ShowMergeTips(*d);
             if (ComplexFuncModule* c = mComplex.get()) c->SetTrash(true);
         }));
    onEv(EventType::EV_BATTLE_END_DRAG_CAT, CallBack2([this](const std::any& p) {
             // Only the drop itself depends on the payload. The bin page, the merge lights and the
             // apex are put back in any case, so a drop that does nothing cannot leave the board
             // in its drag state.
             if (auto* d = std::any_cast<DragData>(&p)) ConbineCat(*d);
             if (ComplexFuncModule* c = mComplex.get()) c->SetTrash(false);
             DismissMergeTips();
             if (gui::GList* list = mShowBoard.get()) list->setApexIndex(cellCount());
         }));
    onEv(EventType::EV_BATTLE_EXEC_ADD_SEAT, CallBack2([this](const std::any&) { AddSeats(); }));
    onEv(EventType::EV_BATTLE_EXEC_OPEN_BOX, CallBack2([this](const std::any& p) {
             if (auto* d = std::any_cast<ParamOpenBox>(&p)) OpenBox(d->id);
         }));
    onEv(EventType::EV_BATTLE_CAT_COMBINED, CallBack2([](const std::any& p) {
             auto* d = std::any_cast<SeatData>(&p);
             auto* s = dataPresenter();
             // The payload is the merged cat, but the reward is that of the level the two cats
             // had: making a level 5 pays the merge_coin of level 4. A result below 2 cannot come
             // from a merge.
             if (!d || !s || d->catId < 2) return;
             DataPresenter_ConbineCat::AddCatCoin(*s, s->GetCatMergeCoin(d->catId - 1));
         }));
    onEv(EventType::EV_BATTLE_EXEC_AUTO_COMBINE, CallBack2([this](const std::any& p) {
             auto* c = std::any_cast<CommonParam1>(&p);
             const bool on = c && c->val == "true";
             // The earlier value is kept so that a repeated "true" does not start a second round
             // of automatic merging.
             const bool was = isAutoCombineSkill;
             isAutoCombineSkill = on;
             if (on && !was) DoAutoCombine();
         }));
    onEv(EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, CallBack2([this](const std::any& p) {
             auto* c = std::any_cast<CommonParam1>(&p);
             // Anything but the text "true", a wrong payload included, puts the scale back to 1.
             // The shown rate must be refreshed by hand, since no board change goes with it.
             RewardScale = (c && c->val == "true") ? 2 : 1;
             if (CatCoinShower* shower = mCatCoin.get()) shower->UpdatePerGain();
         }));
    onEv(EventType::EV_BATTLE_EXEC_FAST_BUY_CAT, CallBack2([this](const std::any& p) {
             if (auto* b = std::any_cast<ParamBuyCat>(&p)) BuyCat(*b);
         }));
    onEv(EventType::EV_DIALOG_OPEN, CallBack2([this](const std::any&) {
             isPopDialog = true;
             // An open dialog halts the automatic merge by pausing its tween. Closing the dialog
             // resumes the same tween, so the progress made is kept.
             if (autoCombineTweener && !autoCombineTweener->paused()) autoCombineTweener->setPaused(true);
         }));
    onEv(EventType::EV_DIALOG_CLOSE, CallBack2([this](const std::any&) {
             isPopDialog = false;
             if (autoCombineTweener && autoCombineTweener->paused()) autoCombineTweener->setPaused(false);
         }));

    if (auto* guide = GetComponent<NewPeopleGuide>()) guide->OpenGameGuide();
    // The offer depends on the highest level on the board, so this has to come after
    // setItemCount() has loaded the seats.
    if (ComplexFuncModule* c = mComplex.get(); c && store) c->SetBuyCat(store->GetBornCatLevel(HightestLevelOnBoard()));
    // The first board change is pushed a moment later, since a listener that has not subscribed
    // yet would miss it. It makes the rate appear and lets a full generator retry its item.
    Invoke("EnterGame", 0.02f);
}

void GameModule::onEnd() {
    // The tweens are stopped and released with the board, so they do not go on driving callbacks
    // after it has ended.
    if (autoCombineTweener) autoCombineTweener->kill(false);
    if (fingerTipTweener) fingerTipTweener->kill(false);
    autoCombineTweener.reset();
    fingerTipTweener.reset();
}

void GameModule::SeatRenderer(int index, gui::GObject* cell) {
    engine::GameObject* go = cell ? cell->displayObject() : nullptr;
    if (go == nullptr) return;
    // A cell is rendered again whenever the seat count changes, so an existing Seat is reused and
    // its handlers are not attached twice.
    Seat* seat = go->GetComponent<Seat>();
    if (seat == nullptr) {
        seat = go->AddComponent<Seat>();
        seat->_gameModule = this;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (slot < mSeats.size())
        mSeats[slot] = seat;
    else {
        // The position in mSeats is the seat's id. If cell 3 arrives while the list holds 1 entry,
        // it grows to 3 with empty references and the seat becomes entry 3; AllSeats() skips the
        // gaps.
        mSeats.resize(slot);
        mSeats.emplace_back(seat);
    }
    SeatData record;
    auto* store = dataPresenter();
    const int total = mShowBoard ? mShowBoard->numItems() : index + 1;
    if (!store || !SeatData::fromJson(DataPresenter_ConbineCat::LoadSeatData(*store, index), record)) {
        record = SeatData{};
        // A cell with no usable record is empty, except the last one, which becomes the add slot.
        // With 10 cells that is index 9.
        record.catId = index == total - 1 ? SeatData::kAddSlot : SeatData::kEmpty;
    }
    // The index overrides the stored id, so seatAt(id) and the key used for saving always point to
    // this cell.
    record.id = index;
    seat->SetData(record);
}

engine::Vec3 GameModule::cellCentre(int id) const {
    Seat* s = seatAt(id);
    if (!s) return engine::Vec3(-1, -1, 0);
    const BoardRect r = s->globalRect();
    return engine::Vec3(r.x + r.w / 2, r.y + r.h / 2, 0);
}

BoardRect GameModule::binRect() const {
    ComplexFuncModule* c = mComplex.get();
    if (c == nullptr) return BoardRect{-1, -1, 0, 0};
    const engine::Rect r = c->globalRect();
    return BoardRect{r.x, r.y, r.width, r.height};
}

gui::GObject* GameModule::GetRefreshBtnObj() const {
    CatGenerator* g = mCatGenerator.get();
    if (g && g->toucher()) return g->toucher();
    gui::GComponent* root = mRoot.get();
    return root ? root->getChildByPath("n41.toucher") : nullptr;
}

gui::GObject* GameModule::GetBuyBtnObj() const {
    ComplexFuncModule* c = mComplex.get();
    if (c && c->buyButton()) return c->buyButton();
    gui::GComponent* root = mRoot.get();
    return root ? root->getChildByPath("n43.n2") : nullptr;
}

std::array<Seat*, 2> GameModule::LastPlacedSeats() const {
    std::array<Seat*, 2> out{nullptr, nullptr};
    // With fewer than two placements so far both entries stay null, so callers never get half a
    // pair.
    if (m_placed.size() < 2) return out;
    out[0] = seatAt(m_placed[m_placed.size() - 2]);
    out[1] = seatAt(m_placed.back());
    return out;
}

Seat* GameModule::seatAt(int id) const {
    if (id < 0 || id >= cellCount()) return nullptr;
    return mSeats[static_cast<std::size_t>(id)].get();
}

std::vector<Seat*> GameModule::AllSeats() const {
    std::vector<Seat*> out;
    for (auto& s : mSeats)
        if (s) out.push_back(s.get());
    return out;
}

int GameModule::HightestLevelOnBoard() const {
    // Boxes and the add slot are negative, so they never count; a board without cats gives 0.
    int best = 0;
    for (Seat* s : AllSeats()) best = std::max(best, s->Data().catId);
    return best;
}

bool GameModule::isCatSeatFull() const {
    int taken = 0;
    for (Seat* s : AllSeats())
        if (s->Data().catId == SeatData::kBox || s->Data().catId > 0) ++taken;
    // True only when all 16 possible seats hold a cat or a box. A board of 10 cells with no free
    // seat is not full in this sense, so a purchase there offers a new seat instead of being
    // refused.
    return taken > DataPresenter_ConbineCat::kMaxSeats - 1;
}

bool GameModule::HasEmpty() const {
    for (Seat* s : AllSeats())
        if (s->Empty()) return true;
    return false;
}

int GameModule::GetRewardObj() const {
    auto* s = dataPresenter();
    return s && s->GetRefreshType() == ItemType::BOX ? SeatData::kBox : 1;
}

void GameModule::loadAll() {
    CatGenerator* gen = mCatGenerator.get();
    auto* store = dataPresenter();
    if (gen == nullptr || store == nullptr) return;
    CatGeneratorData d;
    if (CatGeneratorData::fromJson(DataPresenter_ConbineCat::LoadGeneratorData(*store), d)) {
        // An id of 0 gets a fresh roll while the saved cooldown is kept.
        if (d.catId == 0) d.catId = GetRewardObj();
    } else {
        // With no usable record the first item takes kFirstCd, 3 seconds, where later ones take
        // 10.
        d.RemainedCd = CatGenerator::kFirstCd;
        d.catId = GetRewardObj();
    }
    gen->SetData(d);
}

bool GameModule::AddObjToSeat(int catId) {
    if (catId != SeatData::kBox && (catId < 1 || catId > kTopLevel)) {
        engine::Log::error("AddObjToSeat: no such cat or box: " + std::to_string(catId));
        return false;
    }
    // The lowest numbered empty seat is taken, as AllSeats() runs in id order.
    for (Seat* s : AllSeats()) {
        if (!s->Empty()) continue;
        SeatData d;
        d.id = s->Data().id;
        d.catId = catId;
        // Marks a cat or box as coming from a box. ConbineCat reads the mark to report a special
        // merge and clears it on the merged cat.
        d.from = catId == SeatData::kBox ? 1 : 0;
        // With 0 left, the first step of produce() goes below zero, so a newly placed cat pays on
        // its first frame and then once per interval.
        d.remainCD = 0;
        s->SetData(d);
        s->ExecAppearAni();
        m_placed.push_back(d.id);
        // Only the last two ids are kept, which is what LastPlacedSeats() returns.
        if (m_placed.size() > 2) m_placed.erase(m_placed.begin());
        return true;
    }
    if (auto* store = dataPresenter(); store && !store->GetIsFirstPlaceFull()) {
        if (gameObject().activeInHierarchy()) StartCoroutine(AutoCombineSkillGuide({}));
        // The flag is stored on the first refusal, so the automatic merge guide is started at most
        // once, and not at all if the board was inactive at that moment.
        store->SetIsFirstPlaceFull(true);
    }
    return false;
}

void GameModule::ShowMergeTips(const SeatData& data) {
    for (Seat* s : AllSeats())
        if (s->Data().catId == data.catId && s->Data().id != data.id) s->ExecLightAni(1);
}

void GameModule::DismissMergeTips() {
    for (Seat* s : AllSeats()) s->ExecLightAni(0);
}

void GameModule::ConbineCat(const DragData& dData) {
    Seat* dragged = seatAt(dData.data.id);
    if (!dragged) return;
    // The dragged seat's live record is the truth (the payload may be a copy).
    const SeatData src = dragged->Data();
    if (src.catId <= 0) return;
    // Seats are tried in id order and the first that takes the drop ends the method. For each seat
    // a merge is tried before a move, since a point that can merge also lies inside. The bin is
    // reached only when no seat took the cat.
    for (Seat* target : AllSeats()) {
        if (target->Data().id == src.id) continue;
        if (target->CanCobine(dData.pos, src.catId)) {
            playSound("hecheng");
            ResetCombineTipEff();
            // Worked out before the marks are cleared below; either cat coming from a box is
            // enough.
            const bool isSpecialCombine = target->Data().from == 1 || src.from == 1;
            SeatData t = target->Data();
            t.from = 0;
            t.catId += 1;
            target->SetData(t);
            // SetData has already saved the record with the old cooldown, so the restarted one
            // needs a second save.
            target->ResetCD();
            target->Save();
            SeatData e = src;
            e.catId = 0;
            e.from = 0;
            dragged->SetData(e);
            engine::Ref<Seat> targetRef(target);
            // The dragged seat was emptied before this event, so a full generator can place its
            // waiting item there while the event is being handled. That is also why the target is
            // held by a reference and tested again afterwards.
            pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE);
            Report::Merge(t.catId);
            if (auto* store = dataPresenter()) store->AddCombineCatCount(1);
            if (SdkGameModule* sdk = sdkGameModule.get()) sdk->Combine(isSpecialCombine);
            if (Seat* tg = targetRef.get()) {
                tg->RunShowUpAni();
                // The merge coins are paid by the listener of this event, which inited()
                // registers.
                pushEv(EventType::EV_BATTLE_CAT_COMBINED, tg->Data());
            }
            if (Guide::IsOpenGuide())
                if (auto* store = dataPresenter(); store && store->GetGuideStep() == 0)
                    pushEv(EventType::EV_GUIDE_CLICK);
            return;
        }
        if (target->IsPosInSide(dData.pos)) {
            SeatData t = target->Data();
            // Only catId and from change places; id and remainCD stay with each seat. Dropping a 2
            // on a 5 swaps them, and dropping it on an empty seat sends back 0, so the same lines
            // also serve as a plain move. The board as a whole holds the same cats, so no board
            // change is pushed.
            SeatData moved = t;
            moved.catId = src.catId;
            moved.from = src.from;
            target->SetData(moved);
            SeatData back = dragged->Data();
            back.catId = t.catId;
            back.from = t.from;
            dragged->SetData(back);
            return;
        }
    }
    ComplexFuncModule* bin = mComplex.get();
    if (bin && bin->IsPosInSide(dData.pos)) {
        // The cat is removed without a refund. The event then lets a waiting generator item take
        // the freed seat.
        SeatData e = dragged->Data();
        e.catId = 0;
        e.from = 0;
        dragged->SetData(e);
        pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE);
    }
}

void GameModule::AddSeats() {
    auto* store = dataPresenter();
    if (!store || mSeats.empty()) return;
    Seat* last = mSeats.back().get();
    if (!last) return;
    const int count = cellCount();
    if (count < DataPresenter_ConbineCat::kMaxSeats) {
        if (last->Data().catId == SeatData::kAddSlot) {
            // The former add slot must be saved as empty before the list is rendered again: the
            // renderer would otherwise load its old record and keep an add slot in the middle.
            // Going from 9 to 10 cells, cell 8 becomes free and cell 9, having no record, becomes
            // the new add slot.
            SeatData d = last->Data();
            d.catId = 0;
            last->SetData(d);
        }
        DataPresenter_ConbineCat::AddSeat(*store);
        // Every cell is rendered again: stored records win.
        const int total = std::clamp(DataPresenter_ConbineCat::GetSeat(*store), DataPresenter_ConbineCat::kMinSeats,
                                     DataPresenter_ConbineCat::kMaxSeats);
        engine::Ref<Seat> former(last);
        setItemCount(total);
        pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE);
        if (Seat* f = former.get()) f->ExecNewAni();
    } else if (last->Data().catId == SeatData::kAddSlot) {
        // At 16 cells there is no room for another one, so the last add slot simply turns into an
        // ordinary empty seat and the stored count stays.
        SeatData d = last->Data();
        d.catId = 0;
        last->SetData(d);
        pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE);
    }
}

void GameModule::OpenBox(int id) {
    Seat* s = seatAt(id);
    auto* store = dataPresenter();
    if (!s || !store || s->Data().catId != SeatData::kBox) return;
    SeatData d = s->Data();
    // The box itself is negative and does not influence the highest level. On a board without cats
    // the result is level 1.
    d.catId = store->GetBornCatLevel(HightestLevelOnBoard());
    d.from = 1;
    s->SetData(d);
    s->RunShowUpAni();
    pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE);
    Report::Box(d.catId);
}

int GameModule::offeredLevel() const {
    ComplexFuncModule* c = mComplex.get();
    return c ? c->offeredLevel() : 1;
}

std::int64_t GameModule::offeredPrice() const {
    auto* store = dataPresenter();
    return store ? store->GetCatPrice(offeredLevel()) : 0;
}

void GameModule::buyNow(const ParamBuyCat& param) {
    auto* store = dataPresenter();
    // The caller must have checked the store, the balance and a free seat. The price is read once,
    // before the raise, because the report further down needs the amount charged.
    const std::int64_t price = store->GetCatPrice(param.catId);
    DataPresenter_ConbineCat::AddCatCoin(*store, -price);
    // Raised before the placement: the next offer shows what the next purchase charges.
    store->UpdateCatPrice(param.catId);
    ReplenishEventData r;
    r.catId = param.catId;
    r.callfunc = [cb = param.callback](bool placed, std::int32_t) {
        // The callback moves the button on to its next offer, so it is skipped when the placement
        // failed.
        if (placed && cb) cb(std::any{});
    };
    pushEv(EventType::EV_BATTLE_EXEC_REPLNEISH, r);
    pushEv(EventType::EV_CLICK_MAIN_BUY);
    Report::Buy(param.catId, static_cast<float>(price));
}

GameModule::BuyResult GameModule::BuyCat(const ParamBuyCat& param) {
    ++m_buyAttempts;
    m_lastBuy = buyCatOutcome(param);
    return m_lastBuy;
}

GameModule::BuyResult GameModule::buyCatOutcome(const ParamBuyCat& param) {
    auto* store = dataPresenter();
    // A missing store or a level outside the table is answered as NoCoins, but without the dialog.
    if (!store || param.catId < 1 || param.catId > kTopLevel) return BuyResult::NoCoins;
    // Coins are checked before seats, so a player who cannot pay is not asked to unlock a place.
    if (DataPresenter_ConbineCat::GetCatCoin(*store) < store->GetCatPrice(param.catId)) {
        openDialog<ToastDialog>(std::string("no_coins"), true, true, "default");
        return BuyResult::NoCoins;
    }
    if (HasEmpty()) {
        buyNow(param);
        return BuyResult::Bought;
    }
    if (isCatSeatFull()) {
        openDialog<ToastDialog>(std::string("no_seat"), true, true, "default");
        return BuyResult::NoSeat;
    }
    RewardItem item;
    item.rewardType = RewardType::TYPE_UNLOCK_PLACE;
    engine::Ref<GameModule> self(this);
    // The parameters are copied into the closure, because the dialog closes long after this call
    // has returned. The purchase goes on only when the dialog passes a bool that is true.
    item.closeCallback = [self, param](const std::any& ok) {
        const bool* granted = std::any_cast<bool>(&ok);
        if (GameModule* b = self.get(); b && granted && *granted) b->buyAfterSeatGranted(param);
    };
    openDialog<RewardDialog>(item, true, true, "default");
    return BuyResult::NeedSeat;
}

void GameModule::buyAfterSeatGranted(const ParamBuyCat& param) {
    auto* store = dataPresenter();
    // The grant alone is not enough: a waiting generator item may already have taken the new seat,
    // and then nothing is charged.
    if (!store || !HasEmpty()) return;
    // The balance may have changed while the dialog was open: never go below 0.
    if (DataPresenter_ConbineCat::GetCatCoin(*store) < store->GetCatPrice(param.catId)) return;
    buyNow(param);
}

void GameModule::SaveAll() {
    if (CatGenerator* gen = mCatGenerator.get())
        if (auto* store = dataPresenter()) DataPresenter_ConbineCat::SaveGeneratorData(*store, gen->Data.toJson());
    // Only cats have a running cooldown. Other seats were saved by SetData when they last changed,
    // so writing them again is left out.
    for (Seat* s : AllSeats())
        if (s->Data().catId > 0) s->Save();
}

void GameModule::EnterGame() { pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE); }

void GameModule::FixedUpdate() {
    auto* e = engine::Engine::current();
    if (!e) return;
    const float step = e->time().fixedDeltaTime;
    m_update_level_time += step;
    if (m_update_level_time >= kStampInterval) {
        saveLevelDate();
        m_update_level_time = 0;
    }
    // Runs on each fixed step once the idle time is reached, until a merge or the hint itself
    // moves the time on.
    if (nowSeconds() - m_combine_time >= kWaitCombineToTip) CombineTipEff();
    Report::ReportGameTime(step);
    auto* store = dataPresenter();
    if (store == nullptr) return;
    Report::ReportDayGameTime(step, static_cast<float>(store->GetDayGameTime()), [](float total) {
        auto* s = dataPresenter();
        auto* eng = engine::Engine::current();
        if (s == nullptr || eng == nullptr) return;
        const std::string today =
            formatDateTime(eng->wallClock().nowSeconds(), eng->wallClock().utcOffsetSeconds()).substr(0, 10);
        // The first ten characters are the local date. While it matches the stored day the total
        // is recorded; on a new day both the stored time and the running counter go back to 0
        // before the date is updated.
        if (today == s->GetTodayStr()) {
            s->AddDayGameTime(static_cast<int>(total));
        } else {
            s->AddDayGameTime(0);
            Report::gameDayTime = 0;
        }
        s->SetTodayStr(today);
    });
}

void GameModule::saveLevelDate() {
    auto* store = dataPresenter();
    auto* e = engine::Engine::current();
    if (!store || !e) return;
    const std::int64_t stamp = Utils::GetTimeStamp(e->wallClock().now());
    // The stamp only moves forward, so setting the device clock back does not lower the saved
    // time.
    if (stamp > store->GetLevelGameDate()) store->SetLevelGameDate(stamp);
}

}  // namespace catmerge
