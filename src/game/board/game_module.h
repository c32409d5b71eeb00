// SPDX-License-Identifier: MIT
// The board: a grid of 9 to 16 seats, each empty, holding a cat of level 1 to
// 35, a gift box, or the add-seat slot on the last cell.
//
// GameModule drives it: it builds the seats from their stored records, resolves
// every drop (merge, move or swap, bin), places new cats and boxes, grants
// seats, opens boxes, runs the main buy button's purchase, saves the board and
// stamps the last-seen time. Seat carries one cell: its record, its production
// countdown and the drag of its cat.
//
// The seat records in the preferences are the board's truth across runs: every
// change of a seat saves it at once and the cats are saved again every second.
//
// Geometry: cells are squares of kCellSize laid out row by row in the board's
// own coordinates (3 columns below 10 cells, else 4), and the bin is the buy
// button's rectangle below the board; drop points are given in the same
// coordinates. Cells are inclusive at their edges, so a point on a shared edge
// belongs to the earlier cell in board order.
//
// Purchases raise the bought level's price before the bought cat is placed, so
// that anything reacting to the placement or to EV_CLICK_MAIN_BUY (the next
// offer of the buy button) already reads the raised price: the price shown is
// the price charged.
//
// The last-seen stamp never goes back: when the device clock was set back the
// stored stamp is kept, so that time away is never counted twice.
#pragma once

#include <any>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "framework/node/gmodel.h"
#include "framework/node/gnode.h"

namespace catmerge {

class GameModule;

struct SeatData {
    std::int32_t id = 0;
    // 1..35 a cat of that level; 0 empty; -1 the add-seat slot; -2 a gift box.
    std::int32_t catId = 0;
    // 1: a generator's box, or a cat that came out of one.
    std::int32_t from = 0;
    // Seconds to the next production tick; stays with the seat on a swap.
    float remainCD = 0;

    static constexpr std::int32_t kEmpty = 0;
    static constexpr std::int32_t kAddSlot = -1;
    static constexpr std::int32_t kBox = -2;

    std::string toJson() const;
    // Empty text: no record. Bad JSON or a member of the wrong type: an error in
    // the log and no record.
    static bool fromJson(const std::string& text, SeatData& out);
    bool operator==(const SeatData&) const = default;
};

struct DragData {
    engine::Vec3 pos;
    SeatData data;
};

struct ReplenishEventData {
    std::int32_t catId = 0;
    std::function<void(bool placed, std::int32_t next)> callfunc;
};

struct ParamOpenBox {
    std::int32_t id = 0;
};

struct ParamBuyCat {
    std::int32_t catId = 0;
    CallBack2 callback;
};

struct BoardRect {
    float x = 0, y = 0, w = 0, h = 0;
    // Edges included.
    bool contains(const engine::Vec3& p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

class Seat : public GNode {
public:
    static constexpr float kProduceInterval = 3.0f;

    void Update() override;

    // Replaces the record and saves it.
    void SetData(const SeatData& data);
    const SeatData& Data() const { return m_data; }
    SeatData& DataRef() { return m_data; }
    void Save();
    bool Empty() const { return m_data.catId == SeatData::kEmpty; }
    bool CanCobine(const engine::Vec3& pos, int otherCatId) const;
    bool IsPosInSide(const engine::Vec3& pos) const;
    void ResetCD() { m_data.remainCD = kProduceInterval; }
    bool IsUserDrag() const { return isUserDrag; }
    void SetCanDrag(bool can) { canDrag = can; }

    // The production step of one frame of `dt` seconds.
    void produce(float dt);

    // Touch of the player's finger on this seat's cat (board coordinates).
    bool touchBegin();
    void touchEnd(const engine::Vec3& pos);

    // Open-box button.
    void openBoxClick();

    // Text of the production pop-up ("+12").
    const std::string& goldText() const { return m_goldText; }

    BoardRect rect;
    engine::Ref<GameModule> _gameModule;
    bool isUserDrag = false;
    bool canDrag = true;

private:
    SeatData m_data;
    std::string m_goldText;
};

class GameModule : public GModel {
public:
    static constexpr int kTopLevel = 35;
    static constexpr float kCellSize = 200.0f;
    static constexpr float kSaveInterval = 1.0f;
    static constexpr float kStampInterval = 10.0f;

    // Outcome of a purchase from the main button.
    enum class BuyResult { Bought, NoCoins, NoSeat, NeedSeat };

    void inited() override;
    void Update() override;
    void FixedUpdate() override;
    void OnApplicationQuit() override { saveLevelDate(); }
    void OnApplicationPause(bool) override { saveLevelDate(); }

    int HightestLevelOnBoard() const;
    bool isCatSeatFull() const;
    bool HasEmpty() const;
    std::vector<Seat*> AllSeats() const;
    Seat* seatAt(int id) const;
    int cellCount() const { return static_cast<int>(mSeats.size()); }
    int columns() const { return cellCount() < 10 ? 3 : 4; }

    bool AddObjToSeat(int catId);
    void ConbineCat(const DragData& dData);
    void AddSeats();
    void OpenBox(int id);
    void SaveAll();
    void EnterGame();
    // Runs the main buy button's purchase of `param.catId`. NeedSeat: every cell
    // is taken but the add slot; the extra-seat offer is the caller's (the
    // purchase goes on with buyAfterSeatGranted once a seat was granted).
    BuyResult BuyCat(const ParamBuyCat& param);
    void buyAfterSeatGranted(const ParamBuyCat& param);

    // The cat level the main buy button offers, and its price.
    int offeredLevel() const { return m_offerLevel; }
    std::int64_t offeredPrice() const;
    void offerNextCat();

    // Board-coordinate centre of a cell, and the bin (buy button) area.
    engine::Vec3 cellCentre(int id) const;
    BoardRect binRect() const;

    void saveLevelDate();

    float m_update_level_time = 0;
    int RewardScale = 1;

private:
    void layoutSeats();
    void renderSeat(int index);
    void buyNow(const ParamBuyCat& param);
    static void playSound(const std::string& name);

    std::vector<engine::Ref<Seat>> mSeats;
    float m_save_time = 0;
    int m_offerLevel = 1;
};

std::string describeBuyResult(GameModule::BuyResult r);

}  // namespace catmerge
