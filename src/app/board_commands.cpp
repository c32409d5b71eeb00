// SPDX-License-Identifier: MIT
#include "app/board_commands.h"

#include <memory>
#include <string>

#include "app/app.h"
#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/gui/package.h"
#include "engine/gui/panel.h"
#include "engine/gui/stage.h"
#include "engine/render/screen.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/node/glayout.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/params.h"

namespace app {

namespace {

// Registers the script commands that read and play the merge board, and draws the same board as
// text. Handlers that need a board get it through liveBoard, act on it by a gesture, a direct call
// or an event, and then build their JSON from the state left behind. They share one HostBoard, so
// a board brought up by one command serves the next. liveStore yields the root's data, makes the
// root when there is none, and throws when that gives no data.
catmerge::DataPresenter& liveStore(Session& session) {
    session.app();
    // The game root is made here when the host has not made it (the main
    // screen makes it once it exists).
    catmerge::Player* root = catmerge::Player::getInstance();
    if (root == nullptr) root = catmerge::buildAppRoot();
    if (!root || !root->DataPstr) throw CommandError("the game root did not start (see log)");
    return *root->DataPstr;
}

// The board the host brought up on its own object while the main screen was
// not there; it ends with its scene (the hand-over to "Main", a restart).
struct HostBoard {
    // Tested before each use once frames have run, because the scene that owns the board can take
    // it away during a tick.
    engine::Ref<catmerge::GameModule> board;
};

// Frames a starting board may take to lay out its cells (its inited runs
// 0.01 s after it starts).
constexpr int kBoardStartFrames = 30;

// A board on a root object of the active scene other than `except`: the main
// screen's, ready or still starting.
catmerge::GameModule* activeSceneBoard(engine::Engine& engine, const catmerge::GameModule* except) {
    // `except` may be null; then the first board found on a root object is taken.
    engine::Scene* scene = engine.activeScene();
    if (scene == nullptr) return nullptr;
    // The root objects themselves are asked, not their children, so a board placed deeper in the
    // scene is not found here.
    for (const auto& root : scene->rootObjects())
        if (auto* board = root->GetComponent<catmerge::GameModule>(); board != nullptr && board != except) return board;
    return nullptr;
}

// Runs frames until `board` has its cells; false when it goes or does not get them in time.
bool waitForCells(engine::Engine& engine, const engine::Ref<catmerge::GameModule>& board) {
    // The reference is tested before every frame and once more after the loop, since a tick can
    // end the board. The limit of 30 frames at 1/60 s is half a second of game time. A board that
    // already has cells costs no frame.
    for (int i = 0; i < kBoardStartFrames && board && board->cellCount() == 0; ++i) engine.tick(1.0f / 60);
    return board && board->cellCount() > 0;
}

// The main screen's board, else one brought up on its own object with the
// game's own panel. Bringing one up runs frames, and those may be the
// start-up screen's hand-over to "Main", which ends the host's board with its
// scene: the command then works on the main screen's board instead.
catmerge::GameModule& liveBoard(Session& session, HostBoard& host) {
    // The returned store is not needed here. The call makes sure that the root and its data exist
    // before a board is looked for or built, and throws otherwise.
    liveStore(session);
    engine::Engine& engine = session.app().engine();
    // The first pass may build a board and lose it to a scene change during its own ticks; the
    // second pass then finds the main screen's board, or builds again if there is none yet. A host
    // board that survives the first pass without cells gets two more ticks in the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The host's board is excluded because it may itself sit on a root object of the active
        // scene and would be mistaken for the main screen's.
        if (catmerge::GameModule* scene = activeSceneBoard(engine, host.board.get())) {
            // Kept as a reference, not as the raw pointer, because waitForCells runs frames that
            // may destroy the board. After it returns true the board is there and can be handed
            // out.
            const engine::Ref<catmerge::GameModule> board(scene);
            if (!waitForCells(engine, board)) throw CommandError("the main screen's board did not start (see log)");
            return *board;
        }
        // Empty on first use and again after a scene took the board with it. A board that is still
        // there is reused, so later commands do not build a second one.
        if (!host.board) {
            // The package is added before the panel is made, since the panel is given names only
            // and finds its content through the loaded package.
            engine::gui::UIPackage::AddPackage(catmerge::GameModule::kPackagePath);
            auto* go = engine::GameObject::create("board");
            go->AddComponent<engine::gui::UIPanel>("Game", "GameScene");
            host.board = go->AddComponent<catmerge::GameModule>();
        }
        if (host.board->cellCount() > 0) return *host.board;
        // The node base runs inited a moment after the first frame.
        engine.tick(0.0f);
        // 0.02 s is longer than the 0.01 s after which inited runs, so this tick carries the board
        // past that point.
        engine.tick(0.02f);
        // Either tick may have ended the board with its scene, so the reference is tested again
        // before it is read.
        if (host.board && host.board->cellCount() > 0) return *host.board;
    }
    throw CommandError("the board did not start (see log)");
}

// A board without a generator gives an empty object, not null. `item` is tested for the box first,
// then for a positive id; whatever remains, 0 included, reads as "none".
Json generatorResult(const catmerge::GameModule& board) {
    Json out = Json::object();
    const catmerge::CatGenerator* gen = board.generator();
    if (gen == nullptr) return out;
    out["item"] = gen->Data.catId == catmerge::SeatData::kBox ? "box" : gen->Data.catId > 0 ? "cat" : "none";
    out["cooldown"] = gen->Data.RemainedCd;
    out["full"] = gen->isFull();
    out["text"] = gen->cdText();
    out["bar"] = gen->barPage();
    return out;
}

// Builds the state that the acting commands return, so they call it after their action. Parts that
// the board may lack, the coin shower and the offer panel, leave their keys out instead of giving
// null; a reader must allow for missing keys.
Json boardResult(catmerge::GameModule& board, catmerge::DataPresenter& store) {
    Json seats = Json::array();
    for (auto* s : board.AllSeats()) {
        const auto& d = s->Data();
        Json seat = Json::object();
        seat["id"] = d.id;
        // Written for positive ids alone, where the id is the cat's level. For the other seats a
        // reader has to go by `kind`.
        if (d.catId > 0) seat["cat"] = d.catId;
        // The order of the tests matters: positive ids and 0 are taken first, so "box" needs kBox
        // to be negative, and any other negative id falls through to "add". An id of 3 gives "cat"
        // and 0 gives "empty".
        seat["kind"] = d.catId > 0                           ? "cat"
                       : d.catId == 0                        ? "empty"
                       : d.catId == catmerge::SeatData::kBox ? "box"
                                                             : "add";
        seat["from"] = d.from;
        seat["cooldown"] = d.remainCD;
        seats.push_back(std::move(seat));
    }
    // Object keys are text, so level 1 is found under "1". The loop includes kTopLevel itself.
    Json prices = Json::object();
    for (int level = 1; level <= catmerge::GameModule::kTopLevel; ++level)
        prices[std::to_string(level)] = store.GetCatPrice(level);
    Json out = Json::object();
    out["seatCount"] = board.cellCount();
    out["columns"] = board.columns();
    // Text keeps every digit of a large balance exact for any reader.
    out["catCoin"] = std::to_string(catmerge::DataPresenter_ConbineCat::GetCatCoin(store));
    if (const catmerge::CatCoinShower* shower = board.GetCoinShower()) {
        out["perSecond"] = shower->perSecond();
        out["rateText"] = shower->rateText();
        out["coinText"] = shower->coinText();
    }
    // True for a scale of exactly 2; any other scale reads as not doubled.
    out["double"] = board.RewardScale == 2;
    out["gold"] = store.GetGold();
    out["money"] = store.GetMoney();
    Json offer = {{"level", board.offeredLevel()}, {"price", board.offeredPrice()}};
    if (const catmerge::ComplexFuncModule* c = board.complex()) {
        offer["text"] = c->priceText();
        offer["trash"] = c->isTrash();
    }
    out["offer"] = std::move(offer);
    out["generator"] = generatorResult(board);
    out["seats"] = std::move(seats);
    out["prices"] = std::move(prices);
    return out;
}

// Reads argument i as a seat id and checks it against the board's present size, so a board must be
// up first. With 12 cells the ids 0 to 11 pass and 12 fails. The range check comes before the cast
// to int, so the cast cannot change the value.
int seatArg(const Args& a, std::size_t i, const catmerge::GameModule& board) {
    auto id = a.integer(i, "seat id");
    if (id < 0 || id >= board.cellCount())
        a.fail("seat id must be between 0 and " + std::to_string(board.cellCount() - 1));
    return static_cast<int>(id);
}

// Gathers the merge hint and the auto-merge state without running a frame. `finger` is left out
// when the board has no finger object, while `pair` is null when no two cats can merge.
Json hintResult(const catmerge::GameModule& board) {
    Json out = Json::object();
    out["showing"] = board.fingerShowing();
    out["waiting"] = board.showCombineTipEff;
    if (const engine::gui::GObject* f = board.finger.get()) out["finger"] = {f->x(), f->y()};
    auto pair = board.GetCanCombineTwoCat(false);
    out["pair"] = pair ? Json::array({(*pair)[0]->Data().id, (*pair)[1]->Data().id}) : Json(nullptr);
    // Worked out at the time of the call, in the unit of CurrentTimestamp, so it keeps growing
    // until m_combine_time is set again.
    out["sinceMerge"] = catmerge::Utils::CurrentTimestamp() - board.m_combine_time;
    out["autoMerge"] = board.isAutoCombineSkill;
    out["moving"] = board.autoCombineMoving();
    out["isPopDialog"] = board.isPopDialog;
    // Stays an empty array when no seat is lit.
    Json lit = Json::array();
    for (auto* s : board.AllSeats())
        if (s->lightPlaying()) lit.push_back(s->Data().id);
    out["lit"] = std::move(lit);
    return out;
}

}  // namespace

