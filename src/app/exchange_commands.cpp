// SPDX-License-Identifier: MIT
#include "app/exchange_commands.h"

#include <string>
#include <vector>

#include "app/app.h"
#include "app/game_commands.h"
#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/gui/controller.h"
#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "engine/gui/loader.h"
#include "engine/gui/stage.h"
#include "engine/gui/text.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/ui/ui_layer.h"
#include "game/board/params.h"
#include "game/dialogs/choose_game_dialog.h"
#include "game/dialogs/game_object_exchange_dialog.h"
#include "game/dialogs/record_list_dialog.h"
#include "game/dialogs/set_info_dialog.h"
#include "game/dialogs/setting_dialog.h"
#include "game/dialogs/tools_withdrawash_dialog.h"
#include "game/guide/guide.h"

namespace app {

namespace {

namespace gui = engine::gui;
using catmerge::ChooseGameDialog;
using catmerge::GameObjectExchangeDialog;
using catmerge::RecordListDialog;
using catmerge::SetInfoDialog;
using catmerge::ToolsWithdrawashDialog;

// Time for an opening to finish: the pop-up (0.3 s) and the first page scroll (0.3 s).
constexpr double kOpenSeconds = 0.5;
// Advanced after a tap on a tab, before the state is read, so that the report shows the page the
// list has moved to and not one caught halfway.
constexpr double kScrollSeconds = 0.4;

// The exchange page on top (the newest open of either kind).
struct Page {
    // topPage() sets at most one of these two pointers, and both stay null when no exchange page
    // is open. The accessors below test cash first and then items. The dialogs are not owned here,
    // so a Page is looked up for each command and not kept from one to the next.
    ToolsWithdrawashDialog* cash = nullptr;
    GameObjectExchangeDialog* items = nullptr;
    explicit operator bool() const { return cash || items; }
    // The list that holds one page component per tab; null without an open page.
    gui::GList* pages() const {
        return cash ? cash->m_content_list.get() : items ? items->m_content_list.get() : nullptr;
    }
    gui::GList* tabs() const { return cash ? cash->m_head_tab.get() : items ? items->m_head_tab.get() : nullptr; }
    // The dialog's own page number, which currentRows() uses as an item index into pages(). It is
    // also 0 when no page is open, so test the Page itself before relying on it.
    int current() const { return cash ? cash->m_type : items ? items->m_type : 0; }
};

// Walks all the open dialogs and lets each later match replace the earlier one, so the last page
// in openDialogs() order wins. Each match assigns a whole Page, which clears the other pointer:
// with cash opened first and items after it, the result is {null, items}. Other dialogs lying
// above the page, such as a form, are passed over.
Page topPage() {
    Page page;
    catmerge::UILayer* layer = catmerge::UILayer::instance();
    if (layer == nullptr) return page;
    for (catmerge::GDialog* d : layer->openDialogs()) {
        if (auto* c = dynamic_cast<ToolsWithdrawashDialog*>(d)) page = Page{c, nullptr};
        if (auto* i = dynamic_cast<GameObjectExchangeDialog*>(d)) page = Page{nullptr, i};
    }
    return page;
}

// For commands that make no sense without a page. The CommandError becomes the failed output line
// of that command, and the script goes on with the next one.
Page requirePage() {
    Page page = topPage();
    if (!page) throw CommandError("no exchange page is open (use `exchange open cash|items`)");
    return page;
}

// Takes an item index, which need not equal the child index in a list, hence the conversion. Gives
// null for a null list, when no object is found or when the object is no component; callers check
// their index against the item count or the data first.
gui::GComponent* listChild(gui::GList* list, int itemIndex) {
    if (list == nullptr) return nullptr;
    gui::GObject* obj = list->getChildAt(list->itemIndexToChildIndex(itemIndex));
    return obj ? obj->as<gui::GComponent>() : nullptr;
}

// The offer or item rows of the page the list shows now.
gui::GList* currentRows(const Page& page) {
    // Two steps: the page component at the current index, then its inner list "n0". Null when
    // either is missing, which rowsJson() and `exchange press` treat as a page with no rows.
    gui::GComponent* shown = listChild(page.pages(), page.current());
    return shown ? shown->getChildAs<gui::GList>("n0") : nullptr;
}

// The path may go through nested components, as "exchange.n1" does. A null component or a missing
// object reads as an empty string, so a report cannot tell an absent part from an empty one.
std::string textOf(gui::GComponent* comp, const char* path) {
    gui::GObject* obj = comp ? comp->getChildByPath(path) : nullptr;
    return obj ? obj->text() : std::string();
}

// Like textOf(), and also empty when the object found is not a loader.
std::string urlOf(gui::GComponent* comp, const char* path) {
    gui::GObject* obj = comp ? comp->getChildByPath(path) : nullptr;
    auto* loader = obj ? obj->as<gui::GLoader>() : nullptr;
    return loader ? loader->url() : std::string();
}

// Describes each row from what its controls show, not from the dialog's data. "row" is the item
// index that `exchange press` takes. A row without a component is skipped, so the place in the
// array can differ from it: if row 1 has none, the entries carry 0 and 2.
Json rowsJson(const Page& page) {
    Json rows = Json::array();
    gui::GList* list = currentRows(page);
    const int count = list ? list->numItems() : 0;
    for (int i = 0; i < count; ++i) {
        gui::GComponent* row = listChild(list, i);
        if (row == nullptr) continue;
        Json r = Json::object();
        r["row"] = i;
        r["name"] = textOf(row, "name");
        r["progress"] = textOf(row, "progressText");
        gui::GObject* button = row->getChild("exchange");
        // A row without the button reports false, the same as one whose button is disabled.
        r["enabled"] = button != nullptr && button->enabled();
        r["icon"] = urlOf(row, "icon");
        // Only the item page's rows get these two members; on the cash page they are absent, not
        // empty.
        if (page.items) {
            r["label"] = textOf(row, "exchange.n1");
            gui::GObject* hot = row->getChild("hotLogo");
            r["hot"] = hot != nullptr && hot->visible();
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// JSON null when no form is open, so a script can tell a closed form from one with empty fields.
Json formJson(SetInfoDialog* form) {
    if (form == nullptr) return Json();
    gui::GComponent* ui = form->m_dialogUI.get();
    Json out = Json::object();
    out["kind"] = form->isWithdrawMoney ? "email" : "id";
    gui::Controller* status = ui ? ui->getController("status") : nullptr;
    out["state"] = status ? status->selectedPage() : std::string();
    out["title"] = textOf(ui, "n8");
    out["prompt"] = form->input ? form->input->promptText() : std::string();
    out["entry"] = form->input ? form->input->text() : std::string();
    out["confirm"] = form->inputConfirm ? form->inputConfirm->text() : std::string();
    out["claimTitle"] = textOf(ui, "n17");
    out["claimText"] = textOf(ui, "n7");
    // The button holds two texts, and claimed() decides which of them is reported: n2 once the
    // form is claimed, n1 before that.
    out["button"] = textOf(ui, form->claimed() ? "n24.n2" : "n24.n1");
    return out;
}

// JSON null for the item page, which passes no cash dialog, and for a cash page without a guide.
Json guideJson(ToolsWithdrawashDialog* cash) {
    catmerge::Guide* g = cash ? cash->guide() : nullptr;
    if (g == nullptr) return Json();
    Json out = Json::object();
    // The step is derived, not stored: while the current parameters name a next guide this is step
    // 1, and the one with no successor is step 2.
    out["step"] = g->currentParam().nextGuide ? 1 : 2;
    // The bounds are global, not relative to the mask's parent. Without the mask the "hole" member
    // is left out.
    if (gui::GGraph* hole = g->mask2.get()) {
        const engine::Rect r = hole->globalBounds();
        // A braced list whose elements are all pairs starting with a string becomes a JSON object,
        // so this gives {"x":...,"y":...,"w":...,"h":...}.
        out["hole"] = {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}};
    }
    return out;
}

// Reports the choice twice: "chosen" in each row comes from the row's controller, as drawn, while
// the outer "chosen" array comes from the dialog's own selection. A script can thus check that the
// two agree. JSON null when no chooser is open.
Json chooserJson(ChooseGameDialog* chooser) {
    if (chooser == nullptr) return Json();
    Json out = Json::object();
    Json rows = Json::array();
    gui::GList* list = chooser->m_game_list_view.get();
    for (std::size_t i = 0; i < chooser->m_game_list_data.size(); ++i) {
        // Row i of the view is taken to show entry i of the data; `chooser toggle` counts on the
        // same order.
        gui::GComponent* row = listChild(list, static_cast<int>(i));
        gui::Controller* status = row ? row->getController("chooseStatus") : nullptr;
        Json r = Json::object();
        r["id"] = chooser->m_game_list_data[i].gameId;
        r["name"] = chooser->m_game_list_data[i].gameName;
        // Any page of the controller but the first counts as chosen; a row with no component or
        // controller counts as not chosen.
        r["chosen"] = status != nullptr && status->selectedIndex() != 0;
        rows.push_back(std::move(r));
    }
    out["rows"] = std::move(rows);
    Json chosen = Json::array();
    for (const auto& g : chooser->m_choose_game) chosen.push_back(g.gameId);
    out["chosen"] = std::move(chosen);
    out["submitEnabled"] = chooser->m_submit && chooser->m_submit->enabled();
    return out;
}

// The stored history as it is kept; its text when it is no JSON.
Json storedHistory(const catmerge::DataPresenter& store) {
    const std::string& text = store.GetWithdrawRecord();
    // Empty text stands for an empty history. The last argument turns parse exceptions off, so bad
    // text gives a discarded value, which the next line replaces with the raw text as a JSON
    // string.
    Json parsed = Json::parse(text.empty() ? std::string("[]") : text, nullptr, false);
    return parsed.is_discarded() ? Json(text) : parsed;
}

// Reads the data store and not the dialogs, so it shows what an action really saved. Without a
// store the result is an empty object.
Json storedJson() {
    Json out = Json::object();
    const catmerge::DataPresenter* store = catmerge::GNode::dataPresenter();
    if (store == nullptr) return out;
    out["gold"] = store->GetGold();
    out["money"] = store->GetMoney();
    out["redeemTimes"] = store->GetRedeemTimes();
    out["guide1Finish"] = store->GetGuide1Finish();
    Json chosen = Json::array();
    Json currencies = Json::object();
    for (const auto& g : store->getUserChooseGame()) {
        // Added before the type is parsed, so a game whose type is no number is still listed here
        // and merely has no entry in "currencies".
        chosen.push_back(g.gameId);
        int type = 0;
        try {
            type = std::stoi(g.type);
        } catch (const std::exception&) {
            continue;
        }
        // Keyed by the type's text, so two games sharing a type give one entry. Types that are not
        // tracked are left out, not reported as 0.
        if (catmerge::ItemType::isTracked(type)) currencies[g.type] = store->getItemAmount(type);
    }
    out["userChooseGame"] = std::move(chosen);
    out["currencies"] = std::move(currencies);
    const Json history = storedHistory(*store);
    // The array check matters because size() of a JSON string is 1: history text that cannot be
    // parsed would otherwise count as one record.
    out["history"] = history.is_array() ? history.size() : 0;
    return out;
}

// JSON null when no toast is open or it has no "tip", which differs from a toast with empty text.
Json toastJson() {
    auto* toast = newestDialog<catmerge::ToastDialog>();
    gui::GObject* tip = toast ? toast->getChild("tip") : nullptr;
    return tip ? Json(tip->text()) : Json();
}

// The common report of the exchange commands. It only reads and advances no time, so callers
// advance the engine first when an animation has to end. It finds the dialogs afresh, which makes
// it usable after a tap that opened or closed some. With no page open, "page" is null and the
// members from "tab" to "countdowns" are absent, while the form, chooser and stored data are still
// reported.
Json stateJson() {
    Json out = Json::object();
    const Page page = topPage();
    out["page"] = page.cash ? Json("cash") : page.items ? Json("items") : Json();
    if (page) {
        out["tab"] = page.current();
        gui::GList* tabs = page.tabs();
        // Taken from the tab list, while "tab" above is the dialog's own number, so a mismatch
        // between the two is visible. It is -1 when there is no tab list.
        out["selectedTab"] = tabs ? tabs->selectedIndex() : -1;
        Json games = Json::array();
        for (const auto& g : page.cash ? page.cash->m_user_choose_game : page.items->m_user_choose_game)
            games.push_back(g.gameId);
        out["games"] = std::move(games);
        gui::GList* pages = page.pages();
        out["pages"] = pages ? pages->numItems() : 0;
        out["coin"] = page.cash ? (page.cash->m_coin ? page.cash->m_coin->text() : std::string())
                                : (page.items->m_coin ? page.items->m_coin->text() : std::string());
        out["diamond"] = page.cash ? (page.cash->m_diamond ? page.cash->m_diamond->text() : std::string())
                                   : (page.items->m_diamond ? page.items->m_diamond->text() : std::string());
        out["rows"] = rowsJson(page);
        // The guide belongs to the cash page and the countdowns to the item page, so each report
        // has one or the other.
        if (page.cash) {
            out["guide"] = guideJson(page.cash);
            out["guideShown"] = page.cash->guideShown();
        } else {
            Json countdowns = Json::array();
            for (const auto& c : page.items->m_count_down)
                countdowns.push_back({{"type", c.data.type}, {"label", c.text ? c.text->text() : std::string()}});
            out["countdowns"] = std::move(countdowns);
        }
    }
    out["form"] = formJson(newestDialog<SetInfoDialog>());
    out["chooser"] = chooserJson(newestDialog<ChooseGameDialog>());
    out["historyOpen"] = newestDialog<RecordListDialog>() != nullptr;
    out["guideOpen"] = catmerge::Guide::IsOpenGuide();
    out["stored"] = storedJson();
    return out;
}

// Puts the dialog's rows next to the stored records. "records" is given even when the dialog is
// closed; the members about its contents are then absent.
Json historyJson() {
    Json out = Json::object();
    RecordListDialog* history = newestDialog<RecordListDialog>();
    out["open"] = history != nullptr;
    if (history != nullptr) {
        gui::GComponent* ui = history->m_dialogUI.get();
        auto* box = ui ? ui->getChildAs<gui::GComponent>("n2") : nullptr;
        gui::Controller* state = box ? box->getController("showState") : nullptr;
        out["state"] = state ? state->selectedPage() : std::string();
        out["empty"] = textOf(box, "n4");
        out["count"] = history->mRecordList.size();
        Json rows = Json::array();
        gui::GList* list = history->list.get();
        // Goes over the children the list holds at the moment, not over its items, so "rows" may
        // be shorter than "count". Each child index is turned back into an item index, the reverse
        // of listChild().
        for (int c = 0; list != nullptr && c < list->numChildren(); ++c) {
            auto* row = list->getChildAt(c)->as<gui::GComponent>();
            if (row == nullptr) continue;
            rows.push_back({{"index", list->childIndexToItemIndex(c)},
                            {"name", textOf(row, "n2")},
                            {"date", textOf(row, "n3")},
                            {"icon", urlOf(row, "n12.n12")}});
        }
        out["rows"] = std::move(rows);
    }
    const catmerge::DataPresenter* store = catmerge::GNode::dataPresenter();
    out["records"] = store ? storedHistory(*store) : Json::array();
    return out;
}

// Types into the form's entry as a player would: a tap gives it the focus,
// then its text is replaced by what is typed.
void typeInto(App& app, gui::GTextInput* input, const std::string& text, const char* what) {
    tapGuiObject(app, input, what);
    gui::Stage* stage = gui::Stage::current();
    // Without this check the text would be put into a field that a player's tap could not reach,
    // and the command would pass where a player is stuck.
    if (stage == nullptr || stage->focus() != input)
        throw CommandError(std::string(what) + " did not take the focus from the tap");
    // size() counts bytes, so the number is never below the count of characters: "é" in UTF-8
    // counts as 2.
    input->deleteBackward(static_cast<int>(input->text().size()));
    input->insertText(text);
}

}  // namespace

// The handlers keep a reference to session, so it must outlive the driver or at least every line
// the driver runs. Each handler checks its argument count first, then acts through taps or dialog
// openings, and reports what it finds afterwards. A name that is already taken makes add() throw
// std::invalid_argument.
void addExchangeCommands(Driver& driver, Session& session) {
    driver.add(
        "exchange open", "cash|items|choose",
        [&session](const Args& a) {
            a.expectCount(1);
            App& app = session.app();
            const std::string& kind = a.text(0, "PAGE");
            // Checked before anything is opened, so a wrong PAGE leaves the game as it was, and
            // the final else below can only mean "choose".
            if (kind != "cash" && kind != "items" && kind != "choose")
                a.fail("PAGE must be cash, items or choose, not '" + kind + "'");
            ensureDialogQueue(app);
            if (kind == "cash")
                catmerge::GNode::openDialog<ToolsWithdrawashDialog>(std::any{}, false, true, "default");
            else if (kind == "items")
                catmerge::GNode::openDialog<GameObjectExchangeDialog>(std::any{}, false, true, "default");
            else
                catmerge::GNode::openDialog<ChooseGameDialog>(catmerge::CommonParam1{}, false, true, "default");
            // The opening must play out before the report, or the state would describe a dialog
            // still on its way in.
            app.engine().advance(kOpenSeconds);
            return stateJson();
        },
        {CommandGroup::Dialogs, "open the cash-out, game-item or game-chooser exchange page", "exchange open cash"});

    driver.add("exchange state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // stateJson() needs no App, so the returned reference is dropped; the call
                   // still goes through the session as in the other commands.
                   session.app();
                   return stateJson();
               },
               {CommandGroup::Inspect, "the open exchange page, form, chooser and toast", "exchange state"});

    driver.add("exchange tab", "N",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   const Page page = requirePage();
                   const std::int64_t n = a.integer(0, "N");
                   gui::GList* tabs = page.tabs();
                   const int count = tabs ? tabs->numItems() : 0;
                   // With 3 tabs, N may be 0, 1 or 2. The test is made on the 64-bit value, so the
                   // cast to int below cannot lose anything. Without a tab list the count is 0 and
                   // every N fails.
                   if (n < 0 || n >= count) a.fail("N must be a tab from 0 to " + std::to_string(count - 1));
                   Json out = Json::object();
                   // A tap on the tab itself, not a change of the dialog's page number, so the
                   // page's own handling of the tap is exercised.
                   out["tap"] = tapGuiObject(app, listChild(tabs, static_cast<int>(n)), "tab " + std::to_string(n));
                   app.engine().advance(kScrollSeconds);
                   out["state"] = stateJson();
                   return out;
               },
               {CommandGroup::Play, "tap tab N of the open exchange page", "exchange tab 1"});

