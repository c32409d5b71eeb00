// SPDX-License-Identifier: MIT
#include "game/dialogs/choose_game_dialog.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "engine/gui/controller.h"
#include "engine/gui/loader.h"
#include "engine/gui/text.h"
#include "engine/log.h"
#include "framework/app/config_mgr.h"
#include "framework/state/data_presenter.h"
#include "game/board/params.h"
#include "game/dialogs/exchange_pages.h"
#include "platform/analytics/report.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Caps the picks in onRowPress and is the size onSubmit tops a smaller choice up to.
constexpr int kMaxChosen = 3;
constexpr const char* kCommonPackagePath = "common/img/Common";

// Gives null for a null row, a row that is no component, or one without the controller; onRowPress
// then ignores the press.
gui::Controller* chooseStatus(gui::GObject* row) {
    auto* comp = row ? row->as<gui::GComponent>() : nullptr;
    return comp ? comp->getController("chooseStatus") : nullptr;
}

}  // namespace

void ChooseGameDialog::doInit(const std::any& param) {
    // The callback is stored before the early close below, because DestorySelf runs it even when
    // the dialog never showed. A parameter of another type leaves closeEv empty and is no error.
    if (const auto* p = std::any_cast<CommonParam1>(&param)) {
        if (auto it = p->funcDic.find("closeEv"); it != p->funcDic.end()) closeEv = it->second;
    }
    // Order counts: onSubmit takes ids from the front once the player's own picks are removed.
    m_reserve_game = {2, 1, 8};
    // This has to come before the base doInit and the package loads, so a player who has already
    // chosen builds no UI. Without a store the check is skipped and the chooser opens.
    if (const DataPresenter* store = dataPresenter(); store && !store->getUserChooseGame().empty()) {
        closeDialog();
        return;
    }

    GDialog::doInit(param);
    showBg(false);
    loadModule(exchange::kPackagePath);
    loadModule(kCommonPackagePath);
    gui::GComponent* ui = boundUI(exchange::kPackage, "ChooseGameDialog");
    if (ui == nullptr) throw std::runtime_error("the chooser component 'withdrawash/ChooseGameDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("ChooseGameDialog");
    setUIObjectHeightToFixNotch(ui->getChild("bg"));

    m_submit = engine::Ref<gui::GButton>(ui->getChildAs<gui::GButton>("submit"));
    if (gui::GButton* submit = m_submit.get()) {
        // Nothing is picked yet; onRowPress enables the button with the first pick and disables it
        // when the last one is dropped.
        submit->setEnabled(false);
        if (gui::Controller* adType = submit->getController("adType")) adType->setSelectedPage("inter");
        setLgObj(submit->getChildAs<gui::GTextField>("interTitle"), "games_button");
        submit->onClick().add([this] { onSubmit(); });
    }
    if (auto* head = ui->getChildAs<gui::GComponent>("n14")) {
        setLgObj(head->getChildAs<gui::GTextField>("title"), "game");
        setLgObj(head->getChildAs<gui::GTextField>("subtitle"), "games");
    }

    const ConfigMgr* tables = config();
    // A copy: rows and presses refer to games by index into this vector, so it must not be
    // reordered once the list is filled.
    if (const std::vector<SupportGame>* games = tables ? tables->getSupportGameList() : nullptr)
        m_game_list_data = *games;
    m_game_list_view = engine::Ref<gui::GList>(ui->getChildAs<gui::GList>("gameList"));
    if (gui::GList* list = m_game_list_view.get()) {
        // The renderer is set before the item count, so that the rows made for that count get
        // their content.
        list->setItemRenderer([this](int index, gui::GObject* obj) { RenderExchange(index, obj); });
        list->setNumItems(static_cast<int>(m_game_list_data.size()));
    } else {
        engine::Log::error("chooser: no list 'gameList'");
    }
}

void ChooseGameDialog::RenderExchange(int index, gui::GObject* obj) {
    auto* row = obj ? obj->as<gui::GComponent>() : nullptr;
    if (row == nullptr || index < 0 || index >= static_cast<int>(m_game_list_data.size())) return;
    const SupportGame& game = m_game_list_data[static_cast<std::size_t>(index)];
    if (gui::GObject* t = row->getChild("chooseTitle")) t->setText(game.gameName);
    if (gui::GObject* t = row->getChild("unchooseTitle")) t->setText(game.gameName);
    if (auto* icon = row->getChildAs<gui::GLoader>("gameIcon")) icon->setURL("ui://withdrawash/" + game.gameIcon);
    // Uses set rather than add, so a row rendered again keeps one handler, with its latest index.
    row->onClick().set([this, index] { onRowPress(index); });
}

// Toggles a row. The controller page holds what the row shows (0 unchosen, 1 chosen) and
// m_choose_game holds the picks in the order they were made; both have to change together.
void ChooseGameDialog::onRowPress(int index) {
    AudioAnNiu();
    if (m_submitted || index < 0 || index >= static_cast<int>(m_game_list_data.size())) return;
    gui::GList* list = m_game_list_view.get();
    gui::GObject* row = list ? list->getChildAt(list->itemIndexToChildIndex(index)) : nullptr;
    gui::Controller* status = chooseStatus(row);
    if (status == nullptr) return;
    const SupportGame& game = m_game_list_data[static_cast<std::size_t>(index)];
    // Picks are matched by gameId, since m_choose_game holds copies of the table entries.
    auto sameId = [&game](const SupportGame& g) { return g.gameId == game.gameId; };
    if (status->selectedIndex() != 0) {
        status->setSelectedIndex(0);
        if (auto it = std::find_if(m_choose_game.begin(), m_choose_game.end(), sameId); it != m_choose_game.end())
            m_choose_game.erase(it);
        if (m_choose_game.empty())
            if (gui::GButton* submit = m_submit.get()) submit->setEnabled(false);
        return;
    }
    // Tested after the deselect branch, so with three picks a chosen row can still be dropped,
    // while a press on a fourth changes nothing.
    if (static_cast<int>(m_choose_game.size()) >= kMaxChosen) return;
    status->setSelectedIndex(1);
    if (std::none_of(m_choose_game.begin(), m_choose_game.end(), sameId)) {
        m_choose_game.push_back(game);
        if (gui::GButton* submit = m_submit.get()) submit->setEnabled(true);
    }
}

// Fixes the choice for good: top up, save, credit and report each game, close. m_submitted is set
// first, so a second tap cannot credit again.
void ChooseGameDialog::onSubmit() {
    AudioAnNiu();
    if (m_submitted || m_choose_game.empty()) return;
    m_submitted = true;
    const int n = static_cast<int>(m_choose_game.size());
    if (n <= 2) {
        // Removing the picks first keeps a game from being added twice. With game 1 picked, the
        // reserve becomes {2, 8}, two are wanted, and the choice ends as 1, 2, 8.
        for (const SupportGame& g : m_choose_game) std::erase(m_reserve_game, g.gameId);
        const ConfigMgr* tables = config();
        const int wanted = kMaxChosen - n;
        // An id the table does not know adds nothing but still uses one of the wanted turns.
        for (int i = 0; i < wanted && i < static_cast<int>(m_reserve_game.size()); ++i)
            if (const SupportGame* g =
                    tables ? tables->getSupportGameById(m_reserve_game[static_cast<std::size_t>(i)]) : nullptr)
                m_choose_game.push_back(*g);
    }
    DataPresenter* store = dataPresenter();
    // Saves the topped-up list, which is what makes the next doInit close at once.
    if (store != nullptr) store->setUserChooseGame(m_choose_game);
    for (const SupportGame& g : m_choose_game) {
        int type = 0;
        const auto [end, ec] = std::from_chars(g.type.data(), g.type.data() + g.type.size(), type);
        // The whole text must be a number: "12a" parses as 12 but stops early and is refused, as
        // is an empty text. The game stays in the saved choice and is still reported.
        if (ec != std::errc() || end != g.type.data() + g.type.size()) {
            engine::Log::error("chooser: the currency type '" + g.type + "' of game " + std::to_string(g.gameId) +
                               " is no number; nothing credited");
        } else if (store != nullptr) {
            store->AddItemDataByType(type, 1);
        }
        Report::ChooseGame(g.gameId);
    }
    closeDialog();
}

void ChooseGameDialog::DestorySelf() {
    // The flag is set before the call, so closeEv runs once even if it leads back here. It runs
    // before the base class tears the dialog down.
    if (!m_closeEvRan) {
        m_closeEvRan = true;
        if (closeEv) closeEv(std::any{});
    }
    GDialog::DestorySelf();
}

}  // namespace catmerge