// Unlike liveBoard this runs no frames, builds nothing and throws no CommandError. It asks the
// root's CurScene alone, and a missing root, scene or board each gives null, so callers must test
// the result.
catmerge::GameModule* sceneBoard() {
    catmerge::Player* root = catmerge::Player::getInstance();
    catmerge::GScene* scene = root ? root->CurScene.get() : nullptr;
    return scene ? scene->GetComponent<catmerge::GameModule>() : nullptr;
}

// Cells are padded to six characters between bars, to match the rule line of one "------+" per
// column: three columns give "+------+------+------+". The same rule closes each row.
std::string boardText(const catmerge::GameModule& board) {
    // Must be above zero when there are seats, because the loop below takes the seat index modulo
    // this value.
    const int cols = board.columns();
    const auto seats = board.AllSeats();
    std::string line = "+";
    for (int c = 0; c < cols; ++c) line += "------+";
    line += "\n";
    std::string out;
    catmerge::DataPresenter* store = catmerge::GNode::dataPresenter();
    // Without a store the balance is drawn as 0; unlike liveStore, this does not make the root.
    const std::int64_t coins = store ? catmerge::DataPresenter_ConbineCat::GetCatCoin(*store) : 0;
    out += "cat coins " + catmerge::Utils::FormatCatCoin(coins);
    if (const catmerge::CatCoinShower* shower = board.GetCoinShower())
        out += "  (" + catmerge::Utils::FormatCatCoin(shower->perSecond()) + "/s)";
    if (board.RewardScale == 2) out += "  double coins";
    if (board.isAutoCombineSkill) out += "  auto-merge";
    out += "\n" + line;
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const int id = seats[i]->Data().catId;
        // Same order of tests as for `kind` in boardResult: positive, zero, box, and the rest as
        // the add slot.
        std::string cell = id > 0                           ? "L" + std::to_string(id)
                           : id == 0                        ? ""
                           : id == catmerge::SeatData::kBox ? "box"
                                                            : "+add";
        // The star marks a cat being dragged. It is put on before the padding is worked out, so it
        // counts towards the six characters.
        if (seats[i]->IsUserDrag()) cell = "*" + cell;
        // "L12" has three characters, so pad is 3: one space goes left and two go right. The size
        // is compared first because the subtraction is unsigned and would wrap for a longer cell;
        // such a cell gets no padding and sticks out.
        const std::size_t pad = cell.size() < 6 ? 6 - cell.size() : 0;
        out += "|" + std::string(pad / 2, ' ') + cell + std::string(pad - pad / 2, ' ');
        // A row ends at its last column or at the last seat, whichever comes first, so a
        // part-filled row is closed too.
        if (static_cast<int>(i % static_cast<std::size_t>(cols)) == cols - 1 || i + 1 == seats.size()) {
            // Fills a short last row with blank cells. With 4 columns and 10 seats the last index
            // is 9, in column 1, so k takes 2 and 3 and adds two blanks. A full row adds none.
            for (std::size_t k = i % static_cast<std::size_t>(cols) + 1; k < static_cast<std::size_t>(cols); ++k)
                out += "|      ";
            out += "|\n" + line;
        }
    }
    if (const catmerge::CatGenerator* gen = board.generator()) {
        out += "generator: next ";
        out += gen->Data.catId == catmerge::SeatData::kBox ? "gift box" : "cat";
        // A full generator shows that it waits for a seat in place of its countdown.
        out += gen->isFull() ? ", full (waiting for a seat)" : " in " + gen->cdText() + " s";
        out += "\n";
    }
    out += "buy: level " + std::to_string(board.offeredLevel()) + " for " +
           catmerge::Utils::FormatCatCoin(board.offeredPrice()) + "\n";
    return out;
}