    driver.add("exchange press", "ROW",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   const Page page = requirePage();
                   const std::int64_t row = a.integer(0, "ROW");
                   gui::GList* rows = currentRows(page);
                   const int count = rows ? rows->numItems() : 0;
                   // ROW is an item index on the page shown now, the "row" number in the state;
                   // the same number means another row after a change of tab.
                   if (row < 0 || row >= count)
                       a.fail("ROW must be a row of the page from 0 to " + std::to_string(count - 1));
                   gui::GComponent* rowObj = listChild(rows, static_cast<int>(row));
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, rowObj ? rowObj->getChild("exchange") : nullptr,
                                             "row " + std::to_string(row) + "'s exchange button");
                   app.engine().advance(kOpenSeconds);  // what the press opened pops up
                   // Looked up anew, since the press may have changed which dialogs are open; the
                   // Page taken above is not used past this point.
                   out["state"] = stateJson();
                   return out;
               },
               {CommandGroup::Play, "press the exchange button of a row of the open page", "exchange press 0"});

    driver.add("exchange form", "ENTRY CONFIRM",
               [&session](const Args& a) {
                   a.expectCount(2);
                   App& app = session.app();
                   SetInfoDialog* form = newestDialog<SetInfoDialog>();
                   if (form == nullptr) throw CommandError("no details form is open (press an exchange button first)");
                   // Refused before any typing, because in this state the button would close the
                   // form and not send the entries.
                   if (form->claimed())
                       throw CommandError("the form shows its recorded state; its button (n24) now closes it");
                   // Both fields are filled before the button is tapped. Nothing is undone on
                   // failure: if the confirmation does not take the focus, the entry keeps its new
                   // text.
                   typeInto(app, form->input.get(), a.text(0, "ENTRY"), "the entry n9");
                   typeInto(app, form->inputConfirm.get(), a.text(1, "CONFIRM"), "the confirmation n12");
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, form->btnRedeem.get(), "the form's button");
                   // The command advances no time of its own after the tap, so the toast and the
                   // state are those the tap left behind.
                   out["toast"] = toastJson();
                   out["state"] = stateJson();
                   return out;
               },
               {CommandGroup::Play, "fill in the details form's two fields and press its button",
                "exchange form Gamer01 Gamer01"});

    driver.add(
        "exchange history", "",
        [&session](const Args& a) {
            a.expectCount(0);
            App& app = session.app();
            ensureDialogQueue(app);
            const Page page = topPage();
            // With a page open the history is reached as a player would reach it; otherwise it is
            // opened directly, so the command works from anywhere.
            if (page) {
                // The casts give both branches one type, the common base that the tap takes.
                gui::GObject* record = page.cash ? static_cast<gui::GObject*>(page.cash->m_record.get())
                                                 : static_cast<gui::GObject*>(page.items->m_record.get());
                tapGuiObject(app, record, "the page's record button");
            } else {
                catmerge::GNode::openDialog<RecordListDialog>(std::any{}, false, true, "default");
            }
            app.engine().advance(kOpenSeconds);
            return historyJson();
        },
        {CommandGroup::Dialogs, "open the exchange history (through the page's record button when a page is open)",
         "exchange history"});

    driver.add("chooser toggle", "ID",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   ChooseGameDialog* chooser = newestDialog<ChooseGameDialog>();
                   if (chooser == nullptr) throw CommandError("no game chooser is open (use `exchange open choose`)");
                   const std::int64_t id = a.integer(0, "ID");
                   // ID is a game id, not a row number: if game 7 is the second entry, index
                   // becomes 1. It stays -1 when no entry matches, and the last match counts if an
                   // id occurs twice.
                   int index = -1;
                   for (std::size_t i = 0; i < chooser->m_game_list_data.size(); ++i)
                       if (chooser->m_game_list_data[i].gameId == id) index = static_cast<int>(i);
                   if (index < 0) a.fail("the chooser lists no game " + std::to_string(id));
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, listChild(chooser->m_game_list_view.get(), index),
                                             "the chooser row of game " + std::to_string(id));
                   // The dialog is searched for again after the tap instead of reusing the pointer
                   // from before it.
                   out["chooser"] = chooserJson(newestDialog<ChooseGameDialog>());
                   return out;
               },
               {CommandGroup::Play, "tap a game's row in the game chooser", "chooser toggle 1"});

    driver.add("chooser submit", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   ChooseGameDialog* chooser = newestDialog<ChooseGameDialog>();
                   if (chooser == nullptr) throw CommandError("no game chooser is open (use `exchange open choose`)");
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, chooser->m_submit.get(), "the chooser's submit button");
                   // Null here means that no chooser is open after the tap. The pointer from
                   // before the tap is not used again, as the dialog may be gone.
                   out["chooser"] = chooserJson(newestDialog<ChooseGameDialog>());
                   // Shows the stored games and currencies after the submit, so a script can check
                   // what was saved without another command.
                   out["stored"] = storedJson();
                   return out;
               },
               {CommandGroup::Play, "press the game chooser's submit button", "chooser submit"});
}

}  // namespace app
