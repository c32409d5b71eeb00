// SPDX-License-Identifier: MIT
// The board: a grid of 9 to 16 seats, each empty, holding a cat of level 1 to
// 35, a gift box, or the add-seat slot on the last cell.
//
// GameModule drives it from the main panel: it binds the panel's board part
// (root "n0": the billboard "n42" with the board list, the generator "n41",
// the buy button "n43", the coin display "catcoinShower" and the hint
// "finger"), renders the list's cells as seats, resolves every drop (merge,
// move or swap, bin), places new cats and boxes, grants seats, opens boxes,
// runs the main buy button's purchase, saves the board and stamps the
// last-seen time. Seat carries one cell: its record, its production countdown,
// the drag of its cat by the toolkit's touch events, and its two buttons.
//
// The seat records in the preferences are the board's truth across runs: every
// change of a seat saves it at once and the cats are saved again every second.
//
// Geometry: drop points are in the UI's global (root) coordinates; a cell and
// the bin are inclusive at their edges, so a point on a shared edge belongs to
// the earlier cell in board order.
//
// Purchases raise the bought level's price before the bought cat is placed, so
// that anything reacting to the placement or to EV_CLICK_MAIN_BUY (the next
// offer of the buy button) already reads the raised price: the price shown is
// the price charged.
//
// The last-seen stamp never goes back: when the device clock was set back the
// stored stamp is kept, so that time away is never counted twice.
//
// The auto-merge skill and the merge hint run as self-rescheduling chains of
// tweens and named timers; every callback holds the board weakly and checks
// the seats it moves, so a board destroyed mid-move ends the chain quietly.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/controller.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/glist.h"
#include "engine/gui/loader.h"
#include "engine/gui/text.h"
#include "engine/gui/tween.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "framework/node/gmodel.h"
#include "framework/node/gnode.h"
#include "game/board/cat_generator.h"
#include "game/board/coin_shower.h"

namespace catmerge {

class GameModule;
class SdkGameModule;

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

    void onCreated() override;
    void Update() override;

    // Replaces the record, refreshes the cell and saves the record.
    void SetData(const SeatData& data);
    const SeatData& Data() const { return m_data; }
    SeatData& DataRef() { return m_data; }
    void UpdateSeatState();
    void Save();
    bool Empty() const { return m_data.catId == SeatData::kEmpty; }
    // pos in global coordinates.
    bool CanCobine(const engine::Vec3& pos, int otherCatId) const;
    bool IsPosInSide(const engine::Vec3& pos) const;
    void ResetCD() { m_data.remainCD = kProduceInterval; }
    bool IsUserDrag() const { return isUserDrag; }
    void SetCanDrag(bool can) { canDrag = can; }
    engine::gui::GObject* GetCat() const { return mCatNode.get(); }

    // 1 plays "light" endlessly; 0 stops it and hides "n10".
    void ExecLightAni(int status);
    void ExecNewAni();
    void ExecAppearAni();
    void RunShowUpAni();
    // Click of "n3": the extra-seat offer.
    void AddSeat();

    // The production step of one frame of `dt` seconds.
    void produce(float dt);

    // The player's finger on this seat's cat: begin (false when the seat holds
    // no cat that may be picked up), move and end, in global coordinates.
    bool touchBegin();
    void touchMove(const engine::Vec3& pos);
    void touchEnd(const engine::Vec3& pos);

    // Open-box button.
    void openBoxClick();

    // Text of the production pop-up ("+12").
    const std::string& goldText() const { return m_goldText; }
    // Global rectangle of the cell.
    BoardRect globalRect() const;
    // The page of the "state" controller ("cat", "empty", "add", "box"), "" without a cell.
    std::string statePage() const;
    bool lightPlaying() const;

    engine::Ref<engine::gui::GComponent> UIObj;
    engine::Ref<engine::gui::GLoader> mCatDisplayer;
    engine::Ref<engine::gui::GLoader> mShadowCatDisplayer;
    engine::Ref<engine::gui::GObject> mDrager;
    engine::Ref<engine::gui::GObject> mCatNode;
    engine::Ref<engine::gui::GTextField> mLevelTxt;
    engine::Ref<engine::gui::GTextField> mGoldTtx;
    engine::Vec3 mCatOrgPos;
    engine::Ref<GameModule> _gameModule;
    bool isUserDrag = false;
    bool canDrag = true;

private:
    engine::gui::Transition* transition(std::string_view name) const;
    engine::gui::Controller* controller(std::string_view name) const;
    SeatData m_data;
    std::string m_goldText;
};

class GameModule : public GModel {
public:
    static constexpr int kTopLevel = 35;
    static constexpr const char* kPackagePath = "game/img/Game";
    static constexpr float kSaveInterval = 1.0f;
    static constexpr float kStampInterval = 10.0f;
    // GameConst.WAIT_COMBINE_TO_TIP_TIME.
    static constexpr std::int64_t kWaitCombineToTip = 5;
    static constexpr float kAutoCombineRetry = 1.0f;
    static constexpr float kGuideWait = 0.5f;

    // Outcome of a purchase from the main button.
    enum class BuyResult { Bought, NoCoins, NoSeat, NeedSeat };