// The handlers keep a reference to `session`, so it must outlive their use by the driver.
void addBoardCommands(Driver& driver, Session& session) {
    // Each handler that needs a board holds a copy of this pointer, which keeps the holder alive
    // after this function returns and lets them all see the same host board.
    auto host = std::make_shared<HostBoard>();
    driver.add("board", "",
               [&session, host](const Args& a) {
                   a.expectCount(0);
                   auto& board = liveBoard(session, *host);
                   return boardResult(board, liveStore(session));
               },
               {CommandGroup::Inspect, "the board: seats, balance, generator, offer and prices", "board"});
    driver.add(
        "drag seat", "A seat B | A bin",
        [&session, host](const Args& a) {
            // The number of arguments picks the form: `A bin` has two and `A seat B` has three.
            // The word in the middle is then checked against that form.
            a.expectCount(2, 3);
            App& app = session.app();
            auto& board = liveBoard(session, *host);
            const int from = seatArg(a, 0, board);
            engine::Vec2 to;
            std::string where;
            int target = -1;
            if (a.size() == 2) {
                if (a.text(1, "target") != "bin") a.fail("the target is `seat B` or `bin`");
                auto bin = board.binRect();
                // The drop point is the middle of the bin: a bin at x 100 with width 40 gives x
                // 120.
                to = {bin.x + bin.w / 2, bin.y + bin.h / 2};
                where = "the bin";
            } else {
                if (a.text(1, "target") != "seat") a.fail("the target is `seat B` or `bin`");
                target = seatArg(a, 2, board);
                const engine::Vec3 c = board.cellCentre(target);
                to = {c.x, c.y};
                where = "seat " + std::to_string(target);
            }
            catmerge::Seat* seat = board.seatAt(from);
            // Copies, not references: the gesture changes the seats, and the message below is
            // worked out by comparing these values with the ones found afterwards.
            const catmerge::SeatData before = seat->Data();
            // The bin has no seat, so a default value stands in; it is read in the seat branch
            // alone.
            const catmerge::SeatData targetBefore = target >= 0 ? board.seatAt(target)->Data() : catmerge::SeatData{};
            // An empty seat, a box and the add slot all have ids of 0 or below, so this one test
            // turns them away before any gesture runs.
            if (before.catId <= 0)
                throw CommandError("seat " + std::to_string(from) + " holds " +
                                   (before.catId == 0                          ? "nothing"
                                    : before.catId == catmerge::SeatData::kBox ? "a gift box (open it with `box open`)"
                                                                               : "the add-seat slot") +
                                   ": no cat to drag");
            // The gesture aims at the drawn object, so a seat without one cannot be dragged from.
            if (!seat->UIObj) throw CommandError("seat " + std::to_string(from) + " is not drawn");
            // The drag is given a drawn object and an end point, not a seat id. What the board
            // made of it has to be read back from the seats.
            Json gesture = dragNode(app, engine::render::UiNode::gui(seat->UIObj.get()), to, kDefaultDragSeconds,
                                    "the cat on seat " + std::to_string(from));
            Json out = boardResult(board, liveStore(session));
            out["gesture"] = std::move(gesture);
            const catmerge::SeatData after = seat->Data();
            std::string message;
            // For the bin, an emptied seat is the sign of success; any other id means that the cat
            // was not taken.
            if (target < 0) {
                message = after.catId == 0 ? "the level " + std::to_string(before.catId) + " cat went into the bin"
                                           : "nothing happened: the cat went back to seat " + std::to_string(from);
            } else {
                const catmerge::SeatData targetAfter = board.seatAt(target)->Data();
                // Levels before and after tell the outcomes apart. Level 3 dropped on level 3
                // leaves 0 and 4: a merge. Level 3 dropped on an empty seat leaves 0 and 3: a
                // move. Level 3 dropped on level 5 leaves 5 and 3: a swap.
                if (targetAfter.catId == before.catId + 1 && targetBefore.catId == before.catId && after.catId == 0)
                    message = "merged into a level " + std::to_string(targetAfter.catId) + " cat on seat " +
                              std::to_string(target);
                else if (after.catId == 0 && targetAfter.catId == before.catId)
                    message = "moved the cat to seat " + std::to_string(target);
                else if (after.catId == targetBefore.catId && targetAfter.catId == before.catId && after.catId > 0)
                    message = "swapped the cats of seats " + std::to_string(from) + " and " + std::to_string(target);
                else
                    message = "nothing happened: the cat went back to seat " + std::to_string(from);
            }
            out["message"] = message;
            return out;
        },
        {CommandGroup::Play, "drag the cat of seat A onto seat B (merge, move or swap) or into the bin",
         "drag seat 0 seat 1"});
    driver.add(
        "buy", "",
        [&session, host](const Args& a) {
            a.expectCount(0);
            App& app = session.app();
            auto& board = liveBoard(session, *host);
            auto& store = liveStore(session);
            // Level and price are read before the tap, because a purchase may change the offer;
            // the reply must name what the button stood for when it was pressed.
            const int level = board.offeredLevel();
            const auto price = store.GetCatPrice(level);
            engine::gui::GObject* button = board.GetBuyBtnObj();
            if (button == nullptr) a.fail("the board has no buy button");
            // Counted before the tap so that a press which started no purchase can be told from
            // one that was refused.
            const std::uint64_t attempts = board.buyAttempts();
            Json gesture = tapNode(app, engine::render::UiNode::gui(button), "the buy button");
            Json out = boardResult(board, store);
            out["gesture"] = std::move(gesture);
            // An unchanged count means that lastBuyResult still belongs to an earlier press, so it
            // is not read; `bought` is null instead of an object.
            if (board.buyAttempts() == attempts) {
                out["bought"] = nullptr;
                out["message"] = "the buy button took the press but bought nothing (it is busy; try again)";
                return out;
            }
            const auto result = board.lastBuyResult();
            out["bought"] = {{"result", catmerge::describeBuyResult(result)}, {"level", level}, {"price", price}};
            const std::string cat = "a level " + std::to_string(level) + " cat";
            switch (result) {
            case catmerge::GameModule::BuyResult::Bought:
                out["message"] = "bought " + cat + " for " + catmerge::Utils::FormatCatCoin(price) + " cat coins";
                break;
            // The balance in this message is read after the press, while the price is the one
            // taken before it.
            case catmerge::GameModule::BuyResult::NoCoins:
                out["message"] = "not enough cat coins: " + cat + " costs " + catmerge::Utils::FormatCatCoin(price) +
                                 ", you have " +
                                 catmerge::Utils::FormatCatCoin(catmerge::DataPresenter_ConbineCat::GetCatCoin(store));
                break;
            case catmerge::GameModule::BuyResult::NoSeat:
                out["message"] = "no free seat: merge or bin a cat first";
                break;
            case catmerge::GameModule::BuyResult::NeedSeat:
                out["message"] = "every seat is taken: the extra-seat offer opened";
                break;
            }
            return out;
        },
        {CommandGroup::Play, "press the buy button: a cat of the offered level for its price", "buy"});
    driver.add("catcoin add", "N",
               [&session](const Args& a) {
                   a.expectCount(1);
                   auto n = a.integer(0, "N");
                   // Coins need the store alone, so no board is brought up for this command. The
                   // reply is the balance read back after the change.
                   auto& store = liveStore(session);
                   catmerge::DataPresenter_ConbineCat::AddCatCoin(store, n);
                   Json out = Json::object();
                   out["catCoin"] = std::to_string(catmerge::DataPresenter_ConbineCat::GetCatCoin(store));
                   return out;
               },
               {CommandGroup::Test, "add cat coins (negative spends)", "catcoin add 1000"});
    driver.add("box open", "ID",
               [&session, host](const Args& a) {
                   a.expectCount(1);
                   auto& board = liveBoard(session, *host);
                   const int id = seatArg(a, 0, board);
                   // Checked before the click so that a seat holding a cat or nothing gives a
                   // clear error.
                   if (board.seatAt(id)->Data().catId != catmerge::SeatData::kBox)
                       a.fail("seat " + std::to_string(id) + " holds no gift box");
                   // Calls the seat's click handler directly, with no gesture, so the reply has no
                   // `gesture` key.
                   board.seatAt(id)->openBoxClick();
                   return boardResult(board, liveStore(session));
               },
               {CommandGroup::Test, "open the gift box on a seat", "box open 2"});
    driver.add("seat add", "",
               [&session, host](const Args& a) {
                   a.expectCount(0);
                   auto& board = liveBoard(session, *host);
                   // Goes to the board directly, not through an offer or a button; `seatCount` in
                   // the reply shows the result.
                   board.AddSeats();
                   return boardResult(board, liveStore(session));
               },
               {CommandGroup::Test, "grant one seat", "seat add"});
    driver.add("generator", "",
               [&session, host](const Args& a) {
                   a.expectCount(0);
                   return generatorResult(liveBoard(session, *host));
               },
               {CommandGroup::Inspect, "the generator's state", "generator"});
    driver.add("generator tap", "",
               [&session, host](const Args& a) {
                   a.expectCount(0);
                   auto& board = liveBoard(session, *host);
                   engine::gui::GObject* toucher = board.GetRefreshBtnObj();
                   // The tap needs an object to aim at, so a board without one is refused here.
                   if (toucher == nullptr) a.fail("the board has no generator to tap");
                   Json gesture = tapNode(session.app(), engine::render::UiNode::gui(toucher), "the generator");
                   // Read after the tap, so `cooldown` is the value that the tap left.
                   Json out = generatorResult(board);
                   out["gesture"] = std::move(gesture);
                   return out;
               },
               {CommandGroup::Play, "tap the generator: one second off its countdown", "generator tap"});
    driver.add("hint", "",
               [&session, host](const Args& a) {
                   a.expectCount(0);
                   return hintResult(liveBoard(session, *host));
               },
               {CommandGroup::Inspect, "the merge hint and the auto-merge skill's state", "hint"});
    driver.add("coins double", "on|off",
               [&session, host](const Args& a) {
                   a.expectCount(1);
                   const std::string& v = a.text(0, "on|off");
                   // The word is checked before liveBoard, so a bad argument brings up no board
                   // and runs no frames.
                   if (v != "on" && v != "off") a.fail("double coins are `on` or `off`");
                   // The board is brought up before the event is pushed, so that it exists by
                   // then.
                   auto& board = liveBoard(session, *host);
                   catmerge::CommonParam1 p;
                   // The event carries the switch as the text "true" or "false", not as a bool.
                   p.val = v == "on" ? "true" : "false";
                   catmerge::GNode::pushEv(catmerge::EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, p);
                   return boardResult(board, liveStore(session));
               },
               {CommandGroup::Test, "switch double coins on or off as the booster does", "coins double on"});
}

}  // namespace app
