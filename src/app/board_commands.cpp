// SPDX-License-Identifier: MIT
#include "app/board_commands.h"

#include <string>

#include "app/app.h"
#include "engine/engine.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/game_module.h"

namespace app {

namespace {

catmerge::DataPresenter& liveStore(Session& session) {
    session.app();
    // The game root is made here when the host has not made it (the main
    // screen makes it once it exists).
    catmerge::Player* root = catmerge::Player::getInstance();
    if (root == nullptr) root = catmerge::buildAppRoot();
    if (!root || !root->DataPstr) throw CommandError("the game root did not start (see log)");
    return *root->DataPstr;
}

// The live board, brought up on its own object when there is none (a restart
// ends the old one with its scene).
catmerge::GameModule& liveBoard(Session& session) {
    static engine::Ref<catmerge::GameModule> board;
    liveStore(session);
    if (!board || board->cellCount() == 0) {
        if (!board) board = engine::GameObject::create("board")->AddComponent<catmerge::GameModule>();
        // The node base runs inited a moment after the first frame.
        session.app().engine().tick(0.0f);
        session.app().engine().tick(0.02f);
        if (board->cellCount() == 0) throw CommandError("the board did not start");
    }
    return *board;
}

Json boardResult(catmerge::GameModule& board, catmerge::DataPresenter& store) {
    Json seats = Json::array();
    for (auto* s : board.AllSeats()) {
        const auto& d = s->Data();
        Json seat = Json::object();
        seat["id"] = d.id;
        if (d.catId > 0) seat["cat"] = d.catId;
        seat["kind"] = d.catId > 0 ? "cat" : d.catId == 0 ? "empty" : d.catId == catmerge::SeatData::kBox ? "box" : "add";
        seat["from"] = d.from;
        seat["cooldown"] = d.remainCD;
        seats.push_back(std::move(seat));
    }
    Json prices = Json::object();
    for (int level = 1; level <= catmerge::GameModule::kTopLevel; ++level)
        prices[std::to_string(level)] = store.GetCatPrice(level);
    Json out = Json::object();
    out["seatCount"] = board.cellCount();
    out["columns"] = board.columns();
    // Text keeps every digit of a large balance exact for any reader.
    out["catCoin"] = std::to_string(catmerge::DataPresenter_ConbineCat::GetCatCoin(store));
    out["gold"] = store.GetGold();
    out["money"] = store.GetMoney();
    out["offer"] = {{"level", board.offeredLevel()}, {"price", board.offeredPrice()}};
    out["seats"] = std::move(seats);
    out["prices"] = std::move(prices);
    return out;
}

int seatArg(const Args& a, std::size_t i, const catmerge::GameModule& board) {
    auto id = a.integer(i, "seat id");
    if (id < 0 || id >= board.cellCount())
        a.fail("seat id must be between 0 and " + std::to_string(board.cellCount() - 1));
    return static_cast<int>(id);
}

}  // namespace

void addBoardCommands(Driver& driver, Session& session) {
    driver.add("board", "", [&session](const Args& a) {
        a.expectCount(0);
        auto& board = liveBoard(session);
        return boardResult(board, liveStore(session));
    });
    driver.add("drag seat", "A seat B | A bin", [&session](const Args& a) {
        a.expectCount(2, 3);
        auto& board = liveBoard(session);
        const int from = seatArg(a, 0, board);
        engine::Vec3 pos;
        if (a.size() == 2) {
            if (a.text(1, "target") != "bin") a.fail("the target is `seat B` or `bin`");
            auto bin = board.binRect();
            pos = engine::Vec3(bin.x + bin.w / 2, bin.y + bin.h / 2, 0);
        } else {
            if (a.text(1, "target") != "seat") a.fail("the target is `seat B` or `bin`");
            pos = board.cellCentre(seatArg(a, 2, board));
        }
        auto* seat = board.seatAt(from);
        if (!seat->touchBegin()) a.fail("seat " + std::to_string(from) + " holds no cat that can be dragged");
        seat->touchEnd(pos);
        return boardResult(board, liveStore(session));
    });
    driver.add("buy", "", [&session](const Args& a) {
        a.expectCount(0);
        auto& board = liveBoard(session);
        auto& store = liveStore(session);
        const int level = board.offeredLevel();
        const auto price = store.GetCatPrice(level);
        auto result = board.BuyCat(catmerge::ParamBuyCat{level, {}});
        Json out = boardResult(board, store);
        out["bought"] = {{"result", catmerge::describeBuyResult(result)}, {"level", level}, {"price", price}};
        return out;
    });
    driver.add("catcoin add", "N", [&session](const Args& a) {
        a.expectCount(1);
        auto n = a.integer(0, "N");
        auto& store = liveStore(session);
        catmerge::DataPresenter_ConbineCat::AddCatCoin(store, n);
        Json out = Json::object();
        out["catCoin"] = std::to_string(catmerge::DataPresenter_ConbineCat::GetCatCoin(store));
        return out;
    });
    driver.add("box open", "ID", [&session](const Args& a) {
        a.expectCount(1);
        auto& board = liveBoard(session);
        const int id = seatArg(a, 0, board);
        if (board.seatAt(id)->Data().catId != catmerge::SeatData::kBox)
            a.fail("seat " + std::to_string(id) + " holds no gift box");
        board.seatAt(id)->openBoxClick();
        return boardResult(board, liveStore(session));
    });
    driver.add("seat add", "", [&session](const Args& a) {
        a.expectCount(0);
        auto& board = liveBoard(session);
        board.AddSeats();
        return boardResult(board, liveStore(session));
    });
}

}  // namespace app