    GameModule();
    void lifeBegin() override;
    void inited() override;
    void FixedUpdate() override;
    void OnApplicationQuit() override { saveLevelDate(); }
    void OnApplicationPause(bool) override { saveLevelDate(); }
    void onEnd() override;

    // The board list's item renderer.
    void SeatRenderer(int index, engine::gui::GObject* cell);

    int HightestLevelOnBoard() const;
    bool isCatSeatFull() const;
    bool HasEmpty() const;
    std::vector<Seat*> AllSeats() const;
    Seat* seatAt(int id) const;
    int cellCount() const { return static_cast<int>(mSeats.size()); }
    int columns() const { return cellCount() < 10 ? 3 : 4; }
    CatCoinShower* GetCoinShower() const { return mCatCoin.get(); }
    CatGenerator* generator() const { return mCatGenerator.get(); }
    ComplexFuncModule* complex() const { return mComplex.get(); }

    bool AddObjToSeat(int catId);
    void ConbineCat(const DragData& dData);
    void ShowMergeTips(const SeatData& data);
    void DismissMergeTips();
    void AddSeats();
    void OpenBox(int id);
    void SaveAll();
    void EnterGame();
    // The generator's next item: -2 a gift box, else 1.
    int GetRewardObj() const;
    // Loads the generator's record at board start.
    void loadAll();
    // Runs the main buy button's purchase of `param.catId`. NeedSeat: every cell
    // is taken but the add slot: the extra-seat dialog was opened and the
    // purchase goes on (buyAfterSeatGranted) when it grants the seat.
    BuyResult BuyCat(const ParamBuyCat& param);
    void buyAfterSeatGranted(const ParamBuyCat& param);
    // Outcome of the latest BuyCat (Bought before any).
    BuyResult lastBuyResult() const { return m_lastBuy; }
    // How often BuyCat ran on this board: tells a press that bought from one
    // that never reached the purchase.
    std::uint64_t buyAttempts() const { return m_buyAttempts; }

    // The cat level the main buy button offers, and its price.
    int offeredLevel() const;
    std::int64_t offeredPrice() const;

    // Global centre of a cell ((-1, -1) for no such cell), and the bin (the buy
    // button's global rectangle).
    engine::Vec3 cellCentre(int id) const;
    BoardRect binRect() const;

    // Tutorial targets: the generator's "toucher" and the buy button "n2".
    engine::gui::GObject* GetRefreshBtnObj() const;
    engine::gui::GObject* GetBuyBtnObj() const;
    // The seats of the two latest placements, earlier placement first (null
    // while fewer were made on this board): the tutorial's merge step points at
    // the two cats it placed, wherever they landed.
    std::array<Seat*, 2> LastPlacedSeats() const;

    // ---- auto-merge and merge hint ----
    // The first pair (earlier, later) of same-level cats of level 1 to 34 in
    // board order; with excludeUserDragCat, cats the player holds do not count.
    std::optional<std::array<Seat*, 2>> GetCanCombineTwoCat(bool excludeUserDragCat) const;
    void DoAutoCombine();
    void CombineTipEff();
    void DoCombineTipEff(const engine::Vec3& startPos, const engine::Vec3& endPos);
    void ResetCombineTipEff();
    engine::Routine AutoCombineSkillGuide(CallBack2 closeGuideEv);
    void OpenAutoCombineSkillGuide();
    bool autoCombineMoving() const { return autoCombineTweener != nullptr; }
    bool fingerShowing() const;

    void saveLevelDate();

    engine::Ref<CatGenerator> mCatGenerator;
    engine::Ref<CatCoinShower> mCatCoin;
    engine::Ref<engine::gui::GComponent> mRoot;
    engine::Ref<engine::gui::GComponent> mBillboard;
    engine::Ref<engine::gui::GList> mShowBoard;
    engine::Ref<ComplexFuncModule> mComplex;
    float m_update_level_time = 0;
    engine::Ref<engine::gui::GObject> finger;
    engine::Ref<SdkGameModule> sdkGameModule;
    std::int64_t m_combine_tip_time = 0;
    std::int64_t m_combine_time = 0;
    int RewardScale = 1;
    bool isPopDialog = false;
    bool isAutoCombineSkill = false;
    std::shared_ptr<engine::gui::GTweener> autoCombineTweener;
    engine::Ref<engine::gui::GObject> autoCombineCat;
    bool showCombineTipEff = false;
    std::shared_ptr<engine::gui::GTweener> fingerTipTweener;

private:
    bool bindPanel(bool quiet);
    void setItemCount(int count);
    void buyNow(const ParamBuyCat& param);
    BuyResult buyCatOutcome(const ParamBuyCat& param);
    void autoCombineDrop(engine::Ref<Seat> first, engine::Ref<Seat> cat2, engine::Vec3 startPos, engine::Vec3 endPos);
    void fingerDone();
    static std::int64_t nowSeconds();
    static void playSound(const std::string& name);

    std::vector<engine::Ref<Seat>> mSeats;
    std::vector<int> m_placed;
    bool m_bound = false;
    BuyResult m_lastBuy = BuyResult::Bought;
    std::uint64_t m_buyAttempts = 0;
};

std::string describeBuyResult(GameModule::BuyResult r);

}  // namespace catmerge
