// SPDX-License-Identifier: MIT
#include "game/board/game_module.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/app/audio_mgr.h"
#include "framework/node/event_type.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/params.h"

namespace catmerge {

// ---- SeatData ----

std::string SeatData::toJson() const {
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
    SeatData d;
    try {
        if (j.contains("id")) d.id = j.at("id").get<std::int32_t>();
        if (j.contains("catId")) d.catId = j.at("catId").get<std::int32_t>();
        if (j.contains("from")) d.from = j.at("from").get<std::int32_t>();
        if (j.contains("remainCD")) d.remainCD = j.at("remainCD").get<float>();
    } catch (const nlohmann::json::exception& e) {
        engine::Log::error(std::string("seat record has a member of the wrong type: ") + e.what());
        return false;
    }
    if (d.catId < SeatData::kBox || d.catId > GameModule::kTopLevel) {
        engine::Log::error("seat record holds an unknown catId " + std::to_string(d.catId));
        return false;
    }
    out = d;
    return true;
}

// ---- Seat ----


void Seat::Update() {
    if (auto* e = engine::Engine::current()) produce(e->time().deltaTime);
}

void Seat::SetData(const SeatData& data) {
    m_data = data;
    Save();
}

void Seat::Save() {
    if (auto* store = dataPresenter())
        DataPresenter_ConbineCat::SaveSeatData(*store, m_data.id, m_data.toJson());
}

bool Seat::CanCobine(const engine::Vec3& pos, int otherCatId) const {
    if (m_data.catId < 0 || m_data.catId > GameModule::kTopLevel - 1) return false;
    return otherCatId == m_data.catId && rect.contains(pos);
}

bool Seat::IsPosInSide(const engine::Vec3& pos) const {
    if (m_data.catId < 0) return false;
    return rect.contains(pos);
}

void Seat::produce(float dt) {
    if (m_data.catId <= 0) return;
    m_data.remainCD -= dt;
    if (m_data.remainCD > 0) return;
    m_data.remainCD = kProduceInterval;
    auto* store = dataPresenter();
    if (!store) return;
    // Saved with the tick, so that a restart right after it cannot pay it twice.
    Save();
    const int scale = _gameModule ? _gameModule->RewardScale : 1;
    const std::int64_t amount = store->GetCatProduce(m_data.catId) * scale;
    DataPresenter_ConbineCat::AddCatCoin(*store, amount);
    m_goldText = "+" + Utils::FormatCatCoin(amount);
}

bool Seat::touchBegin() {
    if (!canDrag || m_data.catId <= 0) return false;
    isUserDrag = true;
    pushEv(EventType::EV_BATTLE_START_DRAG_CAT, m_data);
    return true;
}

void Seat::touchEnd(const engine::Vec3& pos) {
    if (!isUserDrag) return;
    isUserDrag = false;
    pushEv(EventType::EV_BATTLE_END_DRAG_CAT, DragData{engine::Vec3(pos.x, pos.y, 0), m_data});
}

void Seat::openBoxClick() {
    if (m_data.catId != SeatData::kBox) return;
    if (auto* audio = audioMgr()) audio->playEff("sound/tanchuang5", 1.0f);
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

void GameModule::playSound(const std::string& name) {
    if (auto* audio = audioMgr()) audio->playEff("sound/" + name, 1.0f);
}


void GameModule::inited() {
    mSeats.clear();
    auto* store = dataPresenter();
    const int count = store ? std::clamp(DataPresenter_ConbineCat::GetSeat(*store), DataPresenter_ConbineCat::kMinSeats,
                                         DataPresenter_ConbineCat::kMaxSeats)
                            : DataPresenter_ConbineCat::kMinSeats;
    for (int i = 0; i < count; ++i) renderSeat(i);
    layoutSeats();

    onEv(EventType::EV_BATTLE_EXEC_REPLNEISH, CallBack2([this](const std::any& p) {
             auto* d = std::any_cast<ReplenishEventData>(&p);
             if (!d) return;
             const bool placed = AddObjToSeat(d->catId);
             int next = 1;
             if (auto* s = dataPresenter()) next = s->GetRefreshType() == ItemType::BOX ? SeatData::kBox : 1;
             if (d->callfunc) d->callfunc(placed, next);
         }));
    onEv(EventType::EV_BATTLE_START_DRAG_CAT, CallBack2([](const std::any&) { playSound("mao"); }));
    onEv(EventType::EV_BATTLE_END_DRAG_CAT, CallBack2([this](const std::any& p) {
             if (auto* d = std::any_cast<DragData>(&p)) ConbineCat(*d);
         }));
    onEv(EventType::EV_BATTLE_EXEC_ADD_SEAT, CallBack2([this](const std::any&) { AddSeats(); }));
    onEv(EventType::EV_BATTLE_EXEC_OPEN_BOX, CallBack2([this](const std::any& p) {
             if (auto* d = std::any_cast<ParamOpenBox>(&p)) OpenBox(d->id);
         }));
    onEv(EventType::EV_BATTLE_CAT_COMBINED, CallBack2([](const std::any& p) {
             auto* d = std::any_cast<SeatData>(&p);
             auto* s = dataPresenter();
             if (!d || !s || d->catId < 2) return;
             DataPresenter_ConbineCat::AddCatCoin(*s, s->GetCatMergeCoin(d->catId - 1));
         }));
    onEv(EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, CallBack2([this](const std::any& p) {
             auto* c = std::any_cast<CommonParam1>(&p);
             RewardScale = (c && c->val == "true") ? 2 : 1;
         }));
    onEv(EventType::EV_BATTLE_EXEC_FAST_BUY_CAT, CallBack2([this](const std::any& p) {
             if (auto* b = std::any_cast<ParamBuyCat>(&p)) BuyCat(*b);
         }));

    offerNextCat();
    doDelayCallBack(0.02f, [ref = engine::Ref<GameModule>(this)](const std::any&) {
        if (ref) ref->EnterGame();
    }, "EnterGame", this);
}

void GameModule::renderSeat(int index) {
    Seat* seat = index < cellCount() ? mSeats[static_cast<std::size_t>(index)].get() : nullptr;
    if (!seat) {
        auto* go = engine::GameObject::create("seat" + std::to_string(index), &gameObject());
        seat = go->AddComponent<Seat>();
        seat->_gameModule = this;
        if (index < cellCount()) mSeats[static_cast<std::size_t>(index)] = seat;
        else mSeats.emplace_back(seat);
    }
    SeatData record;
    auto* store = dataPresenter();
    const int total = store ? std::clamp(DataPresenter_ConbineCat::GetSeat(*store), DataPresenter_ConbineCat::kMinSeats,
                                         DataPresenter_ConbineCat::kMaxSeats)
                            : DataPresenter_ConbineCat::kMinSeats;
    if (!store || !SeatData::fromJson(DataPresenter_ConbineCat::LoadSeatData(*store, index), record)) {
        record = SeatData{};
        record.catId = index == total - 1 ? SeatData::kAddSlot : SeatData::kEmpty;
    }
    record.id = index;
    seat->SetData(record);
}

void GameModule::layoutSeats() {
    const int cols = columns();
    for (int i = 0; i < cellCount(); ++i) {
        if (Seat* s = mSeats[static_cast<std::size_t>(i)].get())
            s->rect = BoardRect{static_cast<float>(i % cols) * kCellSize, static_cast<float>(i / cols) * kCellSize,
                                kCellSize, kCellSize};
    }
}

engine::Vec3 GameModule::cellCentre(int id) const {
    Seat* s = seatAt(id);
    if (!s) return engine::Vec3(-1, -1, 0);
    return engine::Vec3(s->rect.x + s->rect.w / 2, s->rect.y + s->rect.h / 2, 0);
}

BoardRect GameModule::binRect() const {
    const int rows = (cellCount() + columns() - 1) / columns();
    return BoardRect{0, static_cast<float>(rows) * kCellSize + kCellSize / 2, kCellSize * 2, kCellSize};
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
    int best = 0;
    for (Seat* s : AllSeats()) best = std::max(best, s->Data().catId);
    return best;
}

bool GameModule::isCatSeatFull() const {
    int taken = 0;
    for (Seat* s : AllSeats())
        if (s->Data().catId == SeatData::kBox || s->Data().catId > 0) ++taken;
    return taken > DataPresenter_ConbineCat::kMaxSeats - 1;
}

bool GameModule::HasEmpty() const {
    for (Seat* s : AllSeats())
        if (s->Empty()) return true;
    return false;
}

bool GameModule::AddObjToSeat(int catId) {
    for (Seat* s : AllSeats()) {
        if (!s->Empty()) continue;
        SeatData d;
        d.id = s->Data().id;
        d.catId = catId;
        d.from = catId == SeatData::kBox ? 1 : 0;
        d.remainCD = 0;
        s->SetData(d);
        return true;
    }
    if (auto* store = dataPresenter(); store && !store->GetIsFirstPlaceFull()) store->SetIsFirstPlaceFull(true);
    return false;
}

void GameModule::ConbineCat(const DragData& dData) {
    Seat* dragged = seatAt(dData.data.id);
    if (!dragged) return;
    // The dragged seat's live record is the truth (the payload may be a copy).
    const SeatData src = dragged->Data();
    if (src.catId <= 0) return;
    for (Seat* target : AllSeats()) {
        if (target->Data().id == src.id) continue;
        if (target->CanCobine(dData.pos, src.catId)) {
            playSound("hecheng");
            SeatData t = target->Data();
            t.from = 0;
            t.catId += 1;
            target->SetData(t);
            target->ResetCD();
            target->Save();
            SeatData e = src;
            e.catId = 0;
            e.from = 0;
            dragged->SetData(e);
            pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE);
            if (auto* store = dataPresenter()) store->AddCombineCatCount(1);
            pushEv(EventType::EV_BATTLE_CAT_COMBINED, target->Data());
            return;
        }
        if (target->IsPosInSide(dData.pos)) {
            SeatData t = target->Data();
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
    if (binRect().contains(dData.pos)) {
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
            SeatData d = last->Data();
            d.catId = 0;
            last->SetData(d);
        }
        DataPresenter_ConbineCat::AddSeat(*store);
        // Every cell is rendered again: stored records win.
        const int total = std::min(DataPresenter_ConbineCat::GetSeat(*store), DataPresenter_ConbineCat::kMaxSeats);
        for (int i = 0; i < total; ++i) renderSeat(i);
        layoutSeats();
        pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE);
    } else if (last->Data().catId == SeatData::kAddSlot) {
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
    d.catId = store->GetBornCatLevel(HightestLevelOnBoard());
    d.from = 1;
    s->SetData(d);
    pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE);
}

std::int64_t GameModule::offeredPrice() const {
    auto* store = dataPresenter();
    return store ? store->GetCatPrice(m_offerLevel) : 0;
}

void GameModule::offerNextCat() {
    if (auto* store = dataPresenter()) m_offerLevel = store->GetBornCatLevel(HightestLevelOnBoard());
}

void GameModule::buyNow(const ParamBuyCat& param) {
    auto* store = dataPresenter();
    const std::int64_t price = store->GetCatPrice(param.catId);
    DataPresenter_ConbineCat::AddCatCoin(*store, -price);
    store->UpdateCatPrice(param.catId);
    ReplenishEventData r;
    r.catId = param.catId;
    r.callfunc = [cb = param.callback](bool placed, std::int32_t) {
        if (placed && cb) cb(std::any{});
    };
    pushEv(EventType::EV_BATTLE_EXEC_REPLNEISH, r);
    offerNextCat();
    pushEv(EventType::EV_CLICK_MAIN_BUY);
}

GameModule::BuyResult GameModule::BuyCat(const ParamBuyCat& param) {
    auto* store = dataPresenter();
    if (!store || param.catId < 1 || param.catId > kTopLevel) return BuyResult::NoCoins;
    if (DataPresenter_ConbineCat::GetCatCoin(*store) < store->GetCatPrice(param.catId)) return BuyResult::NoCoins;
    if (HasEmpty()) {
        buyNow(param);
        return BuyResult::Bought;
    }
    if (isCatSeatFull()) return BuyResult::NoSeat;
    return BuyResult::NeedSeat;
}

void GameModule::buyAfterSeatGranted(const ParamBuyCat& param) {
    auto* store = dataPresenter();
    if (!store || !HasEmpty()) return;
    if (DataPresenter_ConbineCat::GetCatCoin(*store) < store->GetCatPrice(param.catId)) return;
    buyNow(param);
}

void GameModule::SaveAll() {
    for (Seat* s : AllSeats())
        if (s->Data().catId > 0) s->Save();
}

void GameModule::EnterGame() { pushEv(EventType::EV_BATTLE_BILLBOARD_CHANGE); }

void GameModule::Update() {
    auto* e = engine::Engine::current();
    if (!e) return;
    m_save_time += e->time().deltaTime;
    if (m_save_time >= kSaveInterval) {
        m_save_time = 0;
        SaveAll();
    }
}

void GameModule::FixedUpdate() {
    auto* e = engine::Engine::current();
    if (!e) return;
    m_update_level_time += e->time().fixedDeltaTime;
    if (m_update_level_time >= kStampInterval) {
        saveLevelDate();
        m_update_level_time = 0;
    }
}

void GameModule::saveLevelDate() {
    auto* store = dataPresenter();
    auto* e = engine::Engine::current();
    if (!store || !e) return;
    const std::int64_t stamp = Utils::GetTimeStamp(e->wallClock().now());
    if (stamp > store->GetLevelGameDate()) store->SetLevelGameDate(stamp);
}

}  // namespace catmerge
